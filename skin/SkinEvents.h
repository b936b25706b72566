// The posted skin events: each class sets its type and its name in its constructor; the poster
// fills the target frame and the payload and hands the event to SkinManager::PostEvent, after
// which the frame owns it.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "foundation/ElementCallback.h"
#include "foundation/SkinEvent.h"

// Event types (the type field of SEV_EVENT).
enum SkinEventType : std::int32_t {
  kEventBase = 0,
  kEventPaint = 1,
  kEventMouse = 2,
  kEventMove = 3,
  kEventDispatch = 4,
  kEventSize = 5,
  kEventHotKey = 6,
  kEventKey = 7,
  kEventInvalidate = 9,
  kEventCharacter = 10,
  kEventFocusChange = 11,
  kEventUser = 12,
};

class SEV_PAINT : public SEV_EVENT {
 public:
  SEV_PAINT() {
    SetName("SEV_PAINT");
    type = kEventPaint;
  }
  // In frame coordinates, inclusive.
  std::int32_t x1 = -1, x2 = -1, y1 = -1, y2 = -1;
};

class SEV_MOUSE : public SEV_EVENT {
 public:
  enum Action : std::int32_t { kDown = 0, kUp = 1, kMove = 2, kDoubleClick = 3 };
  SEV_MOUSE() {
    SetName("SEV_MOUSE");
    type = kEventMouse;
  }
  std::int32_t action = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  // 0: x and y are frame coordinates; 1: already the element's content coordinates.
  std::uint8_t relative = 0;
};

// The rectangle an element had before it moved.
class SEV_MOVE : public SEV_EVENT {
 public:
  SEV_MOVE() {
    SetName("SEV_MOVE");
    type = kEventMove;
  }
  std::int32_t x1 = -1, x2 = -1, y1 = -1, y2 = -1;
};

// Wakes the frame to process its queue on the user-interface thread.
class SEV_DISPATCH : public SEV_EVENT {
 public:
  SEV_DISPATCH() {
    SetName("SEV_DISPATCH");
    type = kEventDispatch;
  }
  ElementCallback* call = nullptr;  // borrowed; none when the event only wakes the frame
};

// The rectangle an element had before it changed its size.
class SEV_SIZE : public SEV_EVENT {
 public:
  SEV_SIZE() {
    SetName("SEV_SIZE");
    type = kEventSize;
  }
  std::int32_t x1 = -1, x2 = -1, y1 = -1, y2 = -1;
};

class SEV_HOTKEY : public SEV_EVENT {
 public:
  SEV_HOTKEY() {
    SetName("SEV_HOTKEY");
    type = kEventHotKey;
  }
  std::int32_t key = 0;  // toolkit key code
};

class SEV_KEY : public SEV_EVENT {
 public:
  SEV_KEY() {
    SetName("SEV_KEY");
    type = kEventKey;
  }
  std::uint8_t flag = 0;  // bit 29 of the window message's key data
  std::int32_t key = 0;   // toolkit key code
  std::int32_t down = 0;  // 1 pressed, 0 released
};

class SEV_INVALIDATE : public SEV_EVENT {
 public:
  SEV_INVALIDATE() {
    SetName("SEV_INVALIDATE");
    type = kEventInvalidate;
  }
  std::int32_t x1 = -1, x2 = -1, y1 = -1, y2 = -1;
  std::uint8_t erase = 0;
};

class SEV_CHARACTER : public SEV_EVENT {
 public:
  SEV_CHARACTER() {
    SetName("SEV_CHARACTER");
    type = kEventCharacter;
  }
  std::uint8_t character = 0;
  std::uint8_t flag = 0;  // bit 29 of the window message's key data
};

// The window gained (0) or lost (1) the input focus. It keeps the base name and always goes to
// the main frame.
class FocusChangeEvent : public SEV_EVENT {
 public:
  FocusChangeEvent() { type = kEventFocusChange; }
  std::int32_t change = 0;
};

// A deferred application notification addressed to an element's form.
class SEV_USER : public SEV_EVENT {
 public:
  SEV_USER() {
    SetName("SEV_USER");
    type = kEventUser;
  }
  std::int32_t first = 0;
  std::int32_t second = 0;
};

std::ostream& operator<<(std::ostream& out, const SEV_EVENT& event);
