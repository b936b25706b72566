// The device's contacts in the whole program on the compiled Neubrandenburg map, at every screen size: a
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
#include <utility>
#include <vector>

#include "platform/Paths.h"
#include "platform/contacts/DeviceContacts.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// Where the taps go at one screen size: the main menu's destination button, the country screen's
// contacts button, the third row of the contacts list and the list's Next button.
struct ContactsSize {
  const char* screen;
  int destinationX, destinationY;
  int contactsX, contactsY;
  int rowX, rowY;
  int nextX, nextY;
};
const ContactsSize kContactsSizes[] = {{"480x272", 120, 244, 240, 114, 150, 86, 406, 138},
                                       {"320x240", 82, 216, 160, 96, 100, 123, 277, 117},
                                       {"240x320", 60, 292, 61, 163, 120, 115, 200, 189}};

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

  for (const ContactsSize& size : kContactsSizes) {
    SCOPED_TRACE(size.screen);
    const fs::path run = root.string() + "-" + size.screen;
    fs::remove_all(run);
    fs::copy(root, run, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // The country screen is the one the country and POI run compares too.
    const std::string shots[] = {std::string("country-screen-") + size.screen + ".png",
                                 std::string("contacts-list-") + size.screen + ".png",
                                 std::string("contacts-picked-") + size.screen + ".png",
                                 std::string("contacts-summary-") + size.screen + ".png"};
    const fs::path script = run / "run.script";
    std::ofstream out(script);
    out << "wait 1\nwait 2000\nidle\n";
    const std::pair<int, int> taps[] = {{size.destinationX, size.destinationY},
                                        {size.contactsX, size.contactsY},
                                        {size.rowX, size.rowY},
                                        {size.nextX, size.nextY}};
    // The list waits 400 ms before it reads the contacts; the resolution takes its time.
    const int waits[] = {500, 1000, 500, 2000};
    for (int i = 0; i < 4; ++i) {
      out << "tap " << taps[i].first << " " << taps[i].second << "\nwait " << waits[i] << "\nidle\nshot "
          << (run / shots[i]).string() << "\n";
    }
    out << "quit\n";
    out.close();
    const fs::path errors = run / "errors.txt";
    const int code = RunProgram({(run / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", run.string(),
                                 "--screen", size.screen, "--headless", "--script", script.string()},
                                {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                 DeviceNamespace("vccontacts", size.screen)},
                                240, errors);
    const std::string errorText = FileText(errors);
    EXPECT_EQ(code, 0) << errorText;
    EXPECT_EQ(errorText.find("Sanitizer"), std::string::npos) << errorText;
    const fs::path kept = BesideTestProgram("contacts-e2e");
    fs::create_directories(kept);
    for (const std::string& shot : shots) {
      SCOPED_TRACE(shot);
      ASSERT_TRUE(fs::exists(run / shot));
      fs::copy_file(run / shot, kept / shot, fs::copy_options::overwrite_existing);
      EXPECT_EQ(CheckShotAgainstGolden(run / shot, shot, ShotTolerance{}), "");
    }
    std::error_code ignored;
    fs::remove_all(run, ignored);
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace
