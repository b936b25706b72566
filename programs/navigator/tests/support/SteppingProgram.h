// The user's steps in a program that runs in this process: the stepping position component
// (support/InProcessProgram.h) made with RunProgramStep calls the steps a test installs, one step a
// tick of its timer on the user-interface thread.
#pragma once

#include "platform/Windows.h"

class ProgramSteps {
 public:
  virtual ~ProgramSteps() = default;
  virtual void Next() = 0;
};

// The steps the running program calls; null: none.
inline ProgramSteps* g_steps = nullptr;

inline void RunProgramStep(ce::HWND, ce::UINT, ce::UINT_PTR, ce::DWORD) {
  if (g_steps != nullptr) g_steps->Next();
}
