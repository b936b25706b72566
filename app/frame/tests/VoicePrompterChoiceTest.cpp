// Skin text 7000 names the voice prompter; only its first seven characters are compared. The
// prompter comes from the maker registered under its class name.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/VoicePrompterChoice.h"
#include "app/frame/VoicePrompterMakers.h"
#include "app/frame/standins/LanguageVoicePrompter.h"

namespace {

// Lets a null text be compared and printed; building a std::string straight from null is
// undefined.
std::string Or(const char* text, const char* none) { return text ? text : none; }

// The stand-in's maker under every class name a choice can give, as the program registers it.
VoicePrompterMakers StandInMakers() {
  VoicePrompterMakers makers;
  // One Make function serves every name, so the class name checked later has to come from the
  // choice, not from the maker that was found.
  for (const char* name : VoicePrompterChoice::PrompterClasses()) makers.Add(name, LanguageVoicePrompter::Make);
  return makers;
}

TEST(VoicePrompterChoiceTest, TheFirstSevenCharactersChooseThePrompter) {
  const VoicePrompterMakers makers = StandInMakers();
  // A null prompter means that none is to be made, a null tag that the choice has no voice tag,
  // and table -1 that it has no language table. The last field tells whether the prompter is to
  // receive the unit manager.
  struct Case {
    const char* text;
    const char* prompter;
    const char* tag;
    int table;
    bool units;
  };
  // "NoVoice" has exactly seven characters and still matches, while "Englis" is one short and
  // falls back to German, as do a missing text, an unknown name and a lower-case "english".
  // Danish, Swedish and Norwegian share one class and differ only in the language table, 0, 1 and
  // 2.
  const Case cases[] = {
      {nullptr, "GermanVoicePrompter", "de-DE", -1, false},
      {"NoVoicePrompter", nullptr, nullptr, -1, false},
      {"NoVoice", nullptr, nullptr, -1, false},
      {"EnglishVoicePrompter", "EnglishVoicePrompter", "en-GB", -1, true},
      {"EnglishSomethingElse", "EnglishVoicePrompter", "en-GB", -1, true},
      {"Englis", "GermanVoicePrompter", "de-DE", -1, false},
      {"FrenchVoicePrompter", "FrenchVoicePrompter", "fr-FR", -1, false},
      {"ItalianVoicePrompter", "ItalianVoicePrompter", "it-IT", -1, true},
      {"SpanishVoicePrompter", "SpanishVoicePrompter", "es-ES", -1, true},
      {"DanishVoicePrompter", "DanishVoicePrompter", nullptr, 0, true},
      {"SwedishVoicePrompter", "DanishVoicePrompter", nullptr, 1, true},
      {"NorwegianVoicePrompter", "DanishVoicePrompter", nullptr, 2, true},
      {"PortugueseVoicePrompter", "PortugueseVoicePrompter", nullptr, -1, false},
      {"NetherlandVoicePrompter", "NetherlandVoicePrompter", "nl-NL", -1, false},
      {"FinnishVoicePrompter", "FinnishVoicePrompter", nullptr, -1, false},
      {"GreekVoicePrompter", "GreekVoicePrompter", nullptr, -1, false},
      {"RussianVoicePrompter", "RussianVoicePrompter", nullptr, -1, false},
      {"CzechVoicePrompter", "CzechVoicePrompter", nullptr, -1, false},
      {"PolishVoicePrompter", "PolishVoicePrompter", nullptr, -1, false},
      {"TurkishVoicePrompter", "TurkishVoicePrompter", nullptr, -1, false},
      {"USEnglishVoicePrompter", "USEnglishVoicePrompter", "en-US", -1, true},
      {"englishVoicePrompter", "GermanVoicePrompter", "de-DE", -1, false},
      {"", "GermanVoicePrompter", "de-DE", -1, false},
      {"KlingonVoicePrompter", "GermanVoicePrompter", "de-DE", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Or(c.text, "(missing)"));
    const VoicePrompterChoice choice = VoicePrompterChoice::ForSkinText(c.text);
    EXPECT_EQ(Or(choice.prompter, "none"), Or(c.prompter, "none"));
    EXPECT_EQ(Or(choice.voiceTag, "none"), Or(c.tag, "none"));
    EXPECT_EQ(choice.languageTable, c.table);
    EXPECT_EQ(choice.takesUnitManager, c.units);

    // The prompter made of the choice carries what the choice gives it.
    alignas(8) static char soundObject, unitsObject;
    // Only the address matters: no service or unit manager is ever constructed there, so the
    // pointers may be compared but nothing may be called through them.
    auto* sound = reinterpret_cast<SoundService*>(&soundObject);
    auto* units = reinterpret_cast<UnitManager*>(&unitsObject);
    // Create returns a raw pointer that the caller owns; the unique_ptr deletes it at the end of
    // the row.
    std::unique_ptr<VoicePrompter> made(choice.Create(makers, sound, units));
    if (c.prompter == nullptr) {
      // Every class has a maker here, so the null result comes from the choice having no prompter.
      EXPECT_EQ(made, nullptr);
      continue;
    }
    auto* prompter = dynamic_cast<LanguageVoicePrompter*>(made.get());
    ASSERT_NE(prompter, nullptr);
    EXPECT_EQ(prompter->GetClassName(), c.prompter);
    EXPECT_EQ(prompter->GetSoundManager(), sound);
    EXPECT_EQ(prompter->GetTtsVoice(), Or(c.tag, ""));
    EXPECT_EQ(prompter->GetLanguageTable(), c.table);
    // Create is offered the unit manager in every row; a choice that does not take it must leave
    // the prompter with null.
    EXPECT_EQ(prompter->GetUnitManager(), c.units ? units : nullptr);
  }
}

// Only a maker of the chosen class name makes the prompter; a later maker of a name replaces the
// earlier one.
TEST(VoicePrompterChoiceTest, ThePrompterComesFromTheMakerOfItsClassName) {
  const VoicePrompterChoice french = VoicePrompterChoice::ForSkinText("FrenchVoicePrompter");
  VoicePrompterMakers makers;
  EXPECT_EQ(french.Create(makers, nullptr, nullptr), nullptr) << "no maker at all";
  std::string asked;
  // Builds makers that write their tag and the chosen class into the shared record and make
  // nothing. The tag is kept as a pointer, which works because the callers pass string literals.
  auto recording = [&asked](const char* tag) {
    return [&asked, tag](const VoicePrompterChoice& choice, SoundService*, UnitManager*) -> VoicePrompter* {
      asked = std::string(tag) + " " + choice.prompter;
      return nullptr;
    };
  };
  EXPECT_FALSE(makers.Add("", recording("empty")));
  // Refused for the empty function although the name is valid, so the French class still has no
  // maker when Create runs below.
  EXPECT_FALSE(makers.Add("FrenchVoicePrompter", VoicePrompterMaker()));
  ASSERT_TRUE(makers.Add("EnglishVoicePrompter", recording("english")));
  // The recording makers return null as well, so the null alone proves little; the record, still
  // empty, shows that none of them ran.
  EXPECT_EQ(french.Create(makers, nullptr, nullptr), nullptr);
  EXPECT_EQ(asked, "") << "another name's maker is not asked";
  // Accepted as a class name of its own, which the French choice then does not find.
  ASSERT_TRUE(makers.Add("frenchvoiceprompter", recording("lower case")));
  french.Create(makers, nullptr, nullptr);
  EXPECT_EQ(asked, "") << "class names are compared exactly";
  ASSERT_TRUE(makers.Add("FrenchVoicePrompter", recording("first")));
  ASSERT_TRUE(makers.Add("FrenchVoicePrompter", recording("second")));
  // The result can be dropped because the recording makers create nothing.
  french.Create(makers, nullptr, nullptr);
  EXPECT_EQ(asked, "second FrenchVoicePrompter");

  // Every class a choice gives is listed once, so the program can register each.
  const std::vector<const char*> classes = VoicePrompterChoice::PrompterClasses();
  // Copied into strings so that sorting compares the texts; the plain pointers would be sorted by
  // address. Sorting also brings equal names together, which adjacent_find needs.
  std::vector<std::string> names(classes.begin(), classes.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  // Matches the distinct classes in the table of the first test: the no-voice texts add none, and
  // Swedish and Norwegian are counted under Danish.
  EXPECT_EQ(names.size(), 15u);
  EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "GermanVoicePrompter"));
  EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "DanishVoicePrompter"));
  EXPECT_FALSE(std::binary_search(names.begin(), names.end(), "SwedishVoicePrompter"));
}

}  // namespace
