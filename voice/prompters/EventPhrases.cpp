/*
 * Finds an event's entry by linear search; the first match wins.
 */
#include "voice/prompters/EventPhrases.h"

const EventPhrase* EventPhrases::Find(int type) const {
  for (std::size_t i = 0; i < count; ++i) {
    if (rows[i].type == type) return &rows[i];
  }
  return nullptr;
}
