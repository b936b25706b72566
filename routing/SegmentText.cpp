/*
 * Fills an entry's text, type and value and prints it on one line; the setters leave both stages
 * alone, so refilling keeps an entry's usability.
 */
#include "routing/SegmentText.h"

#include <ostream>

void SegmentText::Set(const char* t, std::uint8_t ty, std::int32_t v) {
  SetText(t);
  type = ty;
  value = v;
}

void SegmentText::SetText(const char* t) {
  if (t == text.c_str()) return;
  text = t != nullptr ? t : "";
}

std::ostream& operator<<(std::ostream& os, const SegmentText& t) {
  return os << "SegmentText(\"" << t.text << "\", type " << int(t.type) << ", stage " << t.stage << "/"
            << t.requiredStage << ", value " << t.value << ")";
}
