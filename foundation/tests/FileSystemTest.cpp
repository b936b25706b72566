/*
 * Checks folder navigation, listings and file streams on a temporary device root. `FileSystem`
 * keeps a current folder, against which relative paths are resolved, and a running search that
 * `FindFirst` starts and `FindNext` continues. Entries found for files are themselves `File`
 * streams. The remaining tests cover the storage folder listings, the program folder and the
 * result codes of a stream through opening, reading, seeking and closing.
 */
#include "foundation/FileSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/File.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"

namespace {

String S(const char16_t* text) { return String(text); }

class FileSystemTest : public ::testing::Test {
 protected:
  static void Write(const char16_t* path, const std::string& bytes) {
    // Opening with the default access creates a file that is not there yet, which the tests use to
    // set up their files.
    File f(S(path));
    ASSERT_EQ(f.Open(), kStreamOk);
    std::uint32_t n = 0;
    ASSERT_EQ(f.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), n), kStreamOk);
  }
  static std::vector<std::u16string> Names(const FileEntryArray& list) {
    std::vector<std::u16string> names;
    for (int i = 0; i < list.GetSize(); ++i) names.push_back(WideText(list[i].name));
    return names;
  }

  ce::TestDeviceRoot root_;
};

TEST_F(FileSystemTest, CurrentFolderMoves) {
  FileSystem fs;
  // With no current folder a relative path comes back unchanged.
  EXPECT_EQ(WideText(fs.MakeAbsolute(S(u"x"))), u"x");
  EXPECT_FALSE(fs.ChangeToParent()) << "no current folder yet";
  ASSERT_TRUE(fs.CreatePath(S(u"\\Storage\\Maps")));
  ASSERT_TRUE(fs.ChangeFolder(S(u"\\Storage")));
  EXPECT_EQ(WideText(fs.GetCurrentFolder()), u"\\Storage\\");
  EXPECT_EQ(WideText(fs.MakeAbsolute(S(u"Maps"))), u"\\Storage\\Maps");
  EXPECT_EQ(WideText(fs.MakeAbsolute(S(u"\\Other"))), u"\\Other");
  EXPECT_FALSE(fs.ChangeFolder(S(u"Missing")));
  // A failed change keeps the previous folder.
  EXPECT_EQ(WideText(fs.GetCurrentFolder()), u"\\Storage\\");
  ASSERT_TRUE(fs.ChangeFolder(S(u"Maps")));
  EXPECT_EQ(WideText(fs.GetCurrentFolder()), u"\\Storage\\Maps\\");
  // An empty path stands for the current folder itself.
  EXPECT_TRUE(fs.PathExistsNarrow(""));
  EXPECT_TRUE(fs.ChangeToParent());
  EXPECT_EQ(WideText(fs.GetCurrentFolder()), u"\\Storage\\");
  EXPECT_TRUE(fs.ChangeToParent());
  EXPECT_EQ(WideText(fs.GetCurrentFolder()), u"\\");
  // The root has no parent, so the climb ends here with the current folder unchanged at `\`.
  EXPECT_FALSE(fs.ChangeToParent());
  EXPECT_TRUE(fs.PathExistsNarrow("Storage"));
  EXPECT_FALSE(fs.PathExistsNarrow("Nothing"));
}

TEST_F(FileSystemTest, CreatePathAndRecursiveDelete) {
  FileSystem fs;
  // Missing parents are created on the way, but the result tells whether the last folder is new:
  // the same call repeated gives false.
  EXPECT_TRUE(fs.CreatePath(S(u"\\A\\B\\C")));
  EXPECT_TRUE(PathExists(S(u"\\A\\B\\C\\")));
  EXPECT_FALSE(fs.CreatePath(S(u"\\A\\B\\C"))) << "the last folder existed";
  // The drive prefix is dropped, so this creates `\X\Y`.
  EXPECT_TRUE(fs.CreatePath(S(u"C:\\X\\Y")));
  EXPECT_TRUE(PathExists(S(u"\\X\\Y")));
  EXPECT_TRUE(fs.CreatePath(S(u"\\A\\D\\")));

  Write(u"\\A\\top.txt", "t");
  Write(u"\\A\\B\\C\\deep.txt", "d");
  Write(u"\\A\\B\\locked.txt", "l");
  // One read-only file lies deep in the tree and one at its top, because the attribute must not
  // stop the deletion at either level.
  ASSERT_TRUE(ce::SetFileAttributes(u"\\A\\B\\locked.txt", ce::FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(ce::SetFileAttributes(u"\\A\\top.txt", ce::FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(fs.DeleteRecursive(S(u"\\A\\")));
  EXPECT_FALSE(PathExists(S(u"\\A")));
  EXPECT_FALSE(fs.DeleteRecursive(S(u"\\A")));
  // A single file.
  Write(u"\\X\\file.bin", "f");
  EXPECT_TRUE(fs.DeleteRecursive(S(u"\\X\\file.bin")));
  EXPECT_TRUE(PathExists(S(u"\\X\\Y")));
}

TEST_F(FileSystemTest, ListingsGiveFoldersAndFileStreams) {
  FileSystem fs;
  fs.CreatePath(S(u"\\Data\\Sub"));
  Write(u"\\Data\\a.txt", "hello");
  ASSERT_TRUE(fs.ChangeFolder(S(u"\\Data")));
  std::vector<std::u16string> seen;
  for (FileEntry* e = fs.FindFirst(); e; e = fs.FindNext()) {
    // The caller owns each entry the search returns and has to delete it.
    std::unique_ptr<FileEntry> entry(e);
    seen.push_back(WideText(entry->name));
    if (entry->isDirectory) {
      EXPECT_EQ(dynamic_cast<File*>(entry.get()), nullptr);
    } else {
      File* file = dynamic_cast<File*>(entry.get());
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(entry->size, 5u);
    }
  }
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"a.txt", u"Sub"}));
  String pattern(u"*.txt");
  // A new `FindFirst` replaces the search before it, and its pattern leaves out the folder.
  std::unique_ptr<FileEntry> only(fs.FindFirst(&pattern));
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(fs.FindNext(), nullptr);
  String none(u"*.gif");
  EXPECT_EQ(fs.FindFirst(&none), nullptr);
  // A search that found nothing leaves none to continue, not even the earlier one.
  EXPECT_EQ(fs.FindNext(), nullptr);

  // Move and copy relative to the current folder.
  EXPECT_TRUE(fs.CopyFile(S(u"a.txt"), S(u"b.txt")));
  // Without permission to overwrite, the move fails and keeps its source, which the next move
  // still needs.
  EXPECT_FALSE(fs.MoveFile(S(u"b.txt"), S(u"a.txt"), false));
  EXPECT_TRUE(fs.MoveFile(S(u"b.txt"), S(u"a.txt"), true));
  EXPECT_FALSE(PathExists(S(u"\\Data\\b.txt")));
  EXPECT_TRUE(fs.DeleteFile(S(u"a.txt")));
}

TEST_F(FileSystemTest, StorageFoldersOfTheRoot) {
  FileSystem fs;
  for (const char16_t* folder : {u"\\Storage", u"\\ResidentFlash", u"\\my flash disk", u"\\Windows"}) {
    fs.CreatePath(S(folder));
  }
  ASSERT_TRUE(ce::AddStorageCard(u"Card A"));
  ASSERT_TRUE(ce::AddStorageCard(u"SDMMC"));
  FileEntryArray list;
  // A leftover entry shows that the listing empties the array before filling it.
  list.Add(FileEntry(S(u"stale"), true, 0));
  ListStorageCardFolders(list);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Card A\\", u"SDMMC\\"}));
  ListInternalFlashFolders(list);
  // Sorted with case ignored: by plain character codes `ResidentFlash` would come before `my flash
  // disk`.
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"my flash disk", u"ResidentFlash", u"Storage"}));
  ListRootFolders(list);
  // Four folders and two cards; the three entries of the previous listing are gone.
  EXPECT_EQ(list.GetSize(), 6);
}

TEST_F(FileSystemTest, ProgramFolderAsNarrowText) {
  // The size includes the terminator, so 5 gives the four characters `\Sto`. A module path without
  // a folder gives the root.
  struct Case {
    const char16_t* module;
    std::size_t size;
    const char* expected;
  } cases[] = {
      {u"\\Storage\\App.exe", 5, "\\Sto"},
      {u"\\Storage\\Velomar\\App.exe", 64, "\\Storage\\Velomar\\"},
      {u"App.exe", 64, "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ce::SetModulePath(c.module);
    char buffer[64];
    std::memset(buffer, 'x', sizeof(buffer));
    GetAppFolderNarrow(buffer, c.size);
    EXPECT_STREQ(buffer, c.expected);
  }
  char untouched[2] = {'q', 0};
  // A size of 1 has no room for any character, and the buffer is left untouched.
  GetAppFolderNarrow(untouched, 1);
  EXPECT_EQ(untouched[0], 'q');
  ce::SetModulePath(u"");
}

TEST_F(FileSystemTest, FileStreamResults) {
  File file(S(u"\\stream.bin"));
  // Closing a stream that is not open gives -1, against 1 for a real close.
  EXPECT_EQ(file.Close(), -1);
  EXPECT_EQ(file.Open(), kStreamOk);
  EXPECT_EQ(file.Open(), kStreamAlreadyOpen);
  std::uint32_t n = 0;
  EXPECT_EQ(file.Write("abcdef", 6, n), kStreamOk);
  EXPECT_EQ(n, 6u);
  std::uint32_t low = 0, high = 9;
  EXPECT_EQ(file.GetSize(low, high), kStreamOk);
  EXPECT_EQ(low, 6u);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(file.Seek(2, 0, 0), kStreamOk);
  char buffer[8] = {};
  // Reading less than was asked for is still a success: four of eight bytes remain after offset 2.
  // Only a read that gets nothing reports the end.
  EXPECT_EQ(file.Read(buffer, 8, n), kStreamOk);
  EXPECT_EQ(std::string(buffer, n), "cdef");
  EXPECT_EQ(file.Read(buffer, 8, n), kStreamEnd);
  EXPECT_EQ(n, 0u);
  // The two halves form the 64-bit offset -16, counted from the current position 6, which would
  // land at -10.
  EXPECT_EQ(file.Seek(0xFFFFFFF0u, 0xFFFFFFFFu, 1), kStreamError) << "before the start";
  EXPECT_EQ(file.Flush(), kStreamOk);
  String name;
  file.GetName(name);
  EXPECT_EQ(WideText(name), u"\\stream.bin");
  EXPECT_EQ(file.Close(), 1);
  EXPECT_EQ(file.Read(buffer, 8, n), kStreamError);

  File unnamed;
  EXPECT_EQ(unnamed.Open(), kStreamError);
  File missing(S(u"\\none\\x.bin"), 0x80000000u, 0, 3);
  // The folder does not exist. A failed open has its own code, distinct from the one for a stream
  // without a name.
  EXPECT_EQ(missing.Open(), kStreamOpenFailed);
  EXPECT_TRUE(FileExists("\\stream.bin"));
  EXPECT_FALSE(FileExists("\\none.bin"));

  // The two trailing values go to the reader and the writer in that order.
  OwnedFile owned(S(u"\\owned.bin"), File::kDefaultAccess, 11, 22);
  EXPECT_EQ(owned.GetReader()->userValue, 11u);
  EXPECT_EQ(owned.GetWriter()->GetUserValue(), 22u);
  EXPECT_EQ(DeviceStreamBase::ReaderOf(nullptr), nullptr);
}

}  // namespace
