// The drive announced: each fix's record goes to the program's position manager as the NMEA
// device hands it over, and the manager passes it to the engine's position feed and to the
// speed-dependent volume; guidance's notices go through the power-save manager to the prompter
// that the skin text of the language would choose, over the real sound manager into the headless
// WAV sink, whose clock is the drive's. The result is one WAV file of every announcement in order,
// the sink's log of runs and volumes, and a log of each notice with the drive time, the speed, the
// volume and the phrases handed to the sound manager.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/PositionRecord.h"
#include "tools/drivelog/DriveSession.h"

struct VoiceDriveOptions {
  std::string code;     // the language's folder code ("de", "gb", "cz")
  bool speech = false;  // speak through the speech library, else play the recordings
  std::string phrases;  // the phrase generator's output folder (holding <code>/Audio/)
  std::string out;      // where the WAV file and the logs go
  std::string lingware;  // the speech library's lingware folder (empty: the source tree's)
};

class VoiceDrive : public DrivePositionInput {
 public:
  // Both channels' base volume as the audio settings would set it: with the top volume the voice
  // could not get louder.
  static constexpr int kBaseVolume = 0x8000;
  // Real-time limit of one wait for the drive's threads to wait again.
  static constexpr std::uint32_t kThreadWaitLimitMs = 60000;

  VoiceDrive();
  ~VoiceDrive() override;
  VoiceDrive(const VoiceDrive&) = delete;
  VoiceDrive& operator=(const VoiceDrive&) = delete;

  // The prompter class that skin text 7000 names for a folder code; null for an unknown code.
  static const char* PrompterFor(const std::string& code);

  // The device's records by their time of day, handed over in place of the session's own.
  void SetRecords(std::map<std::int64_t, PositionRecord> records) { records_ = std::move(records); }
  // After the session started: the sound output, the position manager and the prompter. False
  // with the reason.
  bool Start(DriveSession& session, const VoiceDriveOptions& options, std::string& error);
  // After the drive: plays out what is left and writes the files; their base name in `written`,
  // and in `summary` one line: "voice CODE: N announcements, N spoken, N silent, N fallback"
  // and how they were spoken. Silent are the announcements that handed the sound manager nothing;
  // a fallback is a recording the language's folder lacks, or speech in a voice of another
  // language than the language's own.
  bool Finish(DriveSession& session, std::string& written, std::string& summary, std::string& error);

  void Deliver(const DriveFix& fix, const PositionRecord& record) override;
  void AfterFix(const DriveFix& fix) override;

 private:
  // One beat of the player's timer on the drive's clock, between the sink's thread's turns.
  void PumpPlayer();
  // The summary line of Finish.
  std::string Summary() const;

  struct Parts;
  std::unique_ptr<Parts> parts_;
  std::map<std::int64_t, PositionRecord> records_;
};
