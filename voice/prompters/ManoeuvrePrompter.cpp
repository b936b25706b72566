/*
 * Turns one notice into a single list of row ids and plays it. Events, the destination, following
 * the road and leaving the map area are settled first, each with its own early return; only then
 * is a manoeuvre phrased. The language's overrides write the rows, all into the same local list,
 * which is cleared once beforehand.
 */
#include "voice/prompters/ManoeuvrePrompter.h"

#include "guidance/GuidanceNotice.h"
#include "voice/prompters/PhraseTable.h"
#include "voice/prompters/WavPhraseList.h"

void ManoeuvrePrompter::Generate(const GuidanceNotice* notice, std::int8_t roadKind, std::int16_t,
                                 std::int32_t distance) {
  const NoticeCodes codes = NoticeCodes::Of(notice);
  if (codes.SaysNothing()) return;
  const auto [kind, subCode, type] = codes;
  if (PlayEvent(*notice, Events())) return;
  const EndRows end = EndOfRoute();
  if (kind == 26) {
    PlayId(end.arrived);
    return;
  }
  int ids[PhraseTable::kListSize];
  ClearPhraseList(ids);
  if (kind == 27) {
    // Played at once, apart from the list, which stays empty for the manoeuvre that may follow.
    PlayIds(end.unreachable[0], end.unreachable[1]);
    if (end.unreachableEnds) return;
  } else if (kind == 32) {
    AddFollowRoad(ids, subCode, *notice, distance);
    PlayPhraseList(ids, PhraseTable::kListSize);
    return;
  }
  if (type == 6) {
    AddMapAreaPhrases(ids, subCode);
    PlayPhraseList(ids, PhraseTable::kListSize);
    return;
  }

  const bool tunnel = IsTunnelCode(subCode);
  const char* roadNumber = notice->GetText();
  if (roadNumber == nullptr) roadNumber = "";
  if (subCode < 1) return;
  // Stays true when the motorway step is skipped, so tunnels and other roads get the ordinary
  // phrasing.
  bool ordinary = true;
  if (roadKind == 0 && !tunnel) {
    std::uint8_t changeDirection = 0;
    std::uint8_t changeMotorway = 0;
    const std::uint8_t keepOn = notice->GetSideInfo(&changeDirection, &changeMotorway);
    ordinary = ComposeMotorwayPhrases(ids, subCode, kind, type, keepOn, changeDirection, changeMotorway, roadNumber,
                                      *notice);
  }
  if (ordinary && type == 4) {
    AddTurnThenExitPhrases(ids, subCode, kind);
    PlayPhraseList(ids, PhraseTable::kListSize);
    return;
  }
  if (ordinary && !AddManoeuvrePhrases(ids, subCode, kind, type, tunnel, roadNumber, *notice)) return;
  if (const GuidanceNotice* followUp = notice->GetLinkedNotice()) {
    constexpr int kLastFollowUpStart = 10;
    int at = 0;
    while (at <= kLastFollowUpStart && ids[at] != PhraseTable::kEnd) ++at;
    if (at <= kLastFollowUpStart) AddFollowUp(ids, at, NoticeCodes::Of(followUp));
  }
  PlayPhraseList(ids, PhraseTable::kListSize);
}
