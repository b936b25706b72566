// What the tests of the prompters that speak only from recordings share: expectations written as
// row lists ("27 0 10 13 23 | 67": "|" ends an announcement) turned into what the sound manager
// must be handed, in the logging sound service's form.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/PrompterFixtures.h"
#include "voice/prompters/WavPhraseRows.h"

namespace prompttest {

// "wav <path>" per row that names a recording (rows holding the bare folder are passed over),
// " (last)" after the last of each announcement.
std::vector<std::string> ExpectedWavs(const WavPhraseRows& rows, const std::string& phrases);

// A recordings-only prompter with the logging sound service, checked against a table of notices
// and the rows each must play.
template <class Prompter, const WavPhraseRows& (*Rows)()>
class WavPrompterTest : public testing::Test {
 protected:
  void SetUp() override { prompter_.SetSoundManager(&sound_); }
  template <std::size_t N>
  void Check(const PromptCase (&cases)[N]) {
    for (const PromptCase& c : cases) {
      SCOPED_TRACE(c.name);
      sound_.log.clear();
      Announce(prompter_, c.notice, 500);
      EXPECT_EQ(sound_.log, ExpectedWavs(Rows(), c.phrases));
    }
  }

  LoggingSoundService sound_;
  Prompter prompter_;
};

}  // namespace prompttest
