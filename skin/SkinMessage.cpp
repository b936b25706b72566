/*
 * Formats a message as text, with the fields of its kind after the common part: pressing key 13
 * for target "ok" gives "message 6 to ok key 13 down".
 */
#include "skin/SkinMessage.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const SkinMessage& message) {
  out << "message " << message.type;
  if (message.targetName) out << " to " << message.targetName;
  if (message.actionName) out << "." << message.actionName;
  // The object's class decides, not its type value, so a plain SkinMessage prints no payload.
  if (auto* pointer = dynamic_cast<const PointerMessage*>(&message)) {
    out << " at (" << pointer->x << ", " << pointer->y << ")";
  } else if (auto* key = dynamic_cast<const KeyMessage*>(&message)) {
    out << " key " << key->key << (key->down ? " down" : " up");
  } else if (auto* hotKey = dynamic_cast<const HotKeyMessage*>(&message)) {
    out << " hot key " << hotKey->key << " value " << hotKey->value;
  } else if (auto* scroll = dynamic_cast<const ScrollMessage*>(&message)) {
    out << " scroll kind " << scroll->kind << " to " << scroll->position << " direction " << scroll->direction;
  } else if (auto* character = dynamic_cast<const CharMessage*>(&message)) {
    // The field is an int, so 'A' prints as 65.
    out << " character " << character->character;
  }
  return out;
}
