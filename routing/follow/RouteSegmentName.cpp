/*
 * Builds, trims and prints the entries of a leg's road list. An entry gets its text, value and
 * start index at construction; the other fields keep their defaults until set from outside.
 */
#include "routing/follow/RouteSegmentName.h"

#include <cstring>
#include <ostream>

RouteSegmentName::RouteSegmentName(const char* t, std::int32_t v, std::int32_t start)
    : startIndex(start), value(v) {
  if (t != nullptr) {
    // Only the part before the first backslash is kept: "A1\Main" gives "A1", and a leading
    // backslash gives an empty text.
    const char* cut = std::strchr(t, '\\');
    text.assign(t, cut != nullptr ? static_cast<std::size_t>(cut - t) : std::strlen(t));
  }
}

void RouteSegmentName::SetOwnName(const char* name) {
  if (name == nullptr) {
    ownName.reset();
  } else {
    ownName = name;
  }
}

void RouteSegmentName::SetDirectionText(const char* t) { directionText = t != nullptr ? t : ""; }

std::ostream& operator<<(std::ostream& os, const RouteSegmentName& e) {
  // The byte fields are cast to int because a stream prints a std::uint8_t as a character.
  os << "RouteSegmentName(\"" << e.text << "\" start=" << e.startIndex << " distance=" << e.distance
     << " value=" << e.value << " own=" << (e.ownName ? "\"" + *e.ownName + "\"" : std::string("none"))
     << " direction=\"" << e.directionText << "\" type=" << int(e.nameType) << " sign=" << int(e.signValue)
     << " country=" << int(e.country) << ")";
  return os;
}

void RouteSegmentNameList::RemoveFirst(int n) {
  if (n <= 0) return;
  if (n >= GetCount()) {
    entries.clear();
    return;
  }
  // Destroys the entries, so pointers got from GetAt for them dangle; openEnd counts from the
  // list's tail and stays valid.
  entries.erase(entries.begin(), entries.begin() + n);
}

std::ostream& operator<<(std::ostream& os, const RouteSegmentNameList& list) {
  os << "RouteSegmentNameList[";
  for (const auto& e : list.entries) os << "\n  " << *e;
  if (list.openEnd != 0) os << "\n  stops " << list.openEnd << " m before the end of the leg";
  return os << "]";
}
