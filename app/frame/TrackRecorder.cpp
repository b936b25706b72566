#include "app/frame/TrackRecorder.h"

#include <cstdio>
#include <vector>

#include "app/PositionRecord.h"
#include "foundation/CalendarTime.h"
#include "foundation/File.h"
#include "foundation/FileSystem.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Sync.h"

TrackRecorder::~TrackRecorder() {
  if (file_ != ce::INVALID_HANDLE_VALUE) ce::CloseHandle(file_);
}

std::size_t TrackRecorder::FormatLine(const PositionRecord& r, char (&line)[kLineBytes]) {
  const int written =
      std::snprintf(line, sizeof line, "%d, %.2d%.2d%.2d, %lf, %lf, %g, %g, %d, %f, %u\n", static_cast<int>(r.tick),
                    r.utc.hour, r.utc.minute, r.utc.second, r.longitude, r.latitude, r.course, r.speed, r.fixStatus,
                    static_cast<double>(r.hdop), static_cast<unsigned>(r.satellites));
  if (written < 0) return 0;
  // A cut line still ends with its line feed, so that the next record starts a line of its own.
  if (static_cast<std::size_t>(written) >= sizeof line) {
    line[sizeof line - 2] = '\n';
    return sizeof line - 1;
  }
  return static_cast<std::size_t>(written);
}

bool TrackRecorder::Record(const PositionRecord& record) {
  if (file_ == ce::INVALID_HANDLE_VALUE && !Create()) return false;
  // After a failed write the file is cut back to its last whole line before anything follows it,
  // so that no record is glued onto the remains of another.
  if (cut_) {
    ce::LONG high = static_cast<ce::LONG>(end_ >> 32);
    ce::SetLastError(ce::ERROR_SUCCESS);
    const bool placed = ce::SetFilePointer(file_, static_cast<ce::LONG>(end_ & 0xFFFFFFFFu), &high, ce::FILE_BEGIN) !=
                            ce::INVALID_SET_FILE_POINTER ||
                        ce::GetLastError() == ce::ERROR_SUCCESS;
    if (!placed || !ce::SetEndOfFile(file_)) return false;
    cut_ = false;
  }
  char line[kLineBytes];
  const std::size_t length = FormatLine(record, line);
  ce::DWORD written = 0;
  if (!ce::WriteFile(file_, line, static_cast<ce::DWORD>(length), &written, nullptr) || written != length) {
    cut_ = true;
    return false;
  }
  end_ += length;
  return true;
}

bool TrackRecorder::Create() {
  std::vector<std::u16string> folders;
  FileEntryArray cards;
  ListStorageCardFolders(cards);
  for (int i = 0; i < cards.GetSize(); ++i) {
    const std::u16string card = WideText(cards[i].name);
    folders.push_back(!card.empty() && card[0] == u'\\' ? card : u"\\" + card);
  }
  folders.push_back(u"\\");
  char stamp[16] = {};
  FormatLocalTimestamp(stamp, sizeof stamp);
  const std::u16string name = u"tracks\\track" + WideText(String(stamp)) + u".trk";
  for (const std::u16string& folder : folders) {
    // A folder without "tracks" is passed over: the recorder does not make it.
    const std::u16string path = folder + name;
    // Read sharing: a replay may read the track while it grows.
    const ce::HANDLE file = ce::CreateFile(path.c_str(), ce::GENERIC_WRITE, ce::FILE_SHARE_READ, nullptr,
                                           ce::CREATE_ALWAYS, ce::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != ce::INVALID_HANDLE_VALUE) {
      file_ = file;
      path_ = path;
      end_ = 0;
      return true;
    }
  }
  return false;
}
