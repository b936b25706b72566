// The skin toolkit's view of the display: its window classes, the screen size and work area,
// and the soft input panel. One per skin manager, made on the user-interface thread.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "platform/Types.h"

class SkinForm;

// A rectangle as four 32-bit values in this order.
struct DisplayRect {
  std::int32_t xFrom = 0;
  std::int32_t xTo = 0;
  std::int32_t yFrom = 0;
  std::int32_t yTo = 0;
  bool operator==(const DisplayRect& o) const {
    return xFrom == o.xFrom && xTo == o.xTo && yFrom == o.yFrom && yTo == o.yTo;
  }
};
std::ostream& operator<<(std::ostream& out, const DisplayRect& r);

// The input panel's state: its flags (1 on, 2 docked, 4 locked), the part of the desktop it leaves
// visible and where it is.
struct SipState {
  std::uint32_t flags = 0;
  DisplayRect visibleDesktop;
  DisplayRect panel;
};

class DisplayEnvironment {
 public:
  static constexpr std::uint32_t kFrameClassStyle = 11;   // redraw on size changes, double clicks
  static constexpr std::uint32_t kChildClassStyle = 139;  // the same and the parent's device context
  static constexpr std::uint32_t kEditClassStyle = 0x50800000;

  DisplayEnvironment();
  DisplayEnvironment(const DisplayEnvironment&) = delete;
  DisplayEnvironment& operator=(const DisplayEnvironment&) = delete;
  // Unregisters the classes this environment registered.
  virtual ~DisplayEnvironment();

  // Registers the window classes; true.
  bool Init();
  // "SkinFrame", "SkinChild" and "MyEdit" with the module instance handle.
  void RegisterWindowClasses();
  bool IsOwnerThread() const;

  // The work area with inclusive right and bottom, made on first use and kept.
  const DisplayRect* GetWorkArea();
  // False when the system gives no panel information.
  bool GetSipInfo(SipState& state) const;
  // form null: the skin manager's active form. forceHide switches the panel off and leaves the
  // wish alone; otherwise show records the wish and switches the panel on (and locked) or off.
  // Then the form's root is sized to the whole screen and the form made full-screen.
  void ShowSip(SkinForm* form, bool show, bool forceHide);
  // Shows the panel again when the program wants it and the system has switched it off.
  void UpdateSipState();

  void SetInstance(ce::HINSTANCE instance) { instance_ = instance; }
  ce::HINSTANCE GetInstance() const { return instance_; }
  int GetPlatformType() const { return platformType_; }
  bool IsSipWanted() const { return sipWanted_; }
  bool IsFrameClassRegistered() const { return frameClass_ != 0; }
  bool IsChildClassRegistered() const { return childClass_ != 0; }
  // The atoms of the "SkinFrame" and "SkinChild" classes; 0 until registered.
  ce::WORD GetFrameClass() const { return frameClass_; }
  ce::WORD GetChildClass() const { return childClass_; }
  // The window that owns the top-level skin windows (null: none).
  void SetOwnerWindow(ce::HWND window) { ownerWindow_ = window; }
  ce::HWND GetOwnerWindow() const { return ownerWindow_; }
  // Set by a pointer press on any skin window and cleared by the release: one pointer for all
  // forms, so a press that finds it still set knows that the last release was lost.
  void SetPointerDown(bool down) { pointerDown_ = down; }
  bool IsPointerDown() const { return pointerDown_; }

 private:
  ce::DWORD ownerThread_;
  ce::HINSTANCE instance_ = nullptr;
  int platformType_;
  bool sipWanted_ = false;
  ce::WORD frameClass_ = 0;
  ce::WORD childClass_ = 0;
  ce::WORD editClass_ = 0;
  ce::HWND ownerWindow_ = nullptr;
  bool pointerDown_ = false;
  std::unique_ptr<DisplayRect> workArea_;
};

// The screen size in pixels.
int GetScreenWidth();
int GetScreenHeight();
