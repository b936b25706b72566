// A file replaced in one step, so that a failed write, a full card, a killed program or a power cut
// at any moment leaves either the old content or the new one, whole. The new content goes into a
// file beside the target (by default "<target>.new"); Commit flushes it to the disk, moves it over
// the target and syncs the folder, so that the new name lasts as well. A replacement that is not
// committed, or whose commit fails, removes its file and leaves the target as it was.
//
// Readers never read the file beside the target: a leftover one is a save that did not finish.
#pragma once

#include <cstdint>

#include "foundation/File.h"
#include "foundation/Stream.h"
#include "foundation/String.h"
#include "platform/Files.h"

class FileReplacement : public StreamWriter {
 public:
  explicit FileReplacement(const String& target);
  FileReplacement(const String& target, const String& beside);
  ~FileReplacement() override;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the file beside the target, replacing a leftover one; false when it cannot.
  bool Open();
  // Appends to the new content. A failed or short write spoils the replacement: Commit then fails.
  int Write(const void* buffer, std::uint32_t length, std::uint32_t& count) override;
  bool Write(const void* buffer, std::uint32_t length);
  // The attributes the target has after the commit (default: normal), e.g. the old file's.
  void SetAttributes(ce::DWORD attributes) { attributes_ = attributes; }
  // Makes the new content the target's, lastingly; false (the target untouched, unless the
  // folder's sync failed after the move) when any step failed.
  bool Commit();
  // Drops the new content; the target stays as it was.
  void Abandon();

  // Replaces the target's content with the given bytes in one step.
  static bool Replace(const String& target, const void* data, std::uint32_t size,
                      ce::DWORD attributes = ce::INVALID_FILE_ATTRIBUTES);
  static bool Replace(const String& target, const String& beside, const void* data, std::uint32_t size);

 private:
  String target_;
  String beside_;
  File file_;
  ce::DWORD attributes_ = ce::INVALID_FILE_ATTRIBUTES;
  bool opened_ = false;
  bool spoiled_ = false;
};
