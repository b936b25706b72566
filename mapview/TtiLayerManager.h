// The traffic event types of the file "tti\tti.te" beside the skin, by event code: the engine's
// catalogue of them, and what the traffic screens and the voice read. Loading registers the map
// icons the file names in the icon registry.
//
// The file is 8-bit XML: root "ttievents" (version: hexadecimal, kept, no effect) holding
// "ttievent" (id: the code) elements with "bitmap" (type "onroute" or not, position; text: a skin
// bitmap reference), "priority", "zoomlevel" (min, max), "audio", "description" and "keyword"
// (id, or text: a skin text number), "penalties" (globalTSSpeed) and "penalty" (layer 0 to 127;
// text: the value). Everything else is ignored; an event without an id is dropped, a second one
// with a known id replaces the first, a "ttievent" inside another is dropped with its content,
// and what was read before a malformed part stays.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/TtiEventCatalog.h"
#include "foundation/CriticalSection.h"
#include "foundation/HashMap.h"
#include "mapview/TtiEventType.h"

class IconRegistryImpl;
class SkinManager;
class StreamReader;

class TtiLayerManager : public TtiEventCatalog {
 public:
  static constexpr const char* kFileName = "tti\\tti.te";
  // The reader's ring buffer.
  static constexpr unsigned kBufferBytes = 1024;

  // The registry takes the icons; the skin manager makes the bitmaps (null: no icons).
  TtiLayerManager(IconRegistryImpl* registry, SkinManager* skins) : registry_(registry), skins_(skins) {
    map_.GrowWithContents(true);
  }
  TtiLayerManager(const TtiLayerManager&) = delete;
  TtiLayerManager& operator=(const TtiLayerManager&) = delete;
  ~TtiLayerManager() override { Clear(); }

  // Empties the map and reads the file into it; false when the file does not open (the map
  // stays empty). Icons of an earlier load stay registered.
  bool Load();
  // Reads a file's bytes into the map (without emptying it first); true when the XML failed.
  bool Parse(StreamReader* source);
  // Deletes every type. Pointers handed out before are no longer valid.
  void Clear();

  // The lock-taking look-ups; the types they give are read without the lock.
  const TtiEventType* FindEventType(std::int32_t code) override;
  // By position in the map's walk (buckets of (code >> 4) mod 17 in order, the newest code of a
  // bucket first; the table grows past 34 codes, and the walk is then that of the larger table);
  // null out of range. The engine asks every position in turn: the types are kept in walk order
  // beside the map (put in order at the first look-up after a change), so that the whole round
  // costs one walk, not one walk from the start per position. A walk of StartIteration and Next
  // stays where it was.
  const TtiEventType* GetEventTypeAt(std::int32_t index) override;
  std::int32_t GetCount() override { return map_.GetCount(); }
  // The walk, without the lock: StartIteration, then Next until it answers false, the type it
  // hands out with false being the last one.
  bool StartIteration() override { return map_.BeginIteration(); }
  bool Next(std::int32_t& code, const TtiEventTypeInfo*& type) override;

  // The most codes that one look-up compares, whatever codes the file chose (without the lock, as
  // GetCount).
  int GetWorstLookup() const { return map_.GetWorstLookup(); }

  void SetSkinManager(SkinManager* skins) { skins_ = skins; }
  IconRegistryImpl* GetIconRegistry() const { return registry_; }

  using TypeMap = HashMap<std::int32_t, TtiEventType*, IntKeyTraits>;

 private:
  class ContentHandler;

  IconRegistryImpl* registry_;
  SkinManager* skins_;
  TypeMap map_;
  CriticalSection lock_;
  // The types in walk order, valid while byPositionStale_ is false; the reading and Clear make it stale.
  std::vector<const TtiEventType*> byPosition_;
  bool byPositionStale_ = true;
};
