/*
 * Serialises the areas, lines and symbols gathered by the Add calls into one byte block. Build
 * first finds the extent over all points, because stored coordinates are relative to its minimum,
 * then collects the group codes, which fixes the size of the tables in front of the records.
 * Records are appended group by group, and a group's offset is filled in just before its records
 * are written. Most of the head comes last, when the section ends are known. The input lists are
 * only read, so Build can run again after further Add calls.
 */
#include "tools/mapwriter/OverviewBlockWriter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/map/MapBytes.h"
#include "tools/mapwriter/ByteAppend.h"

namespace {

constexpr std::size_t kHeadSize = 29;

// Stored steps of the points, and the deltas between them cut into pieces of at most `limit`.
bool Deltas(const std::vector<std::pair<std::int64_t, std::int64_t>>& stored, std::int64_t limit,
            std::vector<std::pair<int, int>>& out) {
  out.clear();
  for (std::size_t i = 1; i < stored.size(); ++i) {
    const std::int64_t dx = stored[i].first - stored[i - 1].first, dy = stored[i].second - stored[i - 1].second;
    // Rounds the longer axis over limit up, so that no piece exceeds limit on either axis. With
    // limit 63 a jump of (130, 10) gives (130 + 62) / 63 = 3 parts. A jump of (0, 0) still gives
    // one piece, which keeps points that round to the same place countable for the edge flags.
    const std::int64_t parts = std::max<std::int64_t>(1, (std::max(std::llabs(dx), std::llabs(dy)) + limit - 1) / limit);
    std::int64_t ax = 0, ay = 0;
    for (std::int64_t k = 1; k <= parts; ++k) {
      // Cuts are taken from the whole jump, so truncation does not add up and the last cut lands
      // exactly on (dx, dy): 130 in 3 parts cuts at 43, 86 and 130, giving pieces of 43, 43 and
      // 44.
      const std::int64_t nx = dx * k / parts, ny = dy * k / parts;
      out.emplace_back(static_cast<int>(nx - ax), static_cast<int>(ny - ay));
      ax = nx;
      ay = ny;
    }
  }
  // The piece count is stored shifted left by one in a u16, which leaves 15 bits for it.
  return out.size() <= 0x7FFF;
}

}  // namespace

// When this returns false, out may hold a partial block and bounds is unchanged.
bool OverviewBlockWriter::Build(std::vector<std::uint8_t>& out, IntRect& bounds) {
  out.clear();
  error_.clear();
  std::int64_t minX = LLONG_MAX, minY = LLONG_MAX, maxX = LLONG_MIN, maxY = LLONG_MIN;
  auto take = [&](const std::vector<MapPoint>& points) {
    for (const MapPoint& p : points) {
      minX = std::min<std::int64_t>(minX, p.x);
      maxX = std::max<std::int64_t>(maxX, p.x);
      minY = std::min<std::int64_t>(minY, p.y);
      maxY = std::max<std::int64_t>(maxY, p.y);
    }
  };
  for (const OverviewArea& a : areas_) take(a.points);
  for (const OverviewLine& l : lines_) take(l.points);
  for (const OverviewSymbol& y : symbols_) take({y.at});
  if (minX == LLONG_MAX) return Fail("an overview block without records");
  // The quotient is cut to at most 65534 here, so rounding up in stored can reach 65535 but not
  // overflow the u16 coordinates.
  if ((maxX - minX) / step_ >= 0xFFFF || (maxY - minY) / step_ >= 0xFFFF) return Fail("an overview block too large for its step");
  if (categories_.size() > 255) return Fail("a name category table beyond 255 bytes");
  // Rounds each point from the block's minimum, not from the previous point, so errors do not
  // build up along an outline. With step 4 and minimum 100, 110 becomes 2.5 and is stored as 3.
  auto stored = [&](const std::vector<MapPoint>& points) {
    std::vector<std::pair<std::int64_t, std::int64_t>> s;
    for (const MapPoint& p : points) {
      s.emplace_back(std::llround(double(p.x - minX) / step_), std::llround(double(p.y - minY) / step_));
    }
    return s;
  };

  // Groups keep the order in which their codes first appear.
  std::vector<std::uint8_t> areaCodes, lineCodes;
  for (const OverviewArea& a : areas_) {
    if (std::find(areaCodes.begin(), areaCodes.end(), a.style) == areaCodes.end()) areaCodes.push_back(a.style);
  }
  for (const OverviewLine& l : lines_) {
    if (std::find(lineCodes.begin(), lineCodes.end(), l.lineCode) == lineCodes.end()) lineCodes.push_back(l.lineCode);
  }
  if (areaCodes.size() > 255 || lineCodes.size() > 255) return Fail("more than 255 groups");
  std::vector<std::uint16_t> symbolTypes;
  for (const OverviewSymbol& y : symbols_) symbolTypes.push_back(y.type);
  // Symbol groups are sorted by type, unlike the area and line groups.
  std::sort(symbolTypes.begin(), symbolTypes.end());
  symbolTypes.erase(std::unique(symbolTypes.begin(), symbolTypes.end()), symbolTypes.end());
  // An area or line group entry takes 3 bytes, a code and a u16 offset; a symbol group entry takes
  // 4, a u16 type and a u16 offset. All are reserved now, so the records can simply be appended.
  const std::size_t groupsAt = kHeadSize + categories_.size();
  out.assign(groupsAt + 3 * (areaCodes.size() + lineCodes.size()) + 4 * symbolTypes.size(), 0);
  std::copy(categories_.begin(), categories_.end(), out.begin() + kHeadSize);
  std::vector<std::pair<int, int>> deltas;
  for (std::size_t g = 0; g < areaCodes.size(); ++g) {
    out[groupsAt + 3 * g] = areaCodes[g];
    // The clamp only keeps the cast in range: a block that has grown past 65535 bytes is refused
    // at the end.
    WriteU16Le(out.data() + groupsAt + 3 * g + 1, static_cast<std::uint16_t>(std::min<std::size_t>(out.size(), 0xFFFF)));
    for (std::size_t ai = 0; ai < areas_.size(); ++ai) {
      const OverviewArea& a = areas_[ai];
      const std::vector<std::uint8_t>& edges = edges_[ai];
      // An area with fewer than 3 points gets no record, though it has already counted for the
      // extent and the group list.
      if (a.style != areaCodes[g] || a.points.size() < 3) continue;
      const auto s = stored(a.points);
      // The limit is 63 because the delta is doubled to make room for the flag: -63 gives -126 and
      // 63 with its flag gives 127, both within a signed byte.
      if (!Deltas(s, 63, deltas)) return Fail("an area with too many points");
      PutU16(out, static_cast<std::uint32_t>(deltas.size() << 1));
      PutU16(out, static_cast<std::uint32_t>(s[0].first));
      PutU16(out, static_cast<std::uint32_t>(s[0].second));
      // The edge flags of a point go on the last piece of the jump that reaches it.
      std::vector<std::uint8_t> flags(deltas.size(), 0);
      std::size_t piece = 0;
      for (std::size_t i = 1; i < s.size(); ++i) {
        const std::int64_t dx = s[i].first - s[i - 1].first, dy = s[i].second - s[i - 1].second;
        // Must give the same number of pieces as Deltas does with limit 63, or the flags land on
        // the wrong delta. If the first jump has 3 pieces, edges[0] goes to flags[2].
        piece += static_cast<std::size_t>(std::max<std::int64_t>(1, (std::max(std::llabs(dx), std::llabs(dy)) + 62) / 63));
        if (i - 1 < edges.size() && piece > 0) flags[piece - 1] = edges[i - 1];
      }
      for (std::size_t k = 0; k < deltas.size(); ++k) {
        const auto [dx, dy] = deltas[k];
        // A delta of -5 with its flag set becomes -9, and an arithmetic shift right by one gives
        // -5 again.
        out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(dx * 2 + (flags[k] & 1))));
        out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(dy * 2 + ((flags[k] >> 1) & 1))));
      }
    }
  }
  const std::size_t areaEnd = out.size();
  const std::size_t lineGroupsAt = groupsAt + 3 * areaCodes.size();
  for (std::size_t g = 0; g < lineCodes.size(); ++g) {
    out[lineGroupsAt + 3 * g] = lineCodes[g];
    WriteU16Le(out.data() + lineGroupsAt + 3 * g + 1, static_cast<std::uint16_t>(std::min<std::size_t>(out.size(), 0xFFFF)));
    for (const OverviewLine& l : lines_) {
      if (l.lineCode != lineCodes[g] || l.points.size() < 2) continue;
      const auto s = stored(l.points);
      if (!Deltas(s, 127, deltas)) return Fail("a line with too many points");
      const bool named = !l.name.empty();
      // Bit 0 tells whether a name follows the deltas; in area records it stays 0.
      PutU16(out, static_cast<std::uint32_t>((deltas.size() << 1) | (named ? 1 : 0)));
      PutU16(out, static_cast<std::uint32_t>(s[0].first));
      PutU16(out, static_cast<std::uint32_t>(s[0].second));
      for (const auto& [dx, dy] : deltas) {
        out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(dx)));
        out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(dy)));
      }
      if (named) {
        // Kind in the low 3 bits, category index in the upper 5: kind 2 with index 3 gives 2 + 24
        // = 26.
        out.push_back(static_cast<std::uint8_t>((l.nameKind & 7) | ((l.categoryIndex & 0x1F) << 3)));
        out.insert(out.end(), l.name.begin(), l.name.end());
        out.push_back(0);
      }
    }
  }
  const std::size_t lineEnd = out.size();
  const std::size_t symbolGroupsAt = lineGroupsAt + 3 * lineCodes.size();
  for (std::size_t g = 0; g < symbolTypes.size(); ++g) {
    WriteU16Le(out.data() + symbolGroupsAt + 4 * g, symbolTypes[g]);
    WriteU16Le(out.data() + symbolGroupsAt + 4 * g + 2, static_cast<std::uint16_t>(std::min<std::size_t>(out.size(), 0xFFFF)));
    for (const OverviewSymbol& y : symbols_) {
      if (y.type != symbolTypes[g]) continue;
      const auto at = stored({y.at});
      // Counts the length byte itself, 4 coordinate bytes and, with a label, its text and closing
      // zero: "ABC" gives 9. Bit 7 carries labelFlag, hence the limit of 127.
      const std::size_t length = y.label.empty() ? 5 : 5 + y.label.size() + 1;
      if (length > 0x7F) return Fail("a symbol label beyond 121 characters");
      out.push_back(static_cast<std::uint8_t>(length | (y.labelFlag ? 0x80 : 0)));
      PutU16(out, static_cast<std::uint32_t>(at[0].first));
      PutU16(out, static_cast<std::uint32_t>(at[0].second));
      if (!y.label.empty()) {
        out.insert(out.end(), y.label.begin(), y.label.end());
        out.push_back(0);
      }
    }
  }
  const std::size_t symbolEnd = out.size();
  // One check covers the group offsets and section ends, since none is larger than the final size.
  if (out.size() > 0xFFFF) return Fail("an overview block beyond 65535 bytes");
  WriteI32Le(out.data(), static_cast<std::int32_t>(minX));
  WriteI32Le(out.data() + 4, static_cast<std::int32_t>(minY));
  WriteI32Le(out.data() + 8, static_cast<std::int32_t>(maxX));
  WriteI32Le(out.data() + 12, static_cast<std::int32_t>(maxY));
  WriteU16Le(out.data() + 16, step_);
  out[18] = static_cast<std::uint8_t>(areaCodes.size());
  out[19] = static_cast<std::uint8_t>(lineCodes.size());
  WriteU16Le(out.data() + 20, static_cast<std::uint16_t>(symbolTypes.size()));
  WriteU16Le(out.data() + 22, static_cast<std::uint16_t>(areaEnd));
  WriteU16Le(out.data() + 24, static_cast<std::uint16_t>(lineEnd));
  WriteU16Le(out.data() + 26, static_cast<std::uint16_t>(symbolEnd));
  out[28] = static_cast<std::uint8_t>(categories_.size());
  // The y values go in with the larger one first.
  bounds = IntRect(static_cast<int>(minX), static_cast<int>(maxY), static_cast<int>(maxX), static_cast<int>(minY));
  return true;
}
