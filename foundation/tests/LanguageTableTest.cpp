/*
 * Checks that rewriting the language setting, when it is hit by a fault or a kill at any of its
 * steps, leaves either the complete old file or the complete new one.
 */
#include "foundation/LanguageTable.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/FileReplacement.h"
#include "platform/Files.h"
#include "platform/TestDeviceRoot.h"
#include "platform/tests/support/SaveFaults.h"

namespace {

constexpr char16_t kLanguageFolder[] = u"\\Settings\\";
constexpr char16_t kLanguageFile[] = u"\\Settings\\Language.reg";

TEST(LanguageTableTest, EveryFaultAndKillWhileRewritingLanguageRegKeepsTheOldOrTheNewFile) {
  ce::TestDeviceRoot root;
  ASSERT_TRUE(ce::CreateDirectory(u"\\Settings", nullptr));
  const String folder(kLanguageFolder);
  savefaults::SaveSubject subject;
  subject.restore = [&] {
    // The one-byte file goes in first, so language 3 is written over existing contents and never
    // depends on what the previous fault left behind.
    ASSERT_TRUE(FileReplacement::Replace(String(kLanguageFile), "x", 1));
    ASSERT_TRUE(LanguageTable::WriteLanguageRegFile(folder, 3));
  };
  subject.save = [&] { return LanguageTable::WriteLanguageRegFile(folder, 5); };
  subject.read = [] { return savefaults::DeviceFileText(kLanguageFile); };
  savefaults::ExpectEveryFaultKeepsOldOrNew(subject);
  // Starts at 0, so the 5 must come from the file.
  std::uint32_t language = 0;
  ASSERT_TRUE(LanguageTable::ReadLanguageRegFile(folder, language));
  EXPECT_EQ(language, 5u);

  savefaults::ExpectKillsKeepOldOrNew(subject, {"write", "flush", "sync file", "rename", "sync folder"});
}

}  // namespace
