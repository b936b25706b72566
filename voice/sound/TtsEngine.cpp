/*
 * Runs speech synthesis through handles that depend on one another: the system carries the
 * lingware and the engine, and the engine carries the channel. LoadLingware has to succeed first,
 * then SelectVoice, and only then does Speak produce audio, which arrives through the callbacks
 * registered in SelectVoice. Handles are closed from the innermost outwards, and zero marks one
 * that is not open. The methods ending in Locked, and Initialize, expect the caller to hold lock_.
 */
#include "voice/sound/TtsEngine.h"

#include <string>

#include "foundation/FileSystem.h"
#include "voice/sound/SpeechSink.h"

const char* const TtsEngine::kLingwareNames[TtsEngine::kLingwareFiles] = {
    "svoxde-DE.pil", "svoxen-GB.pil", "svoxnl-NL.pil", "svoxit-IT.pil", "svoxfr-FR.pil", "svoxes-ES.pil",
    // Last, so that the voices of the others keep their numbers: the American voice.
    "svoxen-US.pil"};

namespace {

// The text as 8-bit text in the ANSI code page.
std::string Narrow(const String& text) {
  const String narrow(kEncodingNarrow, text);
  const char* bytes = narrow.GetNarrow();
  return bytes ? bytes : "";
}

}  // namespace

TtsEngine::TtsEngine() : library_(std::make_unique<SvoxLibrary>()) {
  // A library with missing functions is dropped altogether, so a non-null library_ means that
  // every entry point is bound.
  if (!library_->Load()) {
    library_->Unload();
    library_.reset();
  }
}

TtsEngine::~TtsEngine() {
  Reset();
  library_.reset();
}

bool TtsEngine::LoadLingware(const String& folder) {
  LockGuard hold(&lock_);
  if (!library_) return false;
  lingwareFiles_.clear();
  voiceFolder_ = folder;
  FileSystem files;
  if (!files.ChangeFolder(folder)) return false;
  const std::string base = Narrow(folder);
  const bool slash = !base.empty() && base.back() == '\\';
  for (const char* name : kLingwareNames) {
    const std::string path = base + (slash ? "" : "\\") + name;
    if (PathExistsText(path.c_str())) lingwareFiles_.push_back(String(name));
  }
  // Initialize refuses to run while a system is open, so the old one is closed first, along with
  // its voice.
  ResetLocked();
  return Initialize();
}

bool TtsEngine::Initialize() {
  if (system_ != 0) return false;
  String program;
  program.AssignModuleFolder();
  const std::string init = Narrow(program) + "\n" + Narrow(voiceFolder_);
  return library_->Initialize(init.c_str(), &system_) == 0;
}

void TtsEngine::GetVoices(TtsVoiceArray& voices) {
  LockGuard hold(&lock_);
  if (!library_ || system_ == 0) return;
  for (const String& file : lingwareFiles_) {
    char id[kSvoxTextBytes] = {}, description[kSvoxTextBytes] = {}, language[kSvoxTextBytes] = {},
         country[kSvoxTextBytes] = {};
    std::uint32_t version = 0, revision = 0, flags = 0, count = 0;
    if (library_->GetLingwareInfo(system_, Narrow(voiceFolder_).c_str(), Narrow(file).c_str(), id, description, &version,
                                  &revision, language, country, &flags, &count) != 0) {
      // A file the library cannot describe contributes no voices, and the others are still listed.
      continue;
    }
    for (std::uint32_t index = 0; index < count; ++index) {
      char name[kSvoxTextBytes] = {}, detail[kSvoxTextBytes] = {};
      std::uint32_t values[4] = {};
      if (library_->GetLingwareVoiceInfo(system_, id, index, name, detail, &values[0], &values[1], &values[2],
                                         &values[3]) != 0) {
        continue;
      }
      TtsVoice voice;
      voice.name = String(name);
      voice.number1 = values[1];
      voice.number2 = values[0];
      // The file name itself gives the language: five characters from position 4 of
      // "svoxde-DE.pil" are "de-DE".
      voice.language = file.Mid(4, 5);
      voice.lingwareFile = file;
      voice.index = index;
      voices.Add(voice);
    }
  }
}

bool TtsEngine::SelectVoice(const TtsVoice& voice) {
  LockGuard hold(&lock_);
  if (!library_) return false;
  // Compared before current_ is overwritten. ResetLocked empties current_, so after a reset the
  // lingware is loaded anew.
  const bool sameFile = current_.lingwareFile.CompareNoCase(voice.lingwareFile) == 0;
  current_ = voice;
  if (channel_ != 0) {
    library_->CloseChannel(engine_, &channel_);
    channel_ = 0;
  }
  bool ok = true;
  if (!sameFile) {
    // The engine goes before its lingware, and a handle is zeroed only once its close has
    // succeeded, so that ResetLocked can try again on one that is still open.
    ok = engine_ == 0 || library_->CloseEngine(system_, &engine_) == 0;
    if (ok) engine_ = 0;
    ok = ok && (lingware_ == 0 || library_->UnloadLingware(system_, &lingware_) == 0);
    if (ok) lingware_ = 0;
    ok = ok && library_->LoadLingware(system_, "", Narrow(voice.lingwareFile).c_str(), &lingware_) == 0;
    ok = ok && library_->NewEngine(system_, "", &engine_) == 0;
  }
  ok = ok && library_->NewChannel(engine_, Narrow(voice.name).c_str(), &channel_, &sampleRate_) == 0;
  if (ok && library_->SetOutputCallbacks(engine_, channel_, &SpeechSink::AudioCallback, &SpeechSink::MarkerCallback,
                                         0, 0) == 0) {
    return true;
  }
  // A failed step closes the system too, so LoadLingware has to run again before another voice can
  // be selected.
  ResetLocked();
  return false;
}

bool TtsEngine::Speak(const char16_t* text) {
  LockGuard hold(&lock_);
  if (!library_ || engine_ == 0 || lingware_ == 0 || channel_ == 0) return false;
  if (text == nullptr || *text == 0) return true;
  if (library_->SynthStr(engine_, channel_, text, 1) != 0) return false;
  // Only SynthStr and SynthFinish decide the result; a failed marker or trailing space is ignored.
  library_->PutPosMarker(engine_, channel_, "word", 0);
  library_->SynthString(engine_, channel_, u" ", 1);
  return library_->SynthFinish(engine_, channel_) == 0;
}

bool TtsEngine::Abort() {
  LockGuard hold(&lock_);
  return AbortLocked();
}

bool TtsEngine::AbortLocked() {
  if (!library_ || engine_ == 0 || channel_ == 0) return true;
  library_->Abort(engine_, channel_);
  return library_->ResetAbort(engine_, channel_) == 0;
}

bool TtsEngine::Reset() {
  LockGuard hold(&lock_);
  ResetLocked();
  return true;
}

void TtsEngine::ResetLocked() {
  if (!library_) return;
  AbortLocked();
  // Closing the channel needs engine_, and closing the engine needs system_, hence this order.
  // Each handle is zeroed whatever the library answers.
  if (channel_ != 0) library_->CloseChannel(engine_, &channel_);
  channel_ = 0;
  if (engine_ != 0) library_->CloseEngine(system_, &engine_);
  engine_ = 0;
  if (lingware_ != 0) library_->UnloadLingware(system_, &lingware_);
  lingware_ = 0;
  if (system_ != 0) library_->Terminate(&system_);
  system_ = 0;
  current_ = TtsVoice();
}
