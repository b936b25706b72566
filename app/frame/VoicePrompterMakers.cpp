/*
 * Keeps one maker per prompter class name in a list that is searched from the front.
 */
#include "app/frame/VoicePrompterMakers.h"

#include <utility>

bool VoicePrompterMakers::Add(const char* prompter, VoicePrompterMaker maker) {
  if (prompter == nullptr || *prompter == '\0' || !maker) return false;
  for (auto& entry : makers_) {
    if (entry.first == prompter) {
      entry.second = std::move(maker);
      return true;
    }
  }
  makers_.emplace_back(prompter, std::move(maker));
  return true;
}

const VoicePrompterMaker* VoicePrompterMakers::Find(const char* prompter) const {
  if (prompter == nullptr) return nullptr;
  for (const auto& entry : makers_) {
    // The pointer leads into the list, so a later Add can invalidate it; use it at once and do not
    // store it.
    if (entry.first == prompter) return &entry.second;
  }
  return nullptr;
}
