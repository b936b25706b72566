/*
 * Maps the skin's prompter text to a fixed table entry and has that entry's prompter built.
 * ForSkinText picks the entry, and Create looks up its class name among the registered makers and
 * calls the one found. PrompterClasses derives from the same table the names that need a maker, so
 * a new table row shows up there by itself.
 */
#include "app/frame/VoicePrompterChoice.h"

#include <cstring>

#include "app/frame/VoicePrompterMakers.h"

namespace {

struct Entry {
  const char* name;
  VoicePrompterChoice choice;
};

// Kept outside the table because it is the fallback for a text that matches no row.
constexpr VoicePrompterChoice kGerman{"GermanVoicePrompter", "de-DE", -1, false};

// In the order of comparison.
constexpr Entry kPrompters[] = {
    {"NoVoicePrompter", {nullptr, nullptr, -1, false}},
    {"EnglishVoicePrompter", {"EnglishVoicePrompter", "en-GB", -1, true}},
    {"FrenchVoicePrompter", {"FrenchVoicePrompter", "fr-FR", -1, false}},
    {"ItalianVoicePrompter", {"ItalianVoicePrompter", "it-IT", -1, true}},
    {"SpanishVoicePrompter", {"SpanishVoicePrompter", "es-ES", -1, true}},
    {"DanishVoicePrompter", {"DanishVoicePrompter", nullptr, 0, true}},
    {"SwedishVoicePrompter", {"DanishVoicePrompter", nullptr, 1, true}},
    {"NorwegianVoicePrompter", {"DanishVoicePrompter", nullptr, 2, true}},
    {"PortugueseVoicePrompter", {"PortugueseVoicePrompter", nullptr, -1, false}},
    {"NetherlandVoicePrompter", {"NetherlandVoicePrompter", "nl-NL", -1, false}},
    {"FinnishVoicePrompter", {"FinnishVoicePrompter", nullptr, -1, false}},
    {"GreekVoicePrompter", {"GreekVoicePrompter", nullptr, -1, false}},
    {"RussianVoicePrompter", {"RussianVoicePrompter", nullptr, -1, false}},
    {"CzechVoicePrompter", {"CzechVoicePrompter", nullptr, -1, false}},
    {"PolishVoicePrompter", {"PolishVoicePrompter", nullptr, -1, false}},
    {"TurkishVoicePrompter", {"TurkishVoicePrompter", nullptr, -1, false}},
    {"USEnglishVoicePrompter", {"USEnglishVoicePrompter", "en-US", -1, true}},
};

// Seven characters tell all rows apart, even "NoVoice" from "Norwegi"; a new row must differ from
// the others within them, or the earlier row wins.
constexpr std::size_t kComparedCharacters = 7;

}  // namespace

VoicePrompterChoice VoicePrompterChoice::ForSkinText(const char* text) {
  if (!text) return kGerman;
  for (const Entry& entry : kPrompters) {
    if (std::strncmp(text, entry.name, kComparedCharacters) == 0) return entry.choice;
  }
  return kGerman;
}

std::vector<const char*> VoicePrompterChoice::PrompterClasses() {
  // German is put in first since no table row gives it.
  std::vector<const char*> classes{kGerman.prompter};
  for (const Entry& entry : kPrompters) {
    const char* name = entry.choice.prompter;
    // A null name counts as known, which skips the row without a prompter and keeps null away from
    // strcmp. The three rows sharing the Danish class add it once, so 17 rows and German give 15
    // names.
    bool known = name == nullptr;
    for (const char* seen : classes) known = known || std::strcmp(seen, name) == 0;
    if (!known) classes.push_back(name);
  }
  return classes;
}

VoicePrompter* VoicePrompterChoice::Create(const VoicePrompterMakers& makers, SoundService* sound,
                                           UnitManager* units) const {
  // Find answers null for a null name too, so the choice of no prompter needs no check of its own.
  const VoicePrompterMaker* maker = makers.Find(prompter);
  return maker != nullptr ? (*maker)(*this, sound, units) : nullptr;
}
