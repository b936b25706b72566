// Objects that take messages for elements: the handler interface, the pointer handlers that
// group elements (radio buttons and the like) and the factory that makes group handlers by kind.
#pragma once

class SkinElement;
class SkinMessage;

class SkinMessageHandler {
 public:
  virtual ~SkinMessageHandler() = default;
  // True when the handler consumed the message.
  virtual bool HandleMessage(SkinElement* element, SkinMessage* message) = 0;
};

// Turns pointer-down (16) and pointer-up (17) messages into calls; a group handler of a frame.
class PointerMessageHandler : public SkinMessageHandler {
 public:
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  virtual bool OnPointerDown(SkinElement* element, int x, int y) = 0;
  virtual bool OnPointerUp(SkinElement* element, int x, int y) = 0;
  virtual int AddMember(SkinElement* element, int x, int y);
  virtual void RemoveMember(SkinElement* element);

  int GetGroupNumber() const { return groupNumber_; }
  void SetGroupNumber(int number) { groupNumber_ = number; }

 protected:
  int groupNumber_ = -1;
  int memberFlag_ = 0;
};

// Group kind 1: a group whose handler consumes nothing.
class PointerGroupHandler : public PointerMessageHandler {
 public:
  bool OnPointerDown(SkinElement* element, int x, int y) override;
  bool OnPointerUp(SkinElement* element, int x, int y) override;
  int AddMember(SkinElement* element, int x, int y) override;
  void RemoveMember(SkinElement* element) override;
};

class EventHandlerFactory {
 public:
  static constexpr int kPointerGroup = 1;
  static constexpr int kRadioGroup = 2;
  // A new group handler of the kind (1 pointer group, 2 radio group); null for any other kind.
  static PointerMessageHandler* Create(int kind);
};
