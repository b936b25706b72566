// The phrase list of the recordings-only prompters: bounded appending that keeps the end entry,
// parts appended whole or not at all, rows without a recording passed over, and the last flag on
// the last phrase actually handed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PrompterFixtures.h"
#include "voice/prompters/WavPhraseList.h"
#include "voice/prompters/WavPhraseRows.h"

namespace {

// Checks how a bounded phrase list fills up and which of its rows reach the sound service. Rows 0
// and 1 name recordings, row 2 holds only the folder, and larger numbers lie outside the table.
// That gives Play both kinds of row it has to pass over. The log then shows which phrase carried
// the last flag.
constexpr WavPhraseRow kRows[] = {{"Audio\\a.wav", ""}, {"Audio\\b.wav", ""}, {"Audio\\", ""}};
constexpr WavPhraseRows kTable(kRows);

TEST(WavPhraseListTest, AppendingStopsBeforeTheEndEntry) {
  WavPhraseList list;
  for (int i = 0; i < WavPhraseList::kSize; ++i) EXPECT_EQ(list[i], WavPhraseList::kEnd);
  for (int i = 0; i < WavPhraseList::kCapacity; ++i) EXPECT_TRUE(list.Add(i % 2));
  EXPECT_FALSE(list.Add(0));
  EXPECT_EQ(list.GetCount(), WavPhraseList::kCapacity);
  // The final slot lies beyond the capacity, so a full list still ends in kEnd.
  EXPECT_EQ(list[WavPhraseList::kSize - 1], WavPhraseList::kEnd);

  WavPhraseList part;
  part.Add({0, 1, 0});
  WavPhraseList twelve;
  for (int i = 0; i < 12; ++i) twelve.Add(1);
  // 12 + 3 = 15 fits; three more do not, and the count must stay at 15 rather than take part of
  // them.
  EXPECT_TRUE(twelve.Append(part));
  EXPECT_EQ(twelve.GetCount(), 15);
  EXPECT_FALSE(twelve.Append(part)) << "a part that does not fit is dropped whole";
  EXPECT_FALSE(twelve.Add({0, 0}));
  EXPECT_EQ(twelve.GetCount(), 15);
  EXPECT_EQ(twelve[15], WavPhraseList::kEnd);
  twelve.Clear();
  EXPECT_TRUE(twelve.IsEmpty());
  EXPECT_EQ(twelve[0], WavPhraseList::kEnd);
}

TEST(WavPhraseListTest, TheLastFlagGoesToTheLastPhraseHandedOver) {
  // In {1, 0, 7} row 7 comes last but cannot be played, so the flag must move back to row 0.
  const struct {
    const char* name;
    std::vector<int> rows;
    std::vector<std::string> played;
  } cases[] = {
      {"plain", {0, 1}, {"wav Audio\\a.wav", "wav Audio\\b.wav (last)"}},
      {"a row outside the table at the end", {1, 0, 7}, {"wav Audio\\b.wav", "wav Audio\\a.wav (last)"}},
      {"rows outside the table between", {9, 0, 3, 1}, {"wav Audio\\a.wav", "wav Audio\\b.wav (last)"}},
      {"a row that names no recording is passed over", {0, 2}, {"wav Audio\\a.wav (last)"}},
      {"and so is one between", {1, 2, 0}, {"wav Audio\\b.wav", "wav Audio\\a.wav (last)"}},
      {"only rows outside the table", {5, 6}, {}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prompttest::LoggingSoundService sound;
    WavPhraseList list;
    for (int row : c.rows) list.Add(row);
    list.Play(&sound, kTable);
    EXPECT_EQ(sound.log, c.played);
    for (std::int32_t validity : sound.validities) EXPECT_EQ(validity, WavPhraseList::kValidityMs);
  }
  WavPhraseList list;
  list.Add(0);
  list.Play(nullptr, kTable);  // no sound manager: nothing to do
  prompttest::LoggingSoundService sound;
  PlayWavRow(&sound, kTable, 1, false);
  PlayWavRow(&sound, kTable, 3, true);
  // The flag does not make an unplayable row count: rows 3 and 2 leave no entry, so only row 1 is
  // logged.
  PlayWavRow(&sound, kTable, 2, true);  // names no recording
  EXPECT_EQ(sound.log, std::vector<std::string>{"wav Audio\\b.wav"});
}

}  // namespace
