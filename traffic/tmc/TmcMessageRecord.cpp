/*
 * Puts TMC records back to a blank state and prints them as one line of text. The print operator
 * also serves online records, since the key it shows comes from a virtual call.
 */
#include "traffic/tmc/TmcMessageRecord.h"

#include <cstring>
#include <ostream>

#include "traffic/model/TrafficMessage.h"

std::ostream& operator<<(std::ostream& os, const TmcEventEntry& e) {
  return os << "{ec " << e.ec << ", eq " << e.eq << '}';
}

TmcMessageRecord::TmcMessageRecord() = default;

// Defined here because the unique_ptr members need the complete TrafficMessage to delete it, and
// the header only declares that class.
TmcMessageRecord::~TmcMessageRecord() = default;

void TmcMessageRecord::Reset() {
  ltc = 0;
  ltn = 0;
  le = 0;
  ld = kNoDirection;
  loc = 0;
  urgency = 'N';
  bothDirections = 0;
  durationCode = 0;
  withdrawn = 0;
  std::memset(name, 0, sizeof name);
  ext = DateTime(1970, 1, 1, 0, 0, 0);
  crt = DateTime(1970, 1, 1, 0, 0, 0);
  (void)secondMessage.release();
  (void)message.release();
  events.RemoveAll();
  serviceLevel = 1;
}

void OnlineMessageRecord::Reset() {
  // The base call is needed because this override replaces it for callers holding a base pointer.
  TmcMessageRecord::Reset();
  mId = 0;
  v = 0;
  std::memset(ltv, 0, sizeof ltv);
}

std::ostream& operator<<(std::ostream& os, const TmcMessageRecord& r) {
  os << "{key " << r.GetKey() << ", table " << int{r.ltc} << '/' << int{r.ltn} << ", loc " << r.loc << ", le "
     << int{r.le} << ", ld " << int{r.ld} << (r.withdrawn ? ", withdrawn" : "") << ", events [";
  for (int i = 0; i < r.events.GetSize(); ++i) os << (i ? " " : "") << r.events[i];
  return os << "]}";
}
