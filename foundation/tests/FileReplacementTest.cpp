/*
 * Checks that replacing a file's content leaves either the old or the new text, whatever
 * interrupts it. New data goes into a file beside the target through `Open` and `Write`, and only
 * `Commit` puts it in the target's place; `Replace` does the whole sequence in one call. The tests
 * break that sequence at different points and then look at both files.
 */
#include "foundation/FileReplacement.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/TestDeviceRoot.h"
#include "platform/tests/support/SaveFaults.h"

namespace {

constexpr char16_t kReplacedFile[] = u"\\plan.txt";
// Must match the name the replacement uses, or the checks that nothing is left beside would pass
// for the wrong reason.
constexpr char16_t kBesideFile[] = u"\\plan.txt.new";

bool ReplaceText(const std::string& text) {
  return FileReplacement::Replace(String(kReplacedFile), text.data(), static_cast<std::uint32_t>(text.size()));
}

class FileReplacementTest : public ::testing::Test {
 protected:
  ce::TestDeviceRoot root_;
};

TEST_F(FileReplacementTest, UncommittedReplacementLeavesTargetAndNoFileBeside) {
  ASSERT_TRUE(ReplaceText("old"));
  {
    // The inner scope destroys the replacement before the checks, and that is what removes the
    // uncommitted file.
    FileReplacement replacement{String(kReplacedFile)};
    ASSERT_TRUE(replacement.Open());
    ASSERT_TRUE(replacement.Write("new", 3));
  }
  EXPECT_EQ(savefaults::DeviceFileText(kReplacedFile), "old");
  EXPECT_EQ(savefaults::DeviceFileText(kBesideFile), savefaults::kMissing);
}

// A save cut short leaves its file beside the target, read-only when it had already taken the
// old file's attributes: the next save must not be stopped by it.
TEST_F(FileReplacementTest, LeftoverReadOnlyFileBesideDoesNotStopTheNextSave) {
  ASSERT_TRUE(ReplaceText("old"));
  ASSERT_TRUE(FileReplacement::Replace(String(kBesideFile), "half", 4, ce::FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(ReplaceText("new"));
  EXPECT_EQ(savefaults::DeviceFileText(kReplacedFile), "new");
  EXPECT_EQ(savefaults::DeviceFileText(kBesideFile), savefaults::kMissing);
}

TEST_F(FileReplacementTest, FailedWriteSpoilsTheCommitEvenWhenLaterWritesSucceed) {
  ASSERT_TRUE(ReplaceText("old"));
  FileReplacement replacement{String(kReplacedFile)};
  ASSERT_TRUE(replacement.Open());
  ce::SetFileFaultAtCall(1, ce::ERROR_WRITE_FAULT, true);
  EXPECT_FALSE(replacement.Write("first half, ", 12));
  // The fault is lifted, so the second write is refused only because the first failure is
  // remembered. Otherwise the commit could install a text without its first half.
  ce::SetFileFaultAtCall(ce::kNoWriteFault, ce::ERROR_SUCCESS);
  std::uint32_t count = 0;
  EXPECT_EQ(replacement.Write("second half", 11, count), kStreamError);
  EXPECT_FALSE(replacement.Commit());
  EXPECT_EQ(savefaults::DeviceFileText(kReplacedFile), "old");
  EXPECT_EQ(savefaults::DeviceFileText(kBesideFile), savefaults::kMissing);
}

TEST_F(FileReplacementTest, EveryFaultAndKillKeepsOldOrNewContent) {
  // Long and unlike the old content, so a partly written file matches neither text.
  const std::string longer(5000, 'n');
  savefaults::SaveSubject subject;
  subject.restore = [] { ASSERT_TRUE(ReplaceText("old content")); };
  subject.save = [&] { return ReplaceText(longer); };
  subject.read = [] { return savefaults::DeviceFileText(kReplacedFile); };
  savefaults::ExpectEveryFaultKeepsOldOrNew(subject);
  savefaults::ExpectKillsKeepOldOrNew(subject, {"write", "flush", "sync file", "rename", "sync folder"});
}

}  // namespace
