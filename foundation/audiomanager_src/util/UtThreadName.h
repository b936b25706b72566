// The calling thread's name record, kept in a thread-local slot. No thread of the system
// registers one today; the log header falls back to "glob.construct".
#pragma once

struct UtThreadNameRecord {
  const char16_t* name = nullptr;
  int depth = 0;
};

class UtThreadName {
 public:
  // The calling thread's record, or null.
  static UtThreadNameRecord* Get();
  // Registers (or with null removes) the calling thread's record; the caller keeps it alive.
  static void Set(UtThreadNameRecord* record);
};
