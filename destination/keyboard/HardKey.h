// One group of letters that one hardware key types; a repeated press walks through them.
#pragma once

class HardKey {
 public:
  // The longest group kept; longer groups are cut (the given length stays in letterCount).
  static constexpr int kMaxLetters = 60;

  HardKey() = default;
  virtual ~HardKey() = default;

  int enabled = 1;
  int index = 0;
  char letters[kMaxLetters + 1] = {};
  int letterCount = 0;
};
