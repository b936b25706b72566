// Device root, mapping of device paths onto host paths, and the program's module path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Utf8.h"

using namespace ce;
namespace fs = std::filesystem;

namespace {

// Builds a small host tree with mixed case, a space and non-ASCII names, against which device
// paths are looked up.
class DevicePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.HostFolder().empty());
    fs::create_directories(Host("Storage/Velomar/MapRegions"));
    fs::create_directories(Host("My Documents"));
    // Host names are stored as UTF-8, so the UTF-16 literal is converted first.
    fs::create_directories(Host(ToUtf8(u"Storage/Velomar/Stra\u00DFen/M\u00FCller")));
    std::ofstream(Host("Storage/Velomar/VMSkin.skn")) << "skin";
  }
  std::string Host(const std::string& relative) const { return root_.HostFolder() + "/" + relative; }

  TestDeviceRoot root_;
};

}  // namespace

TEST_F(DevicePaths, MapsEveryExistingComponentRegardlessOfCase) {
  struct Case {
    const char16_t* device;
    std::string host;  // relative to the root
  };
  // Each existing component takes the host's spelling, and what does not exist keeps the spelling
  // asked for: in "\STORAGE\Velomar\NewFolder\New.TXT" only STORAGE changes. STRASSEN stays as it
  // is because "ß" is not folded to "ss". Surplus ".." steps stop at the root, so the passwd case
  // ends in "/etc/passwd" below the device root.
  const Case cases[] = {
      {u"\\Storage\\Velomar\\VMSkin.skn", "/Storage/Velomar/VMSkin.skn"},
      {u"\\storage\\VELOMAR\\vmskin.SKN", "/Storage/Velomar/VMSkin.skn"},
      {u"C:\\STORAGE\\velomar\\MapRegions", "/Storage/Velomar/MapRegions"},
      {u"c:\\Storage\\Velomar", "/Storage/Velomar"},
      {u"Storage\\Velomar", "/Storage/Velomar"},
      {u"/storage/velomar/mapregions/", "/Storage/Velomar/MapRegions"},
      {u"\\\\Storage\\\\.\\Velomar", "/Storage/Velomar"},
      {u"\\my documents\\target.kna", "/My Documents/target.kna"},
      {u"\\STORAGE\\Velomar\\NewFolder\\New.TXT", "/Storage/Velomar/NewFolder/New.TXT"},
      {u"\\storage\\velomar\\STRASSEN", "/Storage/Velomar/STRASSEN"},
      {u"\\storage\\velomar\\STRA\u00DFEN\\m\u00DCLLER", ToUtf8(u"/Storage/Velomar/Stra\u00DFen/M\u00FCller")},
      {u"\\Storage\\..\\..\\..\\etc\\passwd", "/etc/passwd"},
      {u"\\", ""},
      {u"", ""},
      {u"C:", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.device));
    // An empty expected part means the root folder itself, without a trailing slash.
    EXPECT_EQ(MapDevicePath(c.device), root_.HostFolder() + c.host);
  }
}

TEST_F(DevicePaths, ExactSpellingWinsWhenTheHostHasSeveralCaseVariants) {
  // Adds a second folder beside "Velomar" that differs only in case, which needs a case-sensitive
  // host file system.
  fs::create_directories(Host("Storage/velomar"));
  EXPECT_EQ(MapDevicePath(u"\\Storage\\velomar"), Host("Storage/velomar"));
  EXPECT_EQ(MapDevicePath(u"\\Storage\\Velomar"), Host("Storage/Velomar"));
  // Neither folder matches exactly, so the order of the names decides: "V" (0x56) sorts before "v"
  // (0x76).
  EXPECT_EQ(MapDevicePath(u"\\Storage\\VELOMAR"), Host("Storage/Velomar")) << "else the smallest name";
}

TEST(DevicePath, Normalize) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  };
  // The result begins with one backslash, has no drive and ends without a backslash unless it is
  // the root. A ".." at the root is dropped, and an empty path becomes the root.
  const Case cases[] = {
      {u"\\Storage\\Velomar\\", u"\\Storage\\Velomar"}, {u"C:\\a\\b", u"\\a\\b"},     {u"a/b\\c", u"\\a\\b\\c"},
      {u"\\a\\..\\b", u"\\b"},                          {u"\\..", u"\\"},             {u"", u"\\"},
      {u"\\a\\.\\\\b", u"\\a\\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.in));
    EXPECT_EQ(ToUtf8(NormalizeDevicePath(c.in)), ToUtf8(c.out));
  }
}

// Folding has to cover Latin, Polish, Cyrillic and Greek letters, not just ASCII.
TEST(DevicePath, NameFolding) {
  EXPECT_TRUE(NamesEqualNoCase(u"VelomarApp.EXE", u"velomarapp.exe"));
  EXPECT_TRUE(NamesEqualNoCase(u"\u00C4\u00D6\u00DC\u00C9", u"\u00E4\u00F6\u00FC\u00E9"));
  EXPECT_TRUE(NamesEqualNoCase(u"\u0141\u00F3d\u017A", u"\u0142\u00D3D\u0179"));
  EXPECT_TRUE(NamesEqualNoCase(u"\u041C\u043E\u0441\u043A\u0432\u0430", u"\u043C\u041E\u0421\u041A\u0412\u0410"));
  EXPECT_TRUE(NamesEqualNoCase(u"\u0391\u03B8\u03AE\u03BD\u03B1", u"\u03B1\u0398\u03AE\u039D\u0391"));
  // The two signs lie 0x20 apart, just like the upper and lower case letters around them, so
  // folding that range by a plain offset would make them equal.
  EXPECT_FALSE(NamesEqualNoCase(u"\u00D7", u"\u00F7")) << "multiplication and division signs differ";
  EXPECT_FALSE(NamesEqualNoCase(u"abc", u"abcd"));
}

TEST(DeviceRoot, ChosenFromArgumentsThenEnvironmentThenDefault) {
  // The root applies to the whole process, so the test puts it back at the end for the tests that
  // follow.
  const std::string saved = GetDeviceRoot();
  struct Case {
    std::vector<std::string> args;
    const char* env;
    bool ok;
    std::string root;
  };
  // The argument wins over the environment, in both of its forms, and a trailing slash is removed.
  // Other options are passed over. A root option without a value is an error and does not fall
  // back to the default.
  const Case cases[] = {
      {{"prog", "--root", "/tmp/a"}, "/tmp/env", true, "/tmp/a"},
      {{"prog", "--screen", "480x272", "--root=/tmp/b/"}, nullptr, true, "/tmp/b"},
      {{"prog"}, "/tmp/env", true, "/tmp/env"},
      {{"prog"}, nullptr, true, DefaultDeviceRoot()},
      {{"prog", "--root"}, nullptr, false, ""},
      {{"prog", "--root="}, nullptr, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    if (c.env) {
      setenv("VELOMAR_ROOT", c.env, 1);
    } else {
      unsetenv("VELOMAR_ROOT");
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of the case, which outlive the call. The cast is needed
    // because argv takes non-const characters.
    for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    EXPECT_EQ(ConfigureDeviceRoot(static_cast<int>(argv.size()), argv.data()), c.ok);
    if (c.ok) {
      EXPECT_EQ(GetDeviceRoot(), c.root);
    }
  }
  unsetenv("VELOMAR_ROOT");
  SetDeviceRoot(saved);
  EXPECT_NE(DefaultDeviceRoot().find("device"), std::string::npos);
}

TEST(ModulePath, SettableAndCopiedWithTruncation) {
  SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
  HMODULE self = GetModuleHandle(nullptr);
  ASSERT_NE(self, nullptr);
  WCHAR buffer[260];
  // The count leaves out the terminator: 8 for "\Storage", 8 for "\Velomar" and 15 for
  // "\VelomarApp.exe" make 31.
  EXPECT_EQ(GetModuleFileName(nullptr, buffer, 260), 31u);
  EXPECT_EQ(std::u16string(buffer), u"\\Storage\\Velomar\\VelomarApp.exe");
  EXPECT_EQ(GetModuleFileName(self, buffer, 260), 31u);
  // Nine units hold the eight characters of "\Storage" and the terminator. The truncated copy
  // returns 8, so only the last error tells it from a complete one.
  WCHAR small[9];
  EXPECT_EQ(GetModuleFileName(nullptr, small, 9), 8u);
  EXPECT_EQ(std::u16string(small), u"\\Storage");
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(GetModuleFileName(nullptr, small, 0), 0u);
  // A handle that belongs to no module gives 0, as does a buffer without room in the call before.
  EXPECT_EQ(GetModuleFileName(reinterpret_cast<HMODULE>(0x1234), buffer, 260), 0u);
  // An empty path brings back the default, which is built from the name of the running host
  // program.
  SetModulePath(u"");
  EXPECT_EQ(GetModulePath(), u"\\Storage\\Velomar\\platform_tests.exe") << "default from the host program name";
}

// Host paths inside the device root map back to device paths; folders are compared with their
// links resolved, so a link inside the root that leads out of it is outside.
TEST(HostPathToDevicePath, InsideTheRootOnlyAndLinksOfFoldersResolved) {
  namespace fs = std::filesystem;
  TestDeviceRoot root;
  const fs::path host = root.HostFolder();
  fs::create_directories(host / "SD" / "Setup");
  const fs::path outside = fs::path(root.HostFolder() + "-outside");
  // The sibling folder must exist; otherwise its case would be refused for a missing folder and
  // not for lying outside.
  fs::create_directories(outside);
  fs::create_symlink(outside, host / "Out");
  fs::create_symlink(host / "SD", host / "Card");
  // The folder of a path must exist, but the file need not: SetupLauncher.exe is never created,
  // yet it maps, while "/Missing/x.exe" is refused. Links give way to their targets, so
  // "/Card/Setup/x.cab" becomes "\SD\Setup\x.cab".
  struct Case {
    std::string hostPath;
    bool inside;
    std::u16string device;
  } cases[] = {
      {root.HostFolder(), true, u"\\"},
      {root.HostFolder() + "/", true, u"\\"},
      {root.HostFolder() + "/SD/Setup/SetupLauncher.exe", true, u"\\SD\\Setup\\SetupLauncher.exe"},
      {root.HostFolder() + "/SD/./Setup/../Setup/x.cab", true, u"\\SD\\Setup\\x.cab"},
      {root.HostFolder() + "/Card/Setup/x.cab", true, u"\\SD\\Setup\\x.cab"},  // a link inside the root
      {root.HostFolder() + "/Out/x.exe", false, u""},
      {root.HostFolder() + "/../x.exe", false, u""},
      {root.HostFolder() + "-outside/x.exe", false, u""},  // a sibling whose name begins like the root
      {root.HostFolder() + "/Missing/x.exe", false, u""},
      {"", false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostPath);
    std::u16string device;
    EXPECT_EQ(HostPathToDevicePath(c.hostPath, &device), c.inside);
    if (c.inside) {
      EXPECT_EQ(device, c.device);
    }
  }
  // This folder lies beside the device root, not in it, so the test removes it itself.
  fs::remove_all(outside);
}

TEST(Utf8, RoundTripAndMalformedInput) {
  // Covers sequences of two, three and four bytes; the last character is a surrogate pair in
  // UTF-16.
  const std::u16string text = u"Stra\u00DFe \u20AC \U0001F600";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_EQ(ToUtf8(u"\u00E9"), "\xC3\xA9");
  EXPECT_EQ(FromUtf8("a\xC3"), u"a\uFFFD") << "truncated sequence";
  // These two bytes would be a longer spelling of "/", which UTF-8 forbids. The pair gives a
  // single replacement character.
  EXPECT_EQ(FromUtf8("\xC0\xAF"), u"\uFFFD") << "overlong";
  EXPECT_EQ(FromUtf8("\xFFz"), u"\uFFFDz");
  // The expected bytes are U+FFFD in UTF-8, so a lone surrogate does not survive a round trip.
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD") << "unpaired surrogate";
}
