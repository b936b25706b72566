// The frame of the prompters that speak only from recordings: it keeps the sound manager and the
// language's recordings table, says the events from the language's table of event rows, and
// hands every other notice to the language's own sentence. A language writes its rows, its events
// and its grammar; playing, the event switch and the follow-up's room live here once.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "app/frame/VoicePrompter.h"
#include "voice/prompters/EventPhrases.h"
#include "voice/prompters/FollowRoadDistance.h"
#include "voice/prompters/OwnedPhraseRows.h"
#include "voice/prompters/WavPhraseList.h"
#include "voice/prompters/WavPhraseRows.h"

class GuidanceNotice;
class SoundService;

class RecordedVoicePrompter : public VoicePrompter {
 public:
  // The main sentence after which a follow-up is still said: it fills at most ten rows.
  static constexpr int kMostBeforeFollowUp = 10;

  // What the language's sentence is made from: the notice and its kind, sub-code and type as
  // signed values, and the road kind at the next manoeuvre (0 the motorway).
  struct Notice {
    const GuidanceNotice& notice;
    int kind;
    int subCode;
    int type;
    int roadKind;

    // The next road is a motorway and the notice is not placed in or after a tunnel.
    bool BeforeMotorway() const;
  };
  // The language's rows at the end of the route and its "follow the road": kind 26 (the destination
  // reached; -1: no sentence of its own), kind 27 (it cannot be reached directly: one or two rows,
  // -1 for none, after which the notice ends or goes on to its own sentence), and the phrases of
  // kind 32, each said alone.
  struct EndOfRoute {
    int arrived;
    int unreachable[2];
    bool unreachableEnds;
    void (*followRoad)(WavPhraseList& list, int subCode);
  };
  // What a notice before a motorway says about it.
  struct MotorwaySide {
    bool keepOn;
    bool changeDirection;
    bool changeMotorway;
  };

  void SetSoundManager(SoundService* sound) { sound_ = sound; }
  SoundService* GetSoundManager() const { return sound_; }
  const WavPhraseRows& GetRows() const { return *rows_; }
  int GetRowCount() const { return rows_->GetCount(); }
  // The row's path, or null outside the table.
  const char* GetWav(int row) const { return rows_->GetWav(row); }

  // Nothing for no notice or the empty one (type 0, kind 33, sub-code 0); the language's event
  // rows for an event, its end of the route and "follow the road"; else the language's sentence.
  void Generate(const GuidanceNotice* notice, std::int8_t roadKind, std::int16_t type, std::int32_t distance) final;

 protected:
  // `rows` must outlive the prompter; `ownCopy` makes the prompter's own copy of them on the heap.
  RecordedVoicePrompter(const WavPhraseRows& rows, const EventPhrases& events, const EndOfRoute& end,
                        bool ownCopy = false);

  // Speaks from another table of the same numbering from now on; it must outlive the prompter.
  void SelectRows(const WavPhraseRows& rows) { rows_ = &rows; }

  // The sentence of a notice that is no event of the language.
  virtual void Announce(const Notice& notice) = 0;

  // A sentence made of steps, the way the Polish, Russian and Turkish tables are spoken. A sub-code
  // below 1 says nothing. Before a motorway `motorway` may compose the whole sentence; else a type 4 notice says `exit`
  // alone (null: what the motorway step left), and any other the distance and then the roundabout's words (types 2 and
  // 3) or the verb (null: none) and the direction; a kind without a direction leaves no main sentence. Where there is
  // room a follow-up comes last: its joining words, then for type 1 its direction (none: no follow-up), for types 2 and
  // 3 its roundabout's words; a type 4 follow-up is not said.
  struct SentenceSteps {
    bool (*motorway)(WavPhraseList& list, const Notice& notice, const MotorwaySide& side);
    void (*exit)(WavPhraseList& list, const Notice& notice);
    void (*distance)(WavPhraseList& list, const Notice& notice);
    void (*roundabout)(WavPhraseList& list, int kind);
    void (*verb)(WavPhraseList& list, int kind);
    // `followUp`: the direction of a follow-up, or of a main sentence that has one; `startIndex`
    // where the direction's sentence begins in the announcement.
    bool (*direction)(WavPhraseList& list, int kind, bool followUp, int startIndex);
    void (*joinFollowUp)(WavPhraseList& list, int type, int subCode);
  };
  void SayInSteps(const Notice& notice, const SentenceSteps& steps) const;

  // A sentence the way the Czech, Greek and Portuguese tables are spoken: a sub-code below 1 says
  // nothing; before a motorway `motorway` may compose the whole sentence; else a type 4 notice is
  // the distance and `exit` alone (null: an ordinary notice; without a distance nothing), types 2
  // and 3 are the roundabout's sentence, and any other the distance and the direction. A kind
  // without a direction leaves no main sentence (and with `silentWithoutDirection` nothing at
  // all). Where there is room a follow-up comes last.
  struct ComposedSteps {
    bool (*motorway)(WavPhraseList& list, int subCode, int kind, int type, bool keepOn, bool changeDirection,
                     bool changeMotorway);
    void (*exit)(WavPhraseList& list, int subCode, int kind);
    void (*distance)(WavPhraseList& list, int subCode);
    void (*roundabout)(WavPhraseList& list, int subCode, int kind);
    bool (*direction)(WavPhraseList& list, int subCode, int kind);
    bool silentWithoutDirection;
  };
  void SayComposed(const Notice& notice, const ComposedSteps& steps) const;

  void Play(int row, bool last) const;
  void Play(const WavPhraseList& list) const;
  // Appends the notice's follow-up (AddFollowUp) when it has one and the list leaves room for it,
  // then plays the list.
  void PlayWithFollowUp(WavPhraseList& list, const Notice& notice) const;
  // The phrases of the manoeuvre that follows at once; the language that has none says nothing.
  virtual void AddFollowUp(WavPhraseList& list, const Notice& main, const GuidanceNotice& followUp) const;
  static MotorwaySide SideOf(const GuidanceNotice& notice);

 private:
  bool PlayEvent(int type) const;
  // The end of the route and "follow the road"; true when the notice is said.
  bool SayEndOfRoute(const Notice& notice) const;
  static void AppendStepFollowUp(WavPhraseList& list, const GuidanceNotice& followUp, const SentenceSteps& steps);

  SoundService* sound_ = nullptr;
  OwnedPhraseRows owned_;
  const WavPhraseRows* rows_;
  const EventPhrases& events_;
  const EndOfRoute& end_;
};

// The rows of the events that every recordings-only language says with one row each: the route
// being calculated (type 8) and calculated (9), confirm the destination (10), an ambiguous address
// (11), a destination not directly reachable (12), traffic on the route (13), the route updated
// (15) and the speed limit (17).
struct OneRowEvents {
  int calculating;
  int calculated;
  int confirm;
  int ambiguous;
  int notDirectly;
  int disruptions;
  int routeUpdated;
  int speedLimit;
};

// The place of an event a language does not have: no notice type is this one.
inline constexpr EventPhrase kNoEvent{std::numeric_limits<int>::min(), -1};

// A language's events: those rows, the end of guidance (type 7) and no alternative route (14) as
// the language says them, and one more event where the language has one.
constexpr std::array<EventPhrase, 11> RecordedEvents(EventPhrase guidanceEnds, EventPhrase noAlternative,
                                                     const OneRowEvents& rows, EventPhrase extra = kNoEvent) {
  return {{guidanceEnds, noAlternative, {8, rows.calculating}, {9, rows.calculated}, {10, rows.confirm},
           {11, rows.ambiguous}, {12, rows.notDirectly}, {13, rows.disruptions}, {15, rows.routeUpdated},
           {17, rows.speedLimit}, extra}};
}

// The turn before a motorway exit as the Greek and Portuguese tables say it: the turn's two rows,
// then, unless the exit comes soon (sub-code 2), the joining row and the ordinal of exits 1 to 4
// (kinds 10 to 13, from `firstOrdinal` on) with the exit word, or straight on (kind 25).
struct TurnThenExitRows {
  int turn[2];
  int join;
  int firstOrdinal;
  int exit;
  int straightOn;
};
void AddTurnThenExit(WavPhraseList& list, int subCode, int kind, const TurnThenExitRows& rows);
