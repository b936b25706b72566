// The sound service as the application services hand it out: the object itself, its
// sound-player interface and its speech-output interface. Voice output implements it (wave
// playing, speech queue, voices) and installs a factory; the services create it on first use.
#pragma once

class OutputSwitch;
class String;

// Playing sounds and phrases.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // The switch of the outside output, called around the output; null releases it. The switch
  // stays the caller's.
  virtual void SetOutputSwitch(OutputSwitch* /*outputSwitch*/) {}
};

// Speaking texts.
class SpeechOutput {
 public:
  virtual ~SpeechOutput() = default;
};

class SoundManager : public SoundPlayer, public SpeechOutput {
 public:
  ~SoundManager() override = default;

  SoundPlayer* AsSoundPlayer() { return this; }
  SpeechOutput* AsSpeechOutput() { return this; }

  // Plays a sound file of the program folder (the start sound: limit 9000, mode 1, whose meaning
  // the voice output gives them); false when it cannot be played.
  virtual bool Play(const String& /*file*/, int /*limit*/, int /*mode*/) { return false; }
  // Loads the text-to-speech language files of the folder.
  virtual void LoadTtsLingware(const String& /*folder*/) {}
};

// Makes the program's sound manager; null when it cannot be made.
using SoundManagerFactory = SoundManager* (*)();
