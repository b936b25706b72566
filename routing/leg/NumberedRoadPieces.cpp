#include "routing/leg/NumberedRoadPieces.h"

#include <cctype>
#include <cstring>
#include <string>

#include "routing/Route.h"

namespace {

// The longest run of segments taken for one piece: a link between carriageways, a bridge between
// junctions, split where other roads meet it.
constexpr int kMaxPieceSegments = 8;

// A road number as compared: without blanks, in capitals ("L 35" and "l35" are "L35").
std::string NumberKey(const std::string& text) {
  std::string key;
  for (char c : text) {
    if (c != ' ') key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return key;
}

// Whether a key reads as a road number: one to three letters, then a digit, then digits and
// letters ("L35", "B96", "E251", "A20A"). A name such as "RING" that the road around the piece
// also carries is no number: the piece keeps it.
bool IsRoadNumber(const std::string& key) {
  std::size_t letters = 0;
  while (letters < key.size() && std::isalpha(static_cast<unsigned char>(key[letters])) != 0) ++letters;
  if (letters == 0 || letters > 3 || letters == key.size() ||
      std::isdigit(static_cast<unsigned char>(key[letters])) == 0) {
    return false;
  }
  for (std::size_t i = letters; i < key.size(); ++i) {
    if (std::isalnum(static_cast<unsigned char>(key[i])) == 0) return false;
  }
  return true;
}

const RouteSegment* Named(const Route& route, int i) {
  const RouteSegment* s = route.GetSegmentAt(i);
  return s != nullptr && s->flags.IsFlag8000() ? s : nullptr;
}

// The first sign of a named segment; empty when it has none.
std::string SignOf(const RouteSegment& s) {
  const char* sign = s.nameData.GetFirstSign();
  return sign != nullptr ? sign : "";
}

bool CarriesNumber(const RouteSegment& s, const std::string& key) {
  for (const GuidanceNameItem& name : s.nameData.GetNames()) {
    if (!name.text.empty() && NumberKey(name.text) == key) return true;
  }
  return false;
}

bool JoinRunAt(Route& route, int index) {
  const RouteSegment* middle = Named(route, index);
  if (middle == nullptr) return false;
  const std::string sign = SignOf(*middle);
  // A piece's sign is the number alone, never a number joined to a name.
  if (sign.empty() || std::strchr(sign.c_str(), '\\') != nullptr) return false;
  int first = index;
  int last = index;
  auto sameSign = [&](int i) {
    const RouteSegment* s = Named(route, i);
    return s != nullptr && SignOf(*s) == sign;
  };
  while (last - first + 1 <= kMaxPieceSegments && sameSign(first - 1)) --first;
  while (last - first + 1 <= kMaxPieceSegments && sameSign(last + 1)) ++last;
  if (last - first + 1 > kMaxPieceSegments) return false;
  const RouteSegment* before = Named(route, first - 1);
  const RouteSegment* after = Named(route, last + 1);
  if (before == nullptr || after == nullptr) return false;
  const std::string road = SignOf(*before);
  if (road.empty() || road != SignOf(*after)) return false;
  const std::string key = NumberKey(sign);
  if (!IsRoadNumber(key) || !CarriesNumber(*before, key) || !CarriesNumber(*after, key)) return false;
  for (int i = first; i <= last; ++i) {
    SegmentNameData& names = route.GetSegmentAt(i)->nameData;
    names.signs = before->nameData.GetSigns();
    names.names = before->nameData.GetNames();
  }
  return true;
}

}  // namespace

bool JoinNumberedRoadPieces(Route& route, int index) {
  bool joined = false;
  for (int i = index - 1; i <= index + 1; ++i) joined = JoinRunAt(route, i) || joined;
  return joined;
}
