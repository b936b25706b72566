/*
 * Collects new content in a file beside the target and then moves that file over the target. Two
 * flags carry the state: opened_ says that a file beside the target waits to be finished or
 * removed, spoiled_ that a step failed. The calls go Open, then Write as often as needed, then
 * Commit. The destructor runs Abandon, which does nothing after a successful Commit because
 * opened_ is false by then.
 */
#include "foundation/FileReplacement.h"

#include <string>

namespace {

String BesideOf(const String& target) {
  String beside = target;
  beside.AppendNarrow(".new");
  return beside;
}

}  // namespace

FileReplacement::FileReplacement(const String& target) : FileReplacement(target, BesideOf(target)) {}

FileReplacement::FileReplacement(const String& target, const String& beside)
    : target_(target), beside_(beside), file_(beside, ce::GENERIC_WRITE, 0, ce::CREATE_ALWAYS, ce::FILE_ATTRIBUTE_NORMAL) {}

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Open() {
  if (opened_) return !spoiled_;
  // A leftover file beside the target may be read-only (it took the old file's attributes).
  const std::u16string beside = WideText(beside_);
  ce::SetFileAttributes(beside.c_str(), ce::FILE_ATTRIBUTE_NORMAL);
  opened_ = file_.Open() == kStreamOk;
  spoiled_ = !opened_;
  return opened_;
}

int FileReplacement::Write(const void* buffer, std::uint32_t length, std::uint32_t& count) {
  count = 0;
  if (!opened_ || spoiled_) return kStreamError;
  if (length == 0) return kStreamOk;
  // A short count is a failure too: 60 bytes written of 100 spoil the content, and later writes
  // are refused.
  if (file_.Write(buffer, length, count) != kStreamOk || count != length) spoiled_ = true;
  return spoiled_ ? kStreamError : kStreamOk;
}

bool FileReplacement::Write(const void* buffer, std::uint32_t length) {
  std::uint32_t count = 0;
  return Write(buffer, length, count) == kStreamOk;
}

bool FileReplacement::Commit() {
  if (!opened_ || spoiled_) {
    Abandon();
    return false;
  }
  bool ok = file_.Flush() == kStreamOk;
  // Close stands first in the expression so that it runs even after a failed flush.
  ok = file_.Close() == 1 && ok;
  const std::u16string beside = WideText(beside_);
  if (ok && attributes_ != ce::INVALID_FILE_ATTRIBUTES) {
    ok = ce::SetFileAttributes(beside.c_str(), attributes_) != ce::FALSE;
  }
  const std::u16string target = WideText(target_);
  ok = ok && ce::MoveFileEx(beside.c_str(), target.c_str(), ce::MOVEFILE_REPLACE_EXISTING | ce::MOVEFILE_WRITE_THROUGH) !=
                 ce::FALSE;
  // opened_ is still true here, so Abandon removes the new file; its second Close merely returns
  // -1.
  if (!ok) {
    spoiled_ = true;
    Abandon();
    return false;
  }
  opened_ = false;
  return true;
}

void FileReplacement::Abandon() {
  if (!opened_) return;
  file_.Close();
  const std::u16string beside = WideText(beside_);
  // Commit may already have made the file read-only, and a read-only file cannot be deleted.
  ce::SetFileAttributes(beside.c_str(), ce::FILE_ATTRIBUTE_NORMAL);
  ce::DeleteFile(beside.c_str());
  opened_ = false;
}

bool FileReplacement::Replace(const String& target, const void* data, std::uint32_t size, ce::DWORD attributes) {
  FileReplacement replacement(target);
  replacement.SetAttributes(attributes);
  return replacement.Open() && replacement.Write(data, size) && replacement.Commit();
}

bool FileReplacement::Replace(const String& target, const String& beside, const void* data, std::uint32_t size) {
  FileReplacement replacement(target, beside);
  return replacement.Open() && replacement.Write(data, size) && replacement.Commit();
}
