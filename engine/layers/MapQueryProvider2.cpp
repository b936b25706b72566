/*
 * Finds, loads and decodes the overview blocks for one rectangle and level. QueryType32 starts the
 * cursor search, whose keys go to the block loader either at once or through OnSearchDone, and a
 * later query with the same rectangle and level collects the result. Decoding runs under the
 * layer's lock and appends lines, areas and symbols to the output, after which the blocks are
 * released. The decoders check record lengths against the group's end and leave a group at the
 * first record that does not fit.
 */
#include "engine/layers/MapQueryProvider2.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/LayerQueryOutput.h"
#include "engine/LockFactory.h"
#include "engine/NameCodec.h"
#include "engine/ScopedLock.h"
#include "engine/layers/FeatureRunBuilder.h"
#include "engine/layers/FlaggedPoint.h"
#include "engine/layers/OverviewBlock.h"
#include "engine/map/BlockCache.h"
#include "engine/map/LabelPool.h"
#include "engine/map/MapBytes.h"
#include "engine/map/MapFileEntry.h"

namespace {

// Differs from kLoadDone, which is how OnDataReady tells the search from the block load.
constexpr std::uintptr_t kCursorDone = 1;

// Drawn kind of an overview line by its line code.
std::uint8_t LineKind(std::uint8_t code) {
  // The kind comes from the bits above the lowest three: code 93 shifts to 11 and gives kind 10.
  // Only for a shifted value of 0 does bit 0 choose between two kinds.
  if (code > 111) return 6;
  switch (code >> 3) {
    case 0: return (code & 1) != 0 ? 12 : 0;
    case 10: return 11;
    case 11: return 10;
    case 12: return 13;
    case 13: return 14;
    default: return static_cast<std::uint8_t>(code >> 3);  // 1-9 keep their value
  }
}

// Drawn style of an area by its style code; -1 for codes that are not drawn.
int AreaStyle(std::uint16_t code) {
  // Codes 3 to 6 share one style.
  static constexpr int kStyles[12] = {15, 17, 16, 11, 11, 11, 11, 19, 21, 18, 22, 20};
  return code < 12 ? kStyles[code] : -1;
}

// A NUL-terminated text that starts at `at` and ends before `end`; empty view when it does not.
bool TextAt(const std::uint8_t* data, std::uint32_t at, std::uint32_t end, std::string_view& out) {
  // Searching only up to the end keeps an unterminated text from running into the data behind it.
  // The output is written only on success.
  if (at >= end) return false;
  const void* nul = std::memchr(data + at, 0, end - at);
  if (nul == nullptr) return false;
  out = std::string_view(reinterpret_cast<const char*>(data + at),
                         static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - (data + at)));
  return true;
}

}  // namespace

MapQueryProvider2::MapQueryProvider2(std::uint8_t flag) : IndexedBlockLayer({&cursor_}), flag_(flag) {}

MapQueryProvider2::~MapQueryProvider2() {
  // Done here and not in the base destructor, because Deactivate calls CancelLocked and FreeWork,
  // which no longer reach this class once its own part is destroyed.
  if (state != kStateOff) Deactivate();
}

void MapQueryProvider2::Activate() {
  if (state != kStateOff && state != kStateOffCompleted) return;
  if (lockFactory_ != nullptr) {
    // Created afresh on each activation, since Deactivate destroys them.
    lock_.reset(lockFactory_->CreateLock());
    loaderLock_.reset(lockFactory_->CreateLock());
    cursorLock_.reset(lockFactory_->CreateLock());
  }
  table_ = MapLevelTable::FromFiles(files_);
  rect_ = IntRect();
  level_ = -1;
  step_ = kStepStart;
  MapQueryProvider::Activate();
}

void MapQueryProvider2::Deactivate() {
  IndexedBlockLayer::Deactivate();
  // Goes last: the base has by then waited for the cursor's calls and detached this lock from it.
  cursorLock_.reset();
}

void MapQueryProvider2::CancelLocked() {
  // WithdrawWork ends in the idle state, so running it on a switched-off layer would make the
  // layer look active again.
  if (state == kStateOff || state == kStateOffCompleted || state == kStateIdle) return;
  WithdrawWork();
}

void MapQueryProvider2::GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale,
                                  std::uint16_t& maxScale, LevelList& levels) {
  minScale = 0;
  maxScale = 0;
  levels.clear();
  if ((passType != 1 && passType != 4) || state == kStateOff || !table_.IsPresent()) return;
  const int level = LevelForScale(view.scale);
  if (level < 0) return;
  // One level code stands for whichever overview level applies; the query works the level out
  // again from the scale.
  levels.push_back(static_cast<std::uint8_t>(kLevelCode));
  table_.LevelScaleRange(level, minScale, maxScale);
}

int MapQueryProvider2::QueryType32(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                                   LayerQueryOutput* output) {
  ScopedLock hold(lock_.get());
  if (state == kStateOff || state == kStateOffCompleted) return kQueryOff;
  if (cache_ == nullptr || files_ == nullptr || !files_->IsUsable() || level != kLevelCode || output == nullptr) {
    return kQueryFinished;
  }
  const int overviewLevel = LevelForScale(view.scale);
  if (overviewLevel < 0) return kQueryFinished;
  // Work for another rectangle or level is dropped, which leaves the layer idle so that the next
  // step starts afresh. A repeated query with the same values keeps its work and picks up the
  // result.
  if (state != kStateIdle && (rect != rect_ || overviewLevel != level_)) CancelLocked();
  if (state == kStateIdle) {
    scale_ = view.scale;
    level_ = overviewLevel;
    BeginWork(rect, cursorLock_.get());
  }
  if (state == kStateLoading && step_ == kStepStart) {
    // Nonzero means that the search goes on and reports through OnSearchDone. Otherwise the keys
    // are complete, and if their blocks need no waiting either, this same call goes on to deliver.
    if (cursor_.Start(static_cast<std::uint32_t>(level_), rect_, &keys_, kCursorDone, Listener()) != 0) {
      step_ = kStepSearching;
    } else {
      LoadFound(keys_);
    }
  }
  if (state != kStateReady) return state;

  for (const BlockLoadEntry& e : entries_) {
    if (e.data == nullptr) continue;
    const OverviewBlock block(e.data, cache_->GetDataSize(e.data));
    if (block.IsValid()) DecodeBlock(block, rect_, *output);
  }
  // Only after decoding, because the decoders read directly from the loaded block data.
  EndDelivery();
  return kQueryFinished;
}

bool MapQueryProvider2::OnSearchDone(std::uintptr_t what) {
  // The step is tested before LoadFound runs, so a report that comes outside the search step
  // cannot start a second load.
  return what == kCursorDone && step_ == kStepSearching && LoadFound(keys_);
}

// A full list ends this block only; the caller still tries the remaining ones.
void MapQueryProvider2::DecodeBlock(const OverviewBlock& block, const IntRect& view, LayerQueryOutput& output) {
  if (!DecodeLines(block, view, output)) return;
  if (!DecodeAreas(block, view, output)) return;
  if (output.symbols) DecodeSymbols(block, view, output);
}

bool MapQueryProvider2::DecodeLines(const OverviewBlock& block, const IntRect& view, LayerQueryOutput& output) {
  const std::uint8_t* data = block.Data();
  // Tolerance 0 means that no point is skipped as too close.
  FeatureRunBuilder builder(output.points, output.features, view, 0);
  OverviewBlock::Group group;
  for (std::uint32_t g = 0; block.LineGroup(g, group); ++g) {
    const std::uint8_t code = static_cast<std::uint8_t>(group.code);
    MapFeature prototype;
    prototype.kind = LineKind(code);
    // Bits 1 and 2 of the code: 93 gives 2.
    prototype.lineAttribute = static_cast<std::uint8_t>((code >> 1) & 3);
    std::uint32_t at = group.start;
    while (at + 6 <= group.end) {
      const std::uint16_t w = ReadU16Le(data + at);
      // Bit 0 says that a name follows, the rest counts the coordinate steps. With 7 at offset 100
      // there are 3 steps, so the points end at 112; the name byte sits there, and a two-letter
      // text from 113 with its terminator puts the next record at 116.
      const std::uint32_t n = w >> 1;
      const std::uint32_t pointsEnd = at + 6 + 2 * n;
      if (pointsEnd > group.end) break;
      std::uint32_t next = pointsEnd;
      std::uint8_t nameByte = 0;
      std::string_view name;
      if ((w & 1) != 0) {
        if (pointsEnd >= group.end || !TextAt(data, pointsEnd + 1, group.end, name)) break;
        nameByte = data[pointsEnd];
        next = pointsEnd + 1 + static_cast<std::uint32_t>(name.size()) + 1;
      }
      // If a list fills up midway, the line is taken back whole while earlier lines stay.
      const std::uint32_t savedPoints = output.points.GetCount();
      const std::uint32_t savedFeatures = output.features.GetCount();
      std::int32_t sx = ReadU16Le(data + at + 2), sy = ReadU16Le(data + at + 4);
      builder.Start(MapPoint(block.X(sx), block.Y(sy)));
      int label = -2;  // not made yet
      for (std::uint32_t i = 0; i < n; ++i) {
        // Steps are signed bytes that add up in block units; conversion to map units comes
        // afterwards, from the running sum.
        sx += static_cast<std::int8_t>(data[at + 6 + 2 * i]);
        sy += static_cast<std::int8_t>(data[at + 7 + 2 * i]);
        const MapPoint p(block.X(sx), block.Y(sy));
        MapFeature* opened = nullptr;
        if (builder.Next(p, prototype, &opened) == FeatureRunBuilder::Step::kFull) {
          output.points.RollBack(savedPoints);
          output.features.RollBack(savedFeatures);
          return false;
        }
        // Only a newly opened run needs a label. The low three bits of the name byte are zero when
        // the line is to have none.
        if (opened == nullptr || (nameByte & 7) == 0 || output.labels == nullptr) continue;
        // Made when the first run opens, so a line outside the view adds nothing to the pool;
        // later runs of the same line reuse it.
        if (label == -2) {
          PascalName record;
          label = record.AssignWithCodes(block.NameCategory(nameByte >> 3), nameByte & 7, name)
                      ? output.labels->numberLabels.FindOrAdd(record.Data())
                      : -1;
        }
        opened->SetKind32(label);
      }
      at = next;
    }
  }
  return true;
}

bool MapQueryProvider2::DecodeAreas(const OverviewBlock& block, const IntRect& view, LayerQueryOutput& output) {
  const std::uint8_t* data = block.Data();
  OverviewBlock::Group group;
  for (std::uint32_t g = 0; block.AreaGroup(g, group); ++g) {
    const int style = AreaStyle(group.code);
    // An undrawn style skips the whole group.
    if (style < 0) continue;
    std::uint32_t at = group.start;
    while (at + 6 <= group.end) {
      const std::uint32_t n = ReadU16Le(data + at) >> 1;
      const std::uint32_t next = at + 6 + 2 * n;
      if (next > group.end) break;
      const std::uint32_t savedAreas = output.areas.GetCount();
      const std::uint32_t savedPoints = output.areaPoints.GetCount();
      auto rollBack = [&] {
        output.areas.RollBack(savedAreas);
        output.areaPoints.RollBack(savedPoints);
      };
      MapAreaItem* area = output.areas.Next();
      if (area == nullptr) return false;
      std::int32_t sx = ReadU16Le(data + at + 2), sy = ReadU16Le(data + at + 4);
      // Starts inside out, so the first stored point sets all four sides.
      IntRect bounds(INT_MAX, INT_MIN, INT_MIN, INT_MAX);
      auto store = [&](std::int32_t x, std::int32_t y, bool edgeX, bool edgeY) {
        // The same limit as for line points, as an area also keeps its first point as a 16-bit
        // index.
        if (output.areaPoints.GetCount() > FeatureRunBuilder::kMaxPointIndex) return false;
        FlaggedPoint* slot = output.areaPoints.Next();
        if (slot == nullptr) return false;
        *slot = FlaggedPoint::Make(x, y, edgeX, edgeY);
        bounds.left = std::min(bounds.left, x);
        bounds.right = std::max(bounds.right, x);
        bounds.bottom = std::min(bounds.bottom, y);
        bounds.top = std::max(bounds.top, y);
        return true;
      };
      if (!store(block.X(sx), block.Y(sy), false, false)) {
        rollBack();
        return false;
      }
      bool previousEdgeY = false;
      for (std::uint32_t i = 0; i < n; ++i) {
        const std::int8_t dx = static_cast<std::int8_t>(data[at + 6 + 2 * i]);
        const std::int8_t dy = static_cast<std::int8_t>(data[at + 7 + 2 * i]);
        // Each byte holds a step in its upper seven bits and a flag in bit 0. The shift keeps the
        // sign: 7 is step 3 with the flag, -7 is step -4 with the flag.
        sx += dx >> 1;
        sy += dy >> 1;
        const bool edgeX = (dx & 1) != 0, edgeY = (dy & 1) != 0;
        // Of consecutive points with the y flag only the first is stored. The step of a dropped
        // point has already been added, so later points keep their true position.
        const bool dropped = edgeY && previousEdgeY;
        previousEdgeY = edgeY;
        if (dropped) continue;
        if (!store(block.X(sx), block.Y(sy), edgeX, edgeY)) {
          rollBack();
          return false;
        }
      }
      const std::uint32_t count = output.areaPoints.GetCount() - savedPoints;
      // Fewer than three points enclose nothing. The bounds are known only once the ring is
      // decoded, so an area outside the view is taken back here and decoding goes on.
      if (count < 3 || !bounds.Intersects(view)) {
        rollBack();
      } else {
        area->unused = 0;
        area->firstPoint = static_cast<std::int16_t>(savedPoints);
        area->pointCount = static_cast<std::int16_t>(count);
        area->style = static_cast<std::uint8_t>(style);
      }
      at = next;
    }
  }
  return true;
}

void MapQueryProvider2::DecodeSymbols(const OverviewBlock& block, const IntRect& view, LayerQueryOutput& output) {
  const std::uint8_t* data = block.Data();
  // Runs from the highest type down, so when the item list fills up it is the lower types that are
  // missing.
  for (int type = OverviewBlock::kLastSymbolType; type >= OverviewBlock::kFirstSymbolType; --type) {
    OverviewBlock::Group group;
    bool found = false;
    // The found test comes first: fetching another group after the match would overwrite it.
    for (std::uint32_t g = 0; !found && block.SymbolGroup(g, group); ++g) found = group.code == type;
    if (!found) continue;
    std::uint32_t at = group.start;
    while (at < group.end) {
      // The low seven bits give the record's full length, this byte included. Five bytes are the
      // least, one for the head and two for each coordinate; the test also stops a length of 0
      // from looping forever.
      const std::uint32_t length = data[at] & 0x7F;
      if (length < 5 || at + length > group.end) break;
      const std::int32_t x = block.X(ReadU16Le(data + at + 1));
      const std::int32_t y = block.Y(ReadU16Le(data + at + 3));
      if (view.ContainsPoint(x, y)) {
        MapItem* item = output.areaItems.Next();
        if (item == nullptr) return;
        *item = MapItem();
        item->key = MapItem::kOverviewSymbolKeyBase + static_cast<std::uint32_t>(type - OverviewBlock::kFirstSymbolType);
        item->x = x;
        item->y = y;
        if (length > 5 && output.labels != nullptr) {
          // The label runs to its terminator, or to the record's end when it has none.
          const std::uint8_t* text = data + at + 5;
          const void* nul = std::memchr(text, 0, length - 5);
          std::size_t size = nul != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - text)
                                            : length - 5;
          char buffer[128];
          // A record has at most 127 bytes, which leaves 122 for the text, so the buffer holds it
          // with its terminator. The copy is needed because the case change works in place and
          // must not touch the block data.
          size = std::min(size, sizeof buffer - 1);
          std::memcpy(buffer, text, size);
          buffer[size] = 0;
          TitleCaseName(buffer);
          PascalString record;
          if (record.AssignSymbol(static_cast<std::uint8_t>(data[at] >> 7), buffer)) {
            item->label = static_cast<std::int16_t>(output.labels->symbolLabels.Add(record.Data()));
          }
        }
      }
      // Reached for symbols outside the view as well, since only the length leads to the next
      // record.
      at += length;
    }
  }
}
