// Searches the POIs of a place: lists the POI blocks meeting the place's rectangle, reads them one
// at a time, keeps the POIs of the destination's categories that belong to the place (by the
// block's city table, by their own city text, or as postcode points of the typed ZIP), scores
// them by name and appends those below 200 to the owner's candidates, with the keys of the blocks
// read to the owner's block key list. POIs standing for a map object are located through the
// object block index and scored with class 10.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/IntRect.h"
#include "engine/NavJob.h"
#include "engine/map/BlockRef.h"
#include "engine/map/PoiRecordReader.h"
#include "search/BlockListJob.h"
#include "search/BlockReadJob.h"
#include "search/ObjectBlockLookupJob.h"
#include "search/PlaceCandidate.h"
#include "search/SearchHit.h"

class DestinationRecord;

class PlacePoiSearchJob : public NavJob {
 public:
  static constexpr int kScoreLimit = 200;
  static constexpr std::uint16_t kPostcodeCategory = 36;
  // Record flag bit 4: the record's name needs no 50-point penalty. The map compiler leaves it
  // clear.
  static constexpr std::uint8_t kFlagNoNamePenalty = 0x10;

  PlacePoiSearchJob();
  ~PlacePoiSearchJob() override;

  NavJob* GetInterface() override { return this; }
  // Set before Start: the destination names its place by id (every name distance 0, no check of
  // the file), and the owner's edit-distance work table (the job fills one of its own without).
  void SetPlaceById(bool byId) { placeById_ = byId; }
  void SetWorkTable(std::uint16_t* cells) { workTable_ = cells; }

  // place: the place's key (record number, part number) and map file. The names, the
  // destinations and the owner's lists must live until the job is done.
  void Start(const IntRect& rect, BlockKeyArray* ownerBlocks, const std::vector<std::string>* placeNames,
             const SearchHit& place, const DestinationRecord* destination, const DestinationRecord* upperDest,
             MapDataServer* server, std::vector<PlaceCandidate>* ownerCandidates);
  void Step() override;
  void Restart() override;

  const std::vector<PlaceCandidate>& GetCandidates() const { return candidates_; }

 private:
  void StartRead(const BlockKey& key);
  void ScanBlock(const PoiBlock& block, std::uint32_t fileIndex);
  void ScoreObjectRecord(const PoiBlock& block, std::uint32_t fileIndex, std::uint32_t recordIndex);
  void Finish();
  bool Wanted(std::uint32_t category) const;
  int PlaceNameDistance();
  int NameScore(const PoiRecordReader& reader);
  unsigned Distance(const char* pattern, const char* text);
  PlaceCandidate NewCandidate(std::uint32_t blockNumber, std::uint32_t recordIndex, std::uint32_t fileIndex,
                              std::uint32_t category) const;

  BlockListJob blockList_;
  BlockReadJob blockRead_;
  BlockKeyArray blocks_;
  std::uint32_t listed_ = 0;
  std::uint32_t blockCursor_ = 0;
  std::uint32_t objectCursor_ = 0;
  std::uint32_t ownerStart_ = 0;
  std::vector<std::uint32_t> objectIds_;
  std::vector<std::uint32_t> objectFiles_;
  BlockKeyArray* ownerBlocks_ = nullptr;
  std::vector<PlaceCandidate>* ownerCandidates_ = nullptr;
  std::vector<PlaceCandidate> candidates_;
  const std::vector<std::string>* placeNames_ = nullptr;
  SearchHit place_;
  const DestinationRecord* destination_ = nullptr;
  const DestinationRecord* upperDest_ = nullptr;
  std::int32_t countryCode_ = -1;
  bool placeById_ = false;
  std::uint16_t* workTable_ = nullptr;
  std::vector<std::uint16_t> ownTable_;
  std::unique_ptr<ObjectBlockLookupJob> objectLookup_;
  BlockKey objectKey_;
  PoiRecordReader reader_;
};
