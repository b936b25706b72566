#include "foundation/LanguageTable.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/File.h"
#include "foundation/FileReplacement.h"
#include "platform/Files.h"
#include "platform/TestDeviceRoot.h"
#include "platform/tests/support/SaveFaults.h"

namespace {

constexpr char16_t kLanguageFolder[] = u"\\Settings\\";
constexpr char16_t kLanguageFile[] = u"\\Settings\\Language.reg";

std::string LanguageFileBytes() {
  File file{String(kLanguageFile), ce::GENERIC_READ, ce::FILE_SHARE_READ, ce::OPEN_EXISTING};
  if (file.Open() != kStreamOk) return savefaults::kMissing;
  std::string bytes;
  char buffer[256];
  std::uint32_t count = 0;
  while (file.Read(buffer, sizeof buffer, count) == kStreamOk && count > 0) bytes.append(buffer, count);
  return bytes;
}

TEST(LanguageTableTest, EveryFaultAndKillWhileRewritingLanguageRegKeepsTheOldOrTheNewFile) {
  ce::TestDeviceRoot root;
  ASSERT_TRUE(ce::CreateDirectory(u"\\Settings", nullptr));
  const String folder(kLanguageFolder);
  savefaults::SaveSubject subject;
  subject.restore = [&] {
    ASSERT_TRUE(FileReplacement::Replace(String(kLanguageFile), "x", 1));
    ASSERT_TRUE(LanguageTable::WriteLanguageRegFile(folder, 3));
  };
  subject.save = [&] { return LanguageTable::WriteLanguageRegFile(folder, 5); };
  subject.read = LanguageFileBytes;
  savefaults::ExpectEveryFaultKeepsOldOrNew(subject);
  std::uint32_t language = 0;
  ASSERT_TRUE(LanguageTable::ReadLanguageRegFile(folder, language));
  EXPECT_EQ(language, 5u);

  savefaults::ExpectKillsKeepWholeFile(
      subject.restore, [&] { return LanguageTable::WriteLanguageRegFile(folder, 7); }, subject.save, subject.read);
}

}  // namespace
