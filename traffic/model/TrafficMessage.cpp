/*
 * Copies, edits and prints traffic messages. Full copies run through operator= and summary copies
 * through CopyPlainFields and then CopySummary; both take the text through SetText and the name
 * through SetName, so each message has its own buffers. Text and detail are allocated with
 * nothrow: when that fails the pointer stays null and the copy goes on without that part.
 */
#include "traffic/model/TrafficMessage.h"

#include <cstring>
#include <new>
#include <ostream>

TrafficMessage::TrafficMessage() = default;

// Delegating first gives the members their defaults, which the assignment relies on when it looks
// at the present text and detail.
TrafficMessage::TrafficMessage(const TrafficMessage& other) : TrafficMessage() { *this = other; }

TrafficMessage::TrafficMessage(const TrafficMessage& other, bool summaryOnly) : TrafficMessage() {
  if (!summaryOnly) {
    *this = other;
    return;
  }
  CopyPlainFields(other);
  if (other.detail == nullptr) return;
  if (detail == nullptr) detail.reset(new (std::nothrow) TrafficMessageDetail);
  if (detail != nullptr) detail->CopySummary(*other.detail);
}

TrafficMessage::~TrafficMessage() = default;

TrafficMessage& TrafficMessage::operator=(const TrafficMessage& other) {
  if (&other == this) return *this;
  CopyPlainFields(other);
  if (other.detail != nullptr) {
    // An existing detail is overwritten in place, so pointers to it stay valid.
    if (detail == nullptr) detail.reset(new (std::nothrow) TrafficMessageDetail);
    if (detail != nullptr) *detail = *other.detail;
  } else {
    detail.reset();
  }
  return *this;
}

void TrafficMessage::CopyPlainFields(const TrafficMessage& other) {
  id = other.id;
  source = other.source;
  group = other.group;
  // May pass null, which clears the text here too.
  SetText(other.text_.get());
  shown = other.shown;
  announced = other.announced;
  superseded = other.superseded;
  kind = other.kind;
  priority = other.priority;
  serviceLevel = other.serviceLevel;
  events.Assign(other.events);
  startTime = other.startTime;
  endTime = other.endTime;
  SetName(other.name);
}

void TrafficMessage::SetText(const char* text) {
  const char* current = text_.get();
  if (current == nullptr && text == nullptr) return;
  // Also protects a call with this message's own text, which the reset below would free before it
  // was copied.
  if (current != nullptr && text != nullptr && std::strcmp(current, text) == 0) return;
  text_.reset();
  if (text == nullptr) return;
  const std::size_t n = std::strlen(text);
  text_.reset(new (std::nothrow) char[n + 1]);
  // The extra byte carries the terminating NUL.
  if (text_ != nullptr) std::memcpy(text_.get(), text, n + 1);
}

void TrafficMessage::SetName(const char* text) {
  if (text == nullptr) return;
  // Stops at 63 characters even if no NUL has been found: a 70-character name gives n = 63, and
  // the NUL goes into name[63], the last element.
  const std::size_t n = strnlen(text, kNameSize - 1);
  std::memmove(name, text, n);  // text may be this very field
  name[n] = 0;
}

// A message can have a detail and still not be relevant, when the detail's class values are empty.
bool TrafficMessage::IsRouteRelevant() const { return detail != nullptr && detail->classValues.GetSize() > 0; }

// Stops at the first match; an empty event list gives false.
bool TrafficMessage::HasCode14Or15Event() const {
  for (int i = 0; i < events.GetSize(); ++i) {
    if (events[i].code == 14 || events[i].code == 15) return true;
  }
  return false;
}

std::ostream& operator<<(std::ostream& os, const TrafficMessage& m) {
  os << "TrafficMessage(id=" << m.id << " kind=" << m.kind << " name=\"" << m.name << "\"";
  // The route fields live in the detail, so a message without one prints only id, kind and name.
  if (m.detail != nullptr) {
    os << " onRoute=" << static_cast<int>(m.detail->onRoute) << " routeStart=" << m.detail->routeStart
       << " routeEnd=" << m.detail->routeEnd;
  }
  return os << ")";
}
