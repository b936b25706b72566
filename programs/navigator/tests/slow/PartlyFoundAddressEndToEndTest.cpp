// An address the map holds only in part, in the whole program on the compiled Neubrandenburg map
// at 480 x 272: contacts put onto the device with the import tool (one at a street the map does not
// have, one at a house number its street does not have, one the map has whole), then, tap by tap
// from the main menu, each contact's row and Next, which resolves the address through the map's
// address search; and the same house number typed on the address screen's keyboards. The summary
// must say what is not on the map and keep the contact's name, and its Back must lead to the
// address screen with what was found filled in; found whole, it says nothing of the kind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

std::string PartlyTap(int x, int y, int wait) {
  return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nwait " + std::to_string(wait) + "\nidle\n";
}

// The taps that type a word on the screen keyboard at 480 x 272: three rows of a German keyboard
// (and the digits' row of the number block), 48 pixels a key.
std::string PartlyTyped(const std::string& word) {
  const std::string rows[] = {"QWERTZUIOP", "ASDFGHJKL", "YXCVBNM"};
  std::string taps;
  for (const char c : word) {
    if (c >= '0' && c <= '9') {
      taps += PartlyTap(c == '0' ? 456 : 24 + 48 * (c - '1'), 90, 300);
      continue;
    }
    for (int row = 0; row < 3; ++row) {
      const std::size_t at = rows[row].find(c);
      if (at != std::string::npos) taps += PartlyTap(24 + 48 * static_cast<int>(at), 90 + 36 * row, 300);
    }
  }
  return taps;
}

// The section of a "screentexts" reading.
std::string PartlySection(const std::string& texts, const std::string& name) {
  const std::size_t begin = texts.find("[" + name + "]\n");
  if (begin == std::string::npos) return "";
  const std::size_t end = texts.find("\n--", begin);
  return texts.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

TEST(PartlyFoundAddressEndToEndTest, TheSummarySaysWhatIsNotOnTheMapAndBackOffersTheAddressScreen) {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_TRUE(map.error.empty()) << map.error;
  const fs::path root = fs::temp_directory_path() / ("velomar-partly-found-" + std::to_string(getpid()));
  fs::remove_all(root);
  ASSERT_TRUE(MakeDefaultDeviceImage(root, map.bytes)) << "the skin generator failed";
  const fs::path vcards = root / "contacts.vcf";
  std::ofstream(vcards, std::ios::binary)
      << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna Zauber\r\n"
         "ADR;TYPE=HOME:;;Zauberfl\xc3\xb6tenallee 7;Neubrandenburg;;17033;Deutschland\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bernd Kiefer\r\n"
         "ADR;TYPE=HOME:;;Kiefernweg 999;Neubrandenburg;;17036;Deutschland\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Carla Pony\r\n"
         "ADR;TYPE=HOME:;;Ponyweg 21;Neubrandenburg;;17036;Deutschland\r\nEND:VCARD\r\n";
  const fs::path imported = root / "import.txt";
  ASSERT_EQ(RunProgram({VCFIMPORT_PROGRAM, "--root", root.string(), vcards.string()}, {}, 60, imported), 0)
      << FileText(imported);

  // The contacts' rows, in name order, at 50, 68 and 86; the list's Next; the menu's Back and Next.
  const fs::path texts = root / "texts.txt";
  const auto look = [&](const std::string& name) { return "screentexts " + texts.string() + " " + name + "\n"; };
  // Typed first: the address screen, the city's keyboard and its first match, the street's and
  // its first match, the house number and OK.
  std::string script = "wait 1\nwait 2000\nidle\n" + PartlyTap(120, 244, 500) + PartlyTap(83, 114, 500);
  script += PartlyTap(290, 87, 500) + PartlyTyped("NEUBRANDENBURG") + PartlyTap(56, 54, 800);
  script += PartlyTyped("KIEFERNWEG") + PartlyTap(56, 54, 800) + PartlyTyped("999");
  script += PartlyTap(336, 54, 2000) + look("typed");
  // Then the contacts, from the main menu.
  script += PartlyTap(40, 244, 500) + PartlyTap(120, 244, 500) + PartlyTap(240, 114, 1000);
  script += PartlyTap(150, 50, 500) + PartlyTap(406, 138, 3000) + look("anna");
  script += PartlyTap(299, 191, 500) + look("anna-back");
  script += PartlyTap(418, 191, 1500) + look("anna-town");
  script += PartlyTap(299, 191, 500) + PartlyTap(299, 191, 1000) + look("contacts");
  script += PartlyTap(150, 68, 500) + PartlyTap(406, 138, 3000) + look("bernd");
  script += PartlyTap(299, 191, 500) + look("bernd-back");
  script += PartlyTap(299, 191, 500) + PartlyTap(150, 86, 500) + PartlyTap(406, 138, 3000) + look("carla");
  script += "quit\n";
  const fs::path scriptFile = root / "run.script";
  std::ofstream(scriptFile) << script;
  const fs::path errors = root / "errors.txt";
  const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                               "--screen", "480x272", "--headless", "--script", scriptFile.string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("partly", "480x272")},
                              300, errors);
  EXPECT_EQ(code, 0) << FileText(errors);
  const std::string read = FileText(texts);

  const struct {
    const char* look;
    std::vector<std::string> shown;
    std::vector<std::string> notShown;
  } expected[] = {
      {"anna", {"InfoText=\"Anna Zauber^n^17033 Neubrandenburg\"", "MoreInfoText=\"Street not found: Zauberfl\xf6tenallee 7\""},
       {}},
      {"anna-back", {"Title=\"Address\"", "FreeCity=\"Neubrandenburg\"", "FreeStreet=\"Street\""}, {"InfoText="}},
      {"anna-town", {"InfoText=\"Anna Zauber^n^17033 Neubrandenburg\"", "Street not found"}, {}},
      {"contacts", {"ContactCount=\"Contacts\""}, {}},
      {"bernd", {"InfoText=\"Bernd Kiefer^n^Kiefernweg^n^", "MoreInfoText=\"House number not found: 999\""}, {}},
      {"bernd-back", {"Title=\"Address\"", "FreeStreet=\"Kiefernweg\""}, {"InfoText="}},
      {"carla", {"InfoText=\"Carla Pony^n^Ponyweg 21^n^"}, {"not found"}},
      {"typed", {"InfoText=\"Kiefernweg^n^", "MoreInfoText=\"House number not found: 999\""}, {}},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.look);
    const std::string section = PartlySection(read, e.look);
    ASSERT_FALSE(section.empty()) << read;
    for (const std::string& text : e.shown) EXPECT_NE(section.find(text), std::string::npos) << text << "\n" << section;
    for (const std::string& text : e.notShown) EXPECT_EQ(section.find(text), std::string::npos) << text << "\n" << section;
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace
