// The relay of the assisted address input on a scripted address input that answers busy when told
// to: the steps each text change becomes, the queue of refused steps worked off by the pump, the
// finish command behind typed characters, and the whole-text restart of every change that is not
// one character added or removed at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "destination/assisted/AssistedAddressRelay.h"
#include "routing/DestinationList.h"

namespace {

// Records each call; answers busy while busy is set.
class ScriptedAddressInput : public AddressInputPort {
 public:
  int TypeChar(std::uint8_t c) override { return Answer(std::string("type ") + static_cast<char>(c)); }
  int DeleteChar() override { return Answer("delete"); }
  int SetLevelText(const char* text) override { return Answer(std::string("text ") + text); }
  int ListCandidates() override { return Answer("list"); }
  int FetchItems(int first, int last) override {
    return Answer("fetch " + std::to_string(first) + "-" + std::to_string(last));
  }
  int SelectLevel(int level, const DestinationList*) override { return Answer("select " + std::to_string(level)); }
  void ResetLevel() override { calls.push_back("reset"); }
  void ClearBusy() override { calls.push_back("clear busy"); }

  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(calls);
    return taken;
  }
  bool busy = false;
  std::vector<std::string> calls;

 private:
  int Answer(const std::string& call) {
    calls.push_back(busy ? call + " (busy)" : call);
    return busy ? AddressInputPort::kBusy : 0;
  }
};

using RelayCalls = std::vector<std::string>;

class AssistedAddressRelayTest : public ::testing::Test {
 protected:
  void Relay(int level, const std::string& text) { relay_.RelayText(level, text, stored_, restart_); }
  std::string Pending() const { return std::string(relay_.GetPending().begin(), relay_.GetPending().end()); }

  ScriptedAddressInput input_;
  AssistedAddressRelay relay_{&input_};
  DestinationList restart_;
  std::string stored_;
};

TEST_F(AssistedAddressRelayTest, EachChangeOfTheTextIsOneStep) {
  struct Case {
    const char* what;
    std::string before, after;
    RelayCalls calls;
  };
  const Case cases[] = {
      {"a character added", "NEU", "NEUB", {"type B"}},
      {"the last character removed", "NEUB", "NEU", {"delete"}},
      {"the first character", "", "N", {"type N"}},
      // The whole text restarts the level: a replacement of the same length, a text picked from a
      // list, two characters fewer, a change inside.
      {"replaced, same length", "NEUB", "NEUS", {"clear busy", "reset", "select 3", "text NEUS"}},
      {"picked from a list", "NEU", "NEUBRANDENBURG", {"clear busy", "reset", "select 3", "text NEUBRANDENBURG"}},
      {"two characters fewer", "NEUBR", "NEU", {"clear busy", "reset", "select 3", "text NEU"}},
      {"changed inside", "NEUB", "NAUBR", {"clear busy", "reset", "select 3", "text NAUBR"}},
      {"one character fewer, not at the end", "NEUB", "NUB", {"clear busy", "reset", "select 3", "text NUB"}},
      {"emptied", "NEU", "", {"clear busy", "reset", "select 3", "list"}},
      // The map's names hold a sharp s as SS: one key, two letters typed or deleted.
      {"a sharp s added", "Stra", "Stra\xDF", {"type s", "type s"}},
      {"a sharp s removed", "Stra\xDF", "Stra", {"delete", "delete"}},
      {"a letter after the sharp s", "Stra\xDF", "Stra\xDF" "e", {"type e"}},
      {"picked with a sharp s", "Gr", "Greifstra\xDF" "e", {"clear busy", "reset", "select 3", "text Greifstrasse"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stored_ = c.before;
    Relay(AssistedAddressRelay::kCityLevel, c.after);
    EXPECT_EQ(input_.Take(), c.calls);
    EXPECT_EQ(stored_, c.after);
  }
  // The street level is reset once more after it is selected.
  stored_ = "GREIF";
  Relay(AssistedAddressRelay::kStreetLevel, "GRAF");
  EXPECT_EQ(input_.Take(), (RelayCalls{"clear busy", "reset", "select 4", "reset", "text GRAF"}));
}

TEST_F(AssistedAddressRelayTest, StepsTheBusyInputRefusedWaitAndArePumpedInOrder) {
  input_.busy = true;
  Relay(AssistedAddressRelay::kCityLevel, "N");
  // Behind a waiting step nothing is tried: the order stays.
  Relay(AssistedAddressRelay::kCityLevel, "NE");
  Relay(AssistedAddressRelay::kCityLevel, "NEU");
  EXPECT_EQ(input_.Take(), (RelayCalls{"type N (busy)"}));
  EXPECT_EQ(Pending(), "NEU");
  // A delete takes back the newest waiting character.
  Relay(AssistedAddressRelay::kCityLevel, "NE");
  EXPECT_EQ(Pending(), "NE");
  EXPECT_TRUE(input_.Take().empty());
  // Still busy: the pump tries the oldest and keeps it.
  EXPECT_FALSE(relay_.Pump());
  EXPECT_EQ(Pending(), "NE");
  input_.busy = false;
  EXPECT_FALSE(relay_.Pump());
  EXPECT_FALSE(relay_.Pump());
  EXPECT_FALSE(relay_.Pump());
  EXPECT_EQ(input_.Take(), (RelayCalls{"type N (busy)", "type N", "type E"}));
  EXPECT_FALSE(relay_.HasPending());

  // A delete refused while busy waits as its command.
  input_.busy = true;
  Relay(AssistedAddressRelay::kCityLevel, "N");
  EXPECT_EQ(Pending(), std::string(1, static_cast<char>(AssistedAddressRelay::kDeleteCommand)));
  input_.busy = false;
  relay_.Pump();
  EXPECT_EQ(input_.Take(), (RelayCalls{"delete (busy)", "delete"}));
  // A restart forgets what waits.
  input_.busy = true;
  Relay(AssistedAddressRelay::kCityLevel, "NE");
  Relay(AssistedAddressRelay::kCityLevel, "XY");
  EXPECT_FALSE(relay_.HasPending());
}

TEST_F(AssistedAddressRelayTest, AFinishQueuedBehindCharactersComesAfterThem) {
  input_.busy = true;
  Relay(AssistedAddressRelay::kPostcodeLevel, "1");
  Relay(AssistedAddressRelay::kPostcodeLevel, "17");
  relay_.Finish();
  input_.busy = false;
  input_.Take();
  EXPECT_FALSE(relay_.Pump());
  EXPECT_FALSE(relay_.Pump());
  EXPECT_EQ(input_.Take(), (RelayCalls{"type 1", "type 7"}));
  EXPECT_TRUE(relay_.Pump()) << "the finish comes out last";
  EXPECT_FALSE(relay_.HasPending());

  // Nothing waiting: all matches are fetched at once; busy, the finish waits.
  relay_.Finish();
  EXPECT_EQ(input_.Take(), (RelayCalls{"fetch 0-255"}));
  input_.busy = true;
  relay_.Finish();
  EXPECT_EQ(Pending(), std::string(1, static_cast<char>(AssistedAddressRelay::kFinishCommand)));
  // Matches asked for while busy wait as their command and are fetched by the pump.
  relay_.Clear();
  relay_.FetchMatches();
  input_.busy = false;
  relay_.Pump();
  EXPECT_EQ(input_.Take(), (RelayCalls{"fetch 0-255 (busy)", "fetch 0-3 (busy)", "fetch 0-3"}));
}

TEST(AssistedAddressRelayLinesTest, CityMatchLinesBreakAfterBlanksOrTheFirstSlash) {
  struct Case {
    const char* name;
    const char* line;
  };
  const Case cases[] = {
      {"Neubrandenburg", "Neubrandenburg"},
      {"Burg Stargard", "Burg ^b^Stargard"},
      {"Frankfurt/Oder", "Frankfurt/^n^Oder"},
      {"A/B/C", "A/^n^B/C"},
  };
  for (const Case& c : cases) EXPECT_EQ(CityMatchLine(c.name), c.line) << c.name;
}

// The keys the keyboard enables for the address input's next characters: those characters, a
// sharp s where an S may follow, and the separators where a blank may, except on the postcode level.
TEST(AssistedAddressRelayLinesTest, TheKeysTypedAsANextCharacterAreEnabledWithIt) {
  const std::string separators = "-_()/\\.,;:!?\xB4`'\"\xA7$%&=*+~#|<>[]{}^\xB0";
  struct Case {
    const char* what;
    std::string next;
    bool separatorsAsBlank;
    std::string added;  // beyond the next characters themselves
  };
  const Case cases[] = {
      {"letters only", "AEK", true, ""},
      {"an S", "AS", true, "\xDF"},
      {"a blank", "K ", true, separators},
      {"a blank on the postcode level", "1 ", false, ""},
      {"a dash of its own on the postcode level", "1-", false, ""},
      {"nothing", "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string letters = TypableLetters(c.next, c.separatorsAsBlank);
    ASSERT_EQ(letters.substr(0, c.next.size()), c.next);
    const std::string added = letters.substr(c.next.size());
    EXPECT_EQ(added.size(), c.added.size()) << added;
    for (const char a : c.added) EXPECT_NE(added.find(a), std::string::npos) << a;
  }
  EXPECT_EQ(SearchSpelling("Stra\xDF" "e"), "Strasse");
  EXPECT_EQ(SearchSpelling("Adolph-Kolping"), "Adolph-Kolping");
}

TEST(AssistedAddressRelayLinesTest, TheInputMethodIsComparedWithoutLetterCase) {
  EXPECT_TRUE(IsAssistedInputMethod(u"assistedInput"));
  EXPECT_TRUE(IsAssistedInputMethod(u"ASSISTEDINPUT"));
  EXPECT_FALSE(IsAssistedInputMethod(u"standard"));
  EXPECT_FALSE(IsAssistedInputMethod(u"assistedInput2"));
}

}  // namespace
