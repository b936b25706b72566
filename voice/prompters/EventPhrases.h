// The notices that announce an event rather than a manoeuvre, as a language's table: for each
// event type the row or the two rows it plays as one announcement.
#pragma once

#include <cstddef>

// One row, or two (the first with the last flag clear, unless each ends an announcement).
struct EventPhrase {
  int type;
  int first;
  int second = -1;
  bool eachLast = false;
};

// A language's events; type 13 (traffic on the route) speaks the composed sentence, or plays the
// traffic row (none: -1) when there is no sentence or no speech. The prompters that speak only
// from recordings list type 13 among their rows.
struct EventPhrases {
  const EventPhrase* rows;
  std::size_t count;
  int trafficRow = -1;

  // The entry of the type; null when the type is no event of the language.
  const EventPhrase* Find(int type) const;
};
