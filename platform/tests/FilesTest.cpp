/*
 * Checks the simulated device's file calls: opening, reading, seeking, sharing, listing, moving
 * and deleting, with the error code each refusal leaves behind. The tests work on device paths
 * below the TestDeviceRoot that the fixture owns, and mostly go through its small helpers for
 * opening, writing, reading back and listing. Results are checked twice where it matters, first by
 * the return value and GetLastError, then by reading the file again. GetLastError has to be read
 * before another file call can replace it. The last two tests switch on injected write and disk
 * faults, a setting not tied to one handle, and switch it off again before they read the results
 * back.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/Sync.h"
#include "platform/TestDeviceRoot.h"

namespace {

using namespace ce;

// Google Test builds a new fixture for each test, so files made by one test are not carried over
// in root_ to the next.
class FilesTest : public ::testing::Test {
 protected:
  static HANDLE Open(const char16_t* path, DWORD access, DWORD share, DWORD disposition) {
    return CreateFile(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // Replaces whatever the file held. It opens with share mode 0, so it fails while another handle
  // to the file is open. The ASSERT macros leave just this helper; the calling test goes on.
  static void WriteText(const char16_t* path, const std::string& text) {
    HANDLE h = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr));
    CloseHandle(h);
  }
  static std::string ReadText(const char16_t* path) {
    HANDLE h = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // Any failed open gives "<missing>", a refused share as well as an absent file. The last error
    // is left for the caller, and AQuestionMarkIsLiteralExceptInASearch relies on that.
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string text(4096, '\0');
    DWORD read = 0;
    ReadFile(h, text.data(), DWORD(text.size()), &read, nullptr);
    CloseHandle(h);
    // The buffer starts at 4096 bytes, which is also the most this helper returns, and is cut to
    // the count really read.
    text.resize(read);
    return text;
  }
  // Names and attributes of a listing.
  static std::vector<std::pair<std::u16string, DWORD>> List(const char16_t* pattern) {
    std::vector<std::pair<std::u16string, DWORD>> out;
    WIN32_FIND_DATA data{};
    // FindFirstFile already fills in the first entry, so the loop stores before it asks for the
    // next one. A pattern without a match gives an empty list.
    HANDLE find = FindFirstFile(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) return out;
    do {
      out.emplace_back(data.cFileName, data.dwFileAttributes);
    } while (FindNextFile(find, &data));
    // The listing has to end because the entries ran out; another error here would mean that it
    // was cut short.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(find));
    return out;
  }

  TestDeviceRoot root_;
};

TEST_F(FilesTest, CreationDispositions) {
  WriteText(u"\\existing.txt", "old");
  // One open and its expected outcome: whether a handle comes back, the last error (checked after
  // a success too) and what the file holds after the handle is closed.
  struct Case {
    const char16_t* path;
    DWORD disposition;
    bool opens;
    DWORD error;
    const char* contentAfter;
  } cases[] = {
      {u"\\existing.txt", CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
      {u"\\EXISTING.TXT", OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
      {u"\\existing.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
      {u"\\existing.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
      {u"\\missing.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, "<missing>"},
      {u"\\missing.txt", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, "<missing>"},
      {u"\\no\\such\\folder.txt", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND, "<missing>"},
      {u"\\new.txt", CREATE_NEW, true, ERROR_SUCCESS, ""},
      {u"\\always.txt", OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
      {u"\\bad*.txt", CREATE_ALWAYS, false, ERROR_INVALID_NAME, "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << " "
                                    << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
    // Written again for each case because CREATE_ALWAYS empties the file, and the cases that
    // follow still expect "old".
    WriteText(u"\\existing.txt", "old");
    HANDLE h = Open(c.path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    // A successful open sets the last error as well. OPEN_ALWAYS and CREATE_ALWAYS report
    // ERROR_ALREADY_EXISTS when the file was there, and the other successes must report
    // ERROR_SUCCESS whatever earlier calls left.
    EXPECT_EQ(GetLastError(), c.error);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    // The name with "*" is invalid and has no file behind it, so it is not read back.
    if (!std::u16string(c.path).starts_with(u"\\bad")) {
      EXPECT_EQ(ReadText(c.path), c.contentAfter);
    }
  }
  CreateDirectory(u"\\Folder", nullptr);
  // A folder exists under this name but cannot be opened as a file, hence access denied and not
  // "file not found".
  EXPECT_EQ(Open(u"\\Folder", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FilesTest, ReadWriteSeekAndSizeBeyondFourGigabytes) {
  HANDLE h = Open(u"\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(n, 10u);
  // From position 4 the read of 3 bytes gives "456" and moves to 7. The next seek counts from the
  // end: 10 - 2 = 8, where 2 of the 16 bytes asked for are left.
  EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
  char buffer[16] = {};
  ASSERT_TRUE(ReadFile(h, buffer, 3, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "456");
  EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_END), 8u);
  ASSERT_TRUE(ReadFile(h, buffer, 16, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "89");
  ASSERT_TRUE(ReadFile(h, buffer, 16, &n, nullptr));
  EXPECT_EQ(n, 0u) << "end of file reads nothing but succeeds";
  // The position is 10 after the reads above, so -20 would lead to -10, which is refused.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);

  // Cut to 6 bytes.
  SetFilePointer(h, 6, nullptr, FILE_BEGIN);
  // SetEndOfFile cuts at the current position, so the seek to 6 has to come first.
  ASSERT_TRUE(SetEndOfFile(h));
  // 99 is a marker: it must be overwritten with 0, which shows that GetFileSize fills in the high
  // half for small files too.
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(h, &high), 6u);
  EXPECT_EQ(high, 0u);

  // A 64-bit position: 4 GiB + 5, one byte written there (sparse on the host).
  LONG posHigh = 1;
  // The high half goes in and comes back through posHigh, while the low half is the return value:
  // 1 * 2^32 + 5. Without that pointer the distance would be a signed 32-bit number.
  EXPECT_EQ(SetFilePointer(h, 5, &posHigh, FILE_BEGIN), 5u);
  EXPECT_EQ(posHigh, 1);
  ASSERT_TRUE(WriteFile(h, "x", 1, &n, nullptr));
  // The byte at offset 2^32 + 5 makes the size 2^32 + 6, seen as low 6 and high 1.
  EXPECT_EQ(GetFileSize(h, &high), 6u);
  EXPECT_EQ(high, 1u);
  EXPECT_TRUE(FlushFileBuffers(h));
  EXPECT_TRUE(CloseHandle(h));
  // The handle value is used once more after closing, and has to be refused as invalid.
  EXPECT_FALSE(ReadFile(h, buffer, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  HANDLE readOnly = Open(u"\\data.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(WriteFile(readOnly, "y", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(readOnly);
  DeleteFile(u"\\data.bin");
}

TEST_F(FilesTest, SharingBetweenHandles) {
  WriteText(u"\\shared.txt", "keep");
  // Share mode 0 keeps others out, so even a reader that is itself willing to share is refused.
  HANDLE exclusive = Open(u"\\shared.txt", GENERIC_READ, 0, OPEN_EXISTING);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open(u"\\shared.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // A refused truncating open leaves the file alone.
  EXPECT_EQ(Open(u"\\shared.txt", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  // ReadText opens the file again, so the exclusive handle must be closed first; otherwise it
  // would return "<missing>".
  CloseHandle(exclusive);
  EXPECT_EQ(ReadText(u"\\shared.txt"), "keep");

  HANDLE reader = Open(u"\\shared.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  // Two readers that both allow reading can be open together. The writer below is refused because
  // neither of them allows writing.
  HANDLE second = Open(u"\\shared.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_NE(second, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open(u"\\shared.txt", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  CloseHandle(reader);
  CloseHandle(second);
}

TEST_F(FilesTest, ListingsWithPatternsAndAttributes) {
  CreateDirectory(u"\\Maps", nullptr);
  CreateDirectory(u"\\My Flash Disk", nullptr);
  // Adds a folder that the root listing shows with FILE_ATTRIBUTE_TEMPORARY, which sets a card
  // apart from an ordinary folder.
  ASSERT_TRUE(AddStorageCard(u"Storage Card"));
  WriteText(u"\\Maps\\Europe.psf", "e");
  WriteText(u"\\Maps\\germany.PSF", "g");
  WriteText(u"\\Maps\\readme.txt", "r");
  WriteText(u"\\Maps\\a1.psf", "a");
  ASSERT_TRUE(SetFileAttributes(u"\\Maps\\readme.txt", FILE_ATTRIBUTE_READONLY));
  // The simulator's own files in the root stay hidden.
  HKEY key = nullptr;
  RegCreateKeyEx(HKEY_CURRENT_USER, u"X", 0, nullptr, 0, 0, nullptr, &key, nullptr);
  RegCloseKey(key);

  using Listing = std::vector<std::pair<std::u16string, DWORD>>;
  // The comparison includes the order of the entries, so a listing must come back sorted.
  EXPECT_EQ(List(u"\\*"), (Listing{{u"Maps", FILE_ATTRIBUTE_DIRECTORY},
                                   {u"My Flash Disk", FILE_ATTRIBUTE_DIRECTORY},
                                   {u"Storage Card", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY}}));
  // Names are matched and sorted without regard to case: "*.psf" finds "germany.PSF", and "a1"
  // comes before "Europe" although "E" has the lower character code. "*e*" leaves out "a1.psf",
  // which has no "e". A missing folder lists as empty.
  struct Case {
    const char16_t* pattern;
    std::vector<std::u16string> names;
  } cases[] = {
      {u"\\maps\\*.psf", {u"a1.psf", u"Europe.psf", u"germany.PSF"}},
      {u"\\Maps\\*.*", {u"a1.psf", u"Europe.psf", u"germany.PSF", u"readme.txt"}},
      {u"\\Maps\\?1.*", {u"a1.psf"}},
      {u"\\Maps\\*e*", {u"Europe.psf", u"germany.PSF", u"readme.txt"}},
      {u"\\MAPS\\README.TXT", {u"readme.txt"}},
      {u"\\Maps\\*.gif", {}},
      {u"\\Nowhere\\*", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.names.size() << " expected");
    std::vector<std::u16string> names;
    for (const auto& [name, attributes] : List(c.pattern)) names.push_back(name);
    EXPECT_EQ(names, c.names);
  }
  EXPECT_EQ(List(u"\\Maps\\readme.txt")[0].second, FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(GetFileAttributes(u"\\storage card"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY);
  // FILE_ATTRIBUTE_NORMAL stands for a file with no other attribute set.
  EXPECT_EQ(GetFileAttributes(u"\\Maps\\Europe.psf"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributes(u"\\Maps\\none"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  WIN32_FIND_DATA data{};
  EXPECT_EQ(FindFirstFile(u"\\Maps\\*.gif", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  HANDLE find = FindFirstFile(u"\\Maps\\Europe.psf", &data);
  EXPECT_EQ(data.nFileSizeLow, 1u);
  FindClose(find);

  // Removing the card finds it in any case. The folder itself stays, now without the temporary
  // attribute.
  EXPECT_TRUE(RemoveStorageCard(u"STORAGE CARD"));
  EXPECT_EQ(GetFileAttributes(u"\\Storage Card"), FILE_ATTRIBUTE_DIRECTORY);
}

// A "?" in a name is a character of that name when a file is opened, made or deleted: the open
// finds the file with the "?" (in any case) and not its neighbour that has another character
// there. Only the search for files reads it as "any character".
TEST_F(FilesTest, AQuestionMarkIsLiteralExceptInASearch) {
  CreateDirectory(u"\\Audio", nullptr);
  WriteText(u"\\Audio\\?Achtung.wav", "question");
  WriteText(u"\\Audio\\xAchtung.wav", "letter");
  EXPECT_EQ(ReadText(u"\\audio\\?ACHTUNG.WAV"), "question");
  EXPECT_EQ(ReadText(u"\\Audio\\xAchtung.wav"), "letter");
  // No file has this name, so the "?" must not be widened to some other file; the failed open
  // inside ReadText sets the error checked next.
  EXPECT_EQ(ReadText(u"\\Audio\\?NachKV.wav"), "<missing>");
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileAttributes(u"\\Audio\\?achtung.wav"), FILE_ATTRIBUTE_NORMAL);
  std::vector<std::u16string> found;
  for (const auto& [name, attributes] : List(u"\\Audio\\?achtung.wav")) found.push_back(name);
  // Sorted here so that the test does not depend on where the listing puts "?". By character code
  // it comes before "x".
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::u16string>{u"?Achtung.wav", u"xAchtung.wav"}));
  EXPECT_TRUE(DeleteFile(u"\\Audio\\?Achtung.wav"));
  EXPECT_EQ(ReadText(u"\\Audio\\xAchtung.wav"), "letter") << "the neighbour stays";
}

TEST_F(FilesTest, DeleteMoveCopyAndFolders) {
  ASSERT_TRUE(CreateDirectory(u"\\A", nullptr));
  EXPECT_FALSE(CreateDirectory(u"\\A", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectory(u"\\X\\Y", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  WriteText(u"\\A\\one.txt", "1");
  WriteText(u"\\A\\two.txt", "2");

  EXPECT_FALSE(RemoveDirectory(u"\\A"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);

  // Move refuses an existing target; the replacing move swaps it in one step.
  EXPECT_FALSE(MoveFile(u"\\A\\one.txt", u"\\A\\two.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // The content of "one.txt" replaces that of "two.txt", and the old name disappears. That "1"
  // travels on to "three.txt" and from there by CopyFile to "other.txt".
  EXPECT_TRUE(MoveFileEx(u"\\A\\one.txt", u"\\A\\two.txt", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(ReadText(u"\\A\\two.txt"), "1");
  EXPECT_EQ(ReadText(u"\\A\\one.txt"), "<missing>");
  EXPECT_TRUE(MoveFile(u"\\A\\two.txt", u"\\A\\three.txt"));
  EXPECT_FALSE(MoveFile(u"\\A\\none.txt", u"\\A\\four.txt"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // Copy overwrites unless told not to.
  WriteText(u"\\A\\other.txt", "other");
  // The last argument means "fail if the target exists".
  EXPECT_FALSE(CopyFile(u"\\A\\three.txt", u"\\A\\other.txt", TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_TRUE(CopyFile(u"\\A\\three.txt", u"\\A\\other.txt", FALSE));
  EXPECT_EQ(ReadText(u"\\A\\other.txt"), "1");

  // Read-only files resist deletion, writing and replacement until the attribute goes.
  ASSERT_TRUE(SetFileAttributes(u"\\A\\other.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(DeleteFile(u"\\A\\other.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Open(u"\\A\\other.txt", GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  // The refused move must leave its source in place: "three.txt" is deleted by name further down.
  EXPECT_FALSE(MoveFileEx(u"\\A\\three.txt", u"\\A\\other.txt", MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(SetFileAttributes(u"\\A\\other.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFile(u"\\a\\OTHER.txt"));
  // DeleteFile does not take folders; they need RemoveDirectory, which works below because the
  // last file has gone by then.
  EXPECT_FALSE(DeleteFile(u"\\A"));
  EXPECT_TRUE(DeleteFile(u"\\A\\three.txt"));
  EXPECT_TRUE(RemoveDirectory(u"\\A"));
  EXPECT_FALSE(RemoveDirectory(u"\\"));
  EXPECT_FALSE(DeleteFile(u"\\A\\three.txt"));
  // The folder is gone too, so the path is what cannot be found. A missing file in an existing
  // folder gave ERROR_FILE_NOT_FOUND above.
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, WriteFaultSeamFailsWritesHalfway) {
  // Allows four more bytes. The write of six stores "abcd" and fails with n = 4, and the next one
  // stores nothing.
  SetWriteFaultAfter(4);
  HANDLE h = Open(u"\\full.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
  DWORD n = 0;
  EXPECT_FALSE(WriteFile(h, "abcdef", 6, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(n, 4u);
  EXPECT_FALSE(WriteFile(h, "g", 1, &n, nullptr));
  EXPECT_EQ(n, 0u);
  // With the fault off the same handle carries on at position 4, so the file ends as "abcdg".
  SetWriteFaultAfter(kNoWriteFault);
  EXPECT_TRUE(WriteFile(h, "g", 1, &n, nullptr));
  CloseHandle(h);
  EXPECT_EQ(ReadText(u"\\full.txt"), "abcdg");
}

// The call-counting seam: which calls it counts, and that a move written through never puts the
// new name on a file whose sync failed, and reports a folder sync that failed after the rename.
TEST_F(FilesTest, FileFaultSeamCountsDiskCallsAndFailsTheChosenOne) {
  // The calls in order: write, flush, the file's sync, the rename, the folder's sync (a write that
  // failed once is made again, one call more).
  struct Case {
    const char* name;
    // Number of the failing call, counted from 1; kNoWriteFault lets all of them through.
    std::uint64_t call;
    DWORD error;
    // True fails that one call; false keeps the fault in force for the calls after it.
    bool once;
    bool wrote, flushed, moved;
    std::uint64_t calls;
    const char* target;  // afterwards
  };
  // With a failed write the calls are write, second write, flush, file sync, rename and folder
  // sync: 6. A full disk fails the write, the flush and the file's sync, so the move stops at 3
  // with the old target. If the folder's sync fails, the move reports failure although the target
  // already holds "new".
  const Case cases[] = {
      {"no fault", kNoWriteFault, ERROR_SUCCESS, false, true, true, true, 5, "new"},
      {"the write", 1, ERROR_WRITE_FAULT, true, false, true, true, 6, "ne"},
      {"the flush", 2, ERROR_WRITE_FAULT, true, true, false, true, 5, "new"},
      {"the file's sync before the move", 3, ERROR_WRITE_FAULT, true, true, true, false, 3, "old"},
      {"the rename", 4, ERROR_WRITE_FAULT, true, true, true, false, 4, "old"},
      {"the folder's sync after the move", 5, ERROR_WRITE_FAULT, true, true, true, false, 5, "new"},
      {"full from the write on", 1, ERROR_DISK_FULL, false, false, false, false, 3, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(u"\\target.txt", "old");
    HANDLE h = Open(u"\\target.txt.new", GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Set after both files have been opened and prepared, so that those steps are not in the
    // count. Each case counts from zero again.
    SetFileFaultAtCall(c.call, c.error, c.once);
    DWORD written = 0;
    EXPECT_EQ(WriteFile(h, "new", 3, &written, nullptr) != FALSE, c.wrote);
    // Half of the 3 bytes, rounded down, is 1.
    if (!c.wrote) {
      // A full disk takes half the bytes, an I/O error none; after one error the test writes again.
      EXPECT_EQ(written, c.error == ERROR_DISK_FULL ? 1u : 0u);
      if (c.once) {
        EXPECT_TRUE(WriteFile(h, "ne", 2, &written, nullptr));
      }
    }
    EXPECT_EQ(FlushFileBuffers(h) != FALSE, c.flushed);
    CloseHandle(h);
    // Tried even when the write or flush failed, because the move makes its own sync of the file
    // before the rename, and that is what protects the old target.
    const BOOL moved = MoveFileEx(u"\\target.txt.new", u"\\target.txt", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    EXPECT_EQ(moved != FALSE, c.moved);
    if (!moved) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    // Read before the fault is reset and before ReadText and DeleteFile touch the files again.
    EXPECT_EQ(CountedFileCalls(), c.calls);
    SetFileFaultAtCall(kNoWriteFault, ERROR_SUCCESS);
    EXPECT_EQ(ReadText(u"\\target.txt"), c.target);
    // Clears the new file left behind when the rename did not happen. After a rename the name no
    // longer exists, so the result is ignored.
    DeleteFile(u"\\target.txt.new");
  }
}

}  // namespace
