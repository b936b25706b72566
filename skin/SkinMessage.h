// Messages delivered synchronously to one element and its handlers: the base record with a type
// and the optional names of an action target and an action, and the payload-carrying kinds.
// Messages live on the sender's stack; the names are borrowed.
#pragma once

#include <iosfwd>

class SkinMessage {
 public:
  // Message types of the toolkit core.
  enum Type : int {
    kLoaded = 1,
    kDestroyed = 2,
    kFormShown = 3,
    kFormRemoved = 4,
    kHotKey = 5,
    kKey = 6,
    kCharacter = 7,
    kTextChanged = 10,
    kFocusLost = 11,
    kFocusGained = 12,
    kDisabled = 13,
    kEnabled = 14,
    kScroll = 15,
    kPointerDown = 16,
    kPointerUp = 17,
    kDoubleClick = 19,
    kClickConfirmed = 20,
    kPointerHeld = 21,
    kSelection = 24,
    kTapAction = 30,
    kDoubleClickAction = 31,
    kLongPressAction = 32,
    kFirstStateAction = 33,
  };

  explicit SkinMessage(int messageType, const char* target = nullptr, const char* action = nullptr)
      : type(messageType), targetName(target), actionName(action) {}
  SkinMessage(const SkinMessage&) = delete;
  SkinMessage& operator=(const SkinMessage&) = delete;
  virtual ~SkinMessage() = default;

  int type;
  const char* targetName;
  const char* actionName;
};

class HotKeyMessage : public SkinMessage {
 public:
  // value: -1 from an element's own hot-key handling, 0 when taken from the frame's global keys.
  HotKeyMessage(int keyCode, const char* target, const char* action, int hotKeyValue)
      : SkinMessage(kHotKey, target, action), key(keyCode), value(hotKeyValue) {}
  int key;
  int value;
};

class KeyMessage : public SkinMessage {
 public:
  KeyMessage(int keyCode, int isDown, int keyFlag, const char* target, const char* action, int keyValue)
      : SkinMessage(kKey, target, action), key(keyCode), down(isDown), flag(keyFlag), value(keyValue) {}
  int key;
  int down;  // 1 pressed, 0 released
  int flag;
  int value;
};

class CharMessage : public SkinMessage {
 public:
  CharMessage(signed char ch, int charFlag, const char* target, const char* action)
      : SkinMessage(kCharacter, target, action), character(ch), flag(charFlag) {}
  int character;  // the signed 8-bit character, widened
  int flag;
};

class TextChangedMessage : public SkinMessage {
 public:
  TextChangedMessage() : SkinMessage(kTextChanged) {}
};

class ScrollMessage : public SkinMessage {
 public:
  enum Kind : int { kPosition = 0, kUnits = 1, kPage = 2, kLine = 3 };
  enum Direction : int { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

  ScrollMessage(int scrollKind, const char* target, const char* action)
      : SkinMessage(kScroll, target, action), kind(scrollKind) {}
  int kind;
  int position = 0;
  int direction = 0;  // set by the sender
};

// Pointer down (16), up (17), double click (19), click confirmed (20) and pointer held (21).
class PointerMessage : public SkinMessage {
 public:
  PointerMessage(int messageType, int pointerX, int pointerY, const char* target = nullptr,
                 const char* action = nullptr)
      : SkinMessage(messageType, target, action), x(pointerX), y(pointerY) {}
  int x;
  int y;
};

std::ostream& operator<<(std::ostream& out, const SkinMessage& message);
