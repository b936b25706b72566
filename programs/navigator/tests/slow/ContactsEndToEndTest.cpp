// The device's contacts in the whole program on the compiled Neubrandenburg map at 480 x 272: a
// vCard file put onto the device with the import tool, then, tap by tap from the main menu, the
// destination button, the country screen's contacts button, a contact's row and Next, which
// resolves the address through the map's address search and shows the destination's summary.
// The pictures are compared with the reviewed ones in programs/navigator/tests/data and kept in
// the build folder (contacts-e2e/).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/contacts/DeviceContacts.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

TEST(ContactsEndToEndTest, AContactsAddressBecomesADestinationByTaps) {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_TRUE(map.error.empty()) << map.error;
  const fs::path root = fs::temp_directory_path() / ("velomar-contacts-e2e-" + std::to_string(getpid()));
  fs::remove_all(root);
  ASSERT_TRUE(MakeDefaultDeviceImage(root, map.bytes)) << "the skin generator failed";

  const fs::path vcards = fs::path(VELOMAR_SOURCE_DIR) / "programs" / "navigator" / "tests" / "data" / "contacts.vcf";
  const fs::path imported = root / "import.txt";
  ASSERT_EQ(RunProgram({VCFIMPORT_PROGRAM, "--root", root.string(), vcards.string()}, {}, 60, imported), 0)
      << FileText(imported);
  {
    // What the device holds now: four people, one of them without an address.
    const std::string previous = ce::GetDeviceRoot();
    ce::SetDeviceRoot(root.string());
    const std::vector<ce::Contact> contacts = ce::ReadDeviceContacts();
    ce::SetDeviceRoot(previous);
    ASSERT_EQ(contacts.size(), 4u);
    EXPECT_EQ(contacts[3].name, u"Tanja Schulz");
    ASSERT_EQ(contacts[3].addresses.size(), 1u);
    EXPECT_EQ(contacts[3].addresses[0].street, u"Greifstra\u00dfe 12");
    EXPECT_TRUE(contacts[0].addresses.empty());
  }

  // The country screen is the one the country and POI run compares too.
  const std::string shots[] = {"country-screen-480x272.png", "contacts-list-480x272.png", "contacts-picked-480x272.png",
                               "contacts-summary-480x272.png"};
  // The taps: the main menu's destination button, the contacts button, Tanja's row (the third),
  // the list's Next.
  const fs::path script = root / "run.script";
  std::ofstream(script) << "wait 1\nwait 2000\nidle\n"
                        << "tap 120 244\nwait 500\nidle\nshot " << (root / shots[0]).string() << "\n"
                        << "tap 240 114\nwait 1000\nidle\nshot " << (root / shots[1]).string() << "\n"
                        << "tap 150 86\nwait 500\nidle\nshot " << (root / shots[2]).string() << "\n"
                        << "tap 406 138\nwait 2000\nidle\nshot " << (root / shots[3]).string() << "\n"
                        << "quit\n";
  const fs::path errors = root / "errors.txt";
  const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                               "--screen", "480x272", "--headless", "--script", script.string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vccontacts", "480x272")},
                              240, errors);
  const std::string errorText = FileText(errors);
  EXPECT_EQ(code, 0) << errorText;
  EXPECT_EQ(errorText.find("Sanitizer"), std::string::npos) << errorText;
  const fs::path kept = BesideTestProgram("contacts-e2e");
  fs::create_directories(kept);
  for (const std::string& shot : shots) {
    SCOPED_TRACE(shot);
    ASSERT_TRUE(fs::exists(root / shot));
    fs::copy_file(root / shot, kept / shot, fs::copy_options::overwrite_existing);
    EXPECT_EQ(CheckShotAgainstGolden(root / shot, shot, ShotTolerance{}), "");
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace
