// What the tests of the destination screens on the default skin share: the texts the default skin
// lacks (a third country, and the regions of two countries with a text too short to name one
// between them), added to the generated texts, and the check of the screen against its reviewed
// picture in destination/tests/data (VELOMAR_UPDATE_GOLDEN writes it anew).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Png.h"
#include "programs/navigator/tests/support/ProgramRun.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "tools/tests/support/BesideTestProgram.h"

inline constexpr char kCountryAndRegionTexts[] = R"(
  5027 : "03#South Africa";
  60001 : "49#Mecklenburg-Vorpommern";
  60002 : "27#Gauteng";
  60003 : "27";
  60004 : "49#Brandenburg";
  60005 : "27#Limpopo";
)";

// Puts the extra texts inside the block of the generated texts file.
inline void AddGeneratedSkinTexts(const std::filesystem::path& texts, const char* extra) {
  std::ifstream in(texts, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  std::string text = whole.str();
  const std::size_t end = text.rfind('}');
  ASSERT_NE(end, std::string::npos) << texts;
  text.insert(end, extra);
  std::ofstream(texts, std::ios::binary | std::ios::trunc) << text;
}

// The screen as a picture kept beside the test program in the folder, compared with the reviewed
// one of that name.
inline void CheckDestinationScreen(const char* folder, const std::string& picture) {
  const std::filesystem::path kept = BesideTestProgram(folder);
  std::filesystem::create_directories(kept);
  const std::filesystem::path shot = kept / picture;
  ASSERT_TRUE(ce::WriteScreenPng(shot.string()));
  EXPECT_EQ(CheckShotAgainstGolden(shot, picture, ShotTolerance{},
                                   std::filesystem::path(VELOMAR_SOURCE_DIR) / "destination" / "tests" / "data"),
            "");
}

// The texts of the list's entries, in order.
inline std::vector<std::string> ListTexts(ListBox* list) {
  std::vector<std::string> texts;
  for (int i = 0; list != nullptr && i < list->GetEntryCount(); ++i) texts.push_back(list->GetEntry(i)->text.value_or(""));
  return texts;
}
