/*
 * Routes each guidance notice to the recordings that say it. Generate tries the event table, then
 * the end-of-route phrases, and only then the language's Announce, which may call SayInSteps or
 * SayComposed to run the language's step functions in a fixed order. Those steps fill a phrase
 * list that is played at the end against the current rows table. The tables come from the language
 * and are held by address, so they must live as long as the prompter.
 */
#include "voice/prompters/RecordedVoicePrompter.h"

#include "guidance/GuidanceNotice.h"
#include "voice/prompters/WavPhraseList.h"

bool RecordedVoicePrompter::Notice::BeforeMotorway() const { return roadKind == 0 && !IsTunnelCode(subCode); }

RecordedVoicePrompter::RecordedVoicePrompter(const WavPhraseRows& rows, const EventPhrases& events,
                                             const EndOfRoute& end, bool ownCopy)
    : rows_(&rows), events_(events), end_(end) {
  // The copy replaces the caller's table, so lookups then go to owned_; events and end are still
  // only referenced.
  if (ownCopy) {
    owned_.Build(rows);
    rows_ = &owned_.Rows();
  }
}

// Ignores its last two arguments and reads the type from the notice itself, narrowed to signed
// values so that table entries such as -1 compare as expected.
void RecordedVoicePrompter::Generate(const GuidanceNotice* notice, std::int8_t roadKind, std::int16_t,
                                     std::int32_t) {
  if (notice == nullptr) return;
  const Notice parts{*notice, static_cast<std::int8_t>(notice->GetKind()), notice->GetSubCode(),
                     static_cast<std::int16_t>(notice->GetType()), roadKind};
  if (parts.type == 0 && parts.kind == 33 && parts.subCode == 0) return;
  // The order matters: a type 12 notice of kind 27 is said by its event row alone when the
  // language lists type 12, and never reaches the end-of-route phrases.
  if (PlayEvent(parts.type) || SayEndOfRoute(parts)) return;
  Announce(parts);
}

bool RecordedVoicePrompter::PlayEvent(int type) const {
  const EventPhrase* event = events_.Find(type);
  if (event == nullptr) return false;
  // A negative second row marks an event of one recording.
  if (event->second < 0) {
    Play(event->first, true);
  } else if (event->eachLast) {
    Play(event->first, true);
    Play(event->second, true);
  } else {
    WavPhraseList list;
    list.Add({event->first, event->second});
    Play(list);
  }
  return true;
}

// A true result stops Generate. Kind 27 may play its rows and still return false, in which case
// Announce speaks after them. A kind 26 without a row falls through to the kind 32 test and
// returns false.
bool RecordedVoicePrompter::SayEndOfRoute(const Notice& notice) const {
  if (notice.kind == 26 && end_.arrived >= 0) {
    Play(end_.arrived, true);
    return true;
  }
  if (notice.kind == 27 && end_.unreachable[0] >= 0) {
    if (end_.unreachable[1] < 0) {
      Play(end_.unreachable[0], true);
    } else {
      // Only the second row is flagged as last, since the two form one announcement.
      Play(end_.unreachable[0], false);
      Play(end_.unreachable[1], true);
    }
    return end_.unreachableEnds;
  }
  if (notice.kind != 32) return false;
  WavPhraseList list;
  end_.followRoad(list, notice.subCode);
  Play(list);
  return true;
}

void RecordedVoicePrompter::SayInSteps(const Notice& notice, const SentenceSteps& steps) const {
  if (notice.subCode < 1) return;
  WavPhraseList list;
  const GuidanceNotice* followUp = notice.notice.GetLinkedNotice();
  const bool complete = notice.BeforeMotorway() && steps.motorway(list, notice, SideOf(notice.notice));
  // This path returns before the follow-up is considered, so a type 4 notice gets one only when
  // the motorway step completed its sentence.
  if (!complete && notice.type == 4) {
    if (steps.exit != nullptr) {
      list.Clear();
      steps.exit(list, notice);
    }
    Play(list);
    return;
  }
  if (!complete) {
    // The motorway step may have added phrases before giving up; they must not precede the
    // distance.
    list.Clear();
    steps.distance(list, notice);
    if (notice.type == 2 || notice.type == 3) {
      steps.roundabout(list, notice.kind);
    } else {
      if (steps.verb != nullptr) steps.verb(list, notice.kind);
      // Clearing drops the distance and verb as well, because a timing without a manoeuvre would
      // mean nothing. The follow-up is still tried.
      if (!steps.direction(list, notice.kind, followUp != nullptr, 0)) list.Clear();
    }
  }
  if (followUp != nullptr && list.GetCount() <= kMostBeforeFollowUp) AppendStepFollowUp(list, *followUp, steps);
  Play(list);
}

// Unlike SayInSteps, this does not clear the list after the motorway step fails, so a step that
// returns false must leave it empty.
void RecordedVoicePrompter::SayComposed(const Notice& notice, const ComposedSteps& steps) const {
  const int subCode = notice.subCode;
  const int kind = notice.kind;
  const int type = notice.type;
  if (subCode < 1) return;
  WavPhraseList list;
  bool composed = false;
  if (notice.BeforeMotorway()) {
    const MotorwaySide side = SideOf(notice.notice);
    composed = steps.motorway(list, subCode, kind, type, side.keepOn, side.changeDirection, side.changeMotorway);
  }
  if (!composed && type == 4 && steps.exit != nullptr) {
    steps.distance(list, subCode);
    // Without a timing the exit is not said, and neither is a follow-up.
    if (list.IsEmpty()) return;
    steps.exit(list, subCode, kind);
    Play(list);
    return;
  }
  if (!composed && (type == 2 || type == 3)) {
    // The roundabout step gets no distance beforehand and has to add its own.
    steps.roundabout(list, subCode, kind);
  } else if (!composed) {
    steps.distance(list, subCode);
    if (!steps.direction(list, subCode, kind)) {
      if (steps.silentWithoutDirection) return;
      list.Clear();
    }
  }
  PlayWithFollowUp(list, notice);
}

void RecordedVoicePrompter::AppendStepFollowUp(WavPhraseList& list, const GuidanceNotice& followUp,
                                               const SentenceSteps& steps) {
  const int type = static_cast<std::int16_t>(followUp.GetType());
  const int kind = static_cast<std::int8_t>(followUp.GetKind());
  if (type == 4) return;
  // The follow-up is built apart and appended whole: one that does not fit is dropped.
  WavPhraseList phrases;
  steps.joinFollowUp(phrases, type, followUp.GetSubCode());
  if (type == 1) {
    // Leaving here drops the joining words too. The list's count tells the step how many rows
    // precede the follow-up.
    if (!steps.direction(phrases, kind, true, list.GetCount())) return;
  } else if (type == 2 || type == 3) {
    steps.roundabout(phrases, kind);
  }
  list.Append(phrases);
}

// Reads rows_ at each call, so a table chosen with SelectRows applies from the next recording on.
void RecordedVoicePrompter::Play(int row, bool last) const { PlayWavRow(sound_, *rows_, row, last); }

void RecordedVoicePrompter::Play(const WavPhraseList& list) const { list.Play(sound_, *rows_); }

void RecordedVoicePrompter::PlayWithFollowUp(WavPhraseList& list, const Notice& notice) const {
  const GuidanceNotice* followUp = notice.notice.GetLinkedNotice();
  // Ten rows still admit a follow-up; with eleven the main sentence plays alone.
  if (followUp != nullptr && list.GetCount() <= kMostBeforeFollowUp) AddFollowUp(list, notice, *followUp);
  Play(list);
}

void RecordedVoicePrompter::AddFollowUp(WavPhraseList&, const Notice&, const GuidanceNotice&) const {}

RecordedVoicePrompter::MotorwaySide RecordedVoicePrompter::SideOf(const GuidanceNotice& notice) {
  // Start at zero so that a flag GetSideInfo leaves unwritten reads as false.
  std::uint8_t changeDirection = 0;
  std::uint8_t changeMotorway = 0;
  const bool keepOn = notice.GetSideInfo(&changeDirection, &changeMotorway) != 0;
  return {keepOn, changeDirection != 0, changeMotorway != 0};
}

void AddTurnThenExit(WavPhraseList& list, int subCode, int kind, const TurnThenExitRows& rows) {
  list.Add({rows.turn[0], rows.turn[1]});
  if (subCode == 2) return;
  list.Add(rows.join);
  if (kind >= 10 && kind <= 13) {
    // Kind 12 with a first ordinal of 41 gives row 43, the third exit.
    list.Add({rows.firstOrdinal + (kind - 10), rows.exit});
  } else if (kind == 25) {
    list.Add(rows.straightOn);
  }
}
