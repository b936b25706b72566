/*
 * Gathers scored POI candidates for one place. Step lists the blocks of a rectangle and scans each
 * in turn; hidden records of the place add object ids to a queue, and the blocks of those objects
 * are then located and read one by one. Candidates name a block by its index in the owner's key
 * list, although the keys are first collected in blocks_ and appended by Finish. The owner must
 * therefore leave its list alone from Start until the job is done.
 */
#include "search/PlacePoiSearchJob.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/LetterFolding.h"
#include "routing/DestinationRecord.h"
#include "search/names/NameEditDistance.h"
#include "search/names/NameNormalizer.h"

namespace {

constexpr int kCityDistanceLimit = 130;
constexpr std::size_t kCityTextLimit = 50;

std::uint32_t CategoryId(std::uint16_t code) { return (3u << 24) | code; }

}  // namespace

PlacePoiSearchJob::PlacePoiSearchJob() = default;
PlacePoiSearchJob::~PlacePoiSearchJob() = default;

void PlacePoiSearchJob::Start(const IntRect& rect, BlockKeyArray* ownerBlocks, const std::vector<std::string>* placeNames,
                              const SearchHit& place, const DestinationRecord* destination,
                              const DestinationRecord* upperDest, MapDataServer* server,
                              std::vector<PlaceCandidate>* ownerCandidates) {
  Restart();
  NavJob::Start(server);
  ownerBlocks_ = ownerBlocks;
  ownerCandidates_ = ownerCandidates;
  placeNames_ = placeNames;
  place_ = place;
  destination_ = destination;
  upperDest_ = upperDest;
  countryCode_ = destination != nullptr ? destination->countryCode : -1;
  // With 12 keys already in the owner's list, the first block listed here will be number 12 there.
  ownerStart_ = ownerBlocks != nullptr ? static_cast<std::uint32_t>(ownerBlocks->size()) : 0;
  blocks_.clear();
  candidates_.clear();
  objectIds_.clear();
  objectFiles_.clear();
  listed_ = blockCursor_ = objectCursor_ = 0;
  // The job's own table is set up when no work table is present, and workTable_ keeps pointing at
  // it in later runs.
  if (workTable_ == nullptr) {
    ownTable_.assign(kNameDistanceSize * kNameDistanceSize, 0);
    FillNameDistanceBorders(ownTable_.data());
    workTable_ = ownTable_.data();
  }
  if (destination == nullptr || upperDest == nullptr) {
    SetDone();
    return;
  }
  blockList_.Start(rect, &blocks_, server);
}

void PlacePoiSearchJob::Restart() {
  if (!blockList_.IsDone()) blockList_.Restart();
  blockRead_.Restart();
  // The lookup is restarted before it is destroyed, so that a pending page is withdrawn first.
  if (objectLookup_) objectLookup_->Restart();
  objectLookup_.reset();
  SetStarted();
}

void PlacePoiSearchJob::StartRead(const BlockKey& key) { blockRead_.Start(key, GetBoundServer()); }

void PlacePoiSearchJob::Step() {
  if (IsStarted()) {
    blockList_.Step();
    if (!blockList_.IsDone()) return;
    // The count is fixed here because blocks_ grows again in state 4. The scan loop is bounded by
    // listed_ and so covers the listed blocks alone.
    listed_ = static_cast<std::uint32_t>(blocks_.size());
    if (listed_ == 0) {
      Finish();
      return;
    }
    blockCursor_ = objectCursor_ = 0;
    StartRead(blocks_[0]);
    SetStep2();
  }
  while (IsStep2()) {
    blockRead_.Step();
    if (!blockRead_.IsDone()) return;
    const PoiBlock block(blockRead_.GetData(), blockRead_.GetSize());
    // A block of another country is read but not scanned.
    if (block.IsValid() && block.CountryCode() == countryCode_) ScanBlock(block, blocks_[blockCursor_].fileIndex);
    if (++blockCursor_ < listed_) {
      StartRead(blocks_[blockCursor_]);
    } else {
      SetStep3();
    }
  }
  // States 3, 4 and 5 take the next queued object, locate its block and read it. The loop goes
  // round until a job has to wait or the queue is used up.
  for (;;) {
    if (IsStep3()) {
      if (objectCursor_ >= objectIds_.size()) {
        Finish();
        return;
      }
      objectLookup_ = std::make_unique<ObjectBlockLookupJob>();
      // The id's upper bits name the block and its low 8 bits the record: 0x1234 means block 0x12,
      // record 0x34.
      objectLookup_->Start(objectFiles_[objectCursor_], objectIds_[objectCursor_] >> 8, &objectKey_, GetBoundServer());
      SetStep4();
    }
    if (IsStep4()) {
      objectLookup_->Step();
      if (!objectLookup_->IsDone()) return;
      if (!objectLookup_->IsFound()) {
        // An object that cannot be located is skipped, and no key is added for it.
        ++objectCursor_;
        SetStep3();
        continue;
      }
      // The key must be in the list before the record is scored, as ScoreObjectRecord numbers the
      // block by the last position. Two objects in one block add its key twice, and each candidate
      // refers to its own copy.
      blocks_.push_back(objectKey_);
      StartRead(objectKey_);
      SetStep5();
    }
    if (IsStep5()) {
      blockRead_.Step();
      if (!blockRead_.IsDone()) return;
      const PoiBlock block(blockRead_.GetData(), blockRead_.GetSize());
      if (block.IsValid()) ScoreObjectRecord(block, objectKey_.fileIndex, objectIds_[objectCursor_] & 0xFF);
      ++objectCursor_;
      SetStep3();
      continue;
    }
    return;
  }
}

// The keys are appended in full and in order, even those without candidates, since leaving one out
// would shift the block numbers of the candidates after it.
void PlacePoiSearchJob::Finish() {
  if (ownerBlocks_ != nullptr) ownerBlocks_->insert(ownerBlocks_->end(), blocks_.begin(), blocks_.end());
  if (ownerCandidates_ != nullptr) ownerCandidates_->insert(ownerCandidates_->end(), candidates_.begin(), candidates_.end());
  SetDone();
}

bool PlacePoiSearchJob::Wanted(std::uint32_t category) const {
  const PoiTypeRangeList& ranges = destination_->GetPoiTypeRanges();
  for (int i = ranges.GetSize() - 1; i >= 0; --i) {
    const PoiTypeRange& range = ranges.GetAt(i);
    if (range.lower <= category && category <= range.upper) return true;
  }
  return false;
}

unsigned PlacePoiSearchJob::Distance(const char* pattern, const char* text) {
  return NameEditDistance(workTable_, pattern, text);
}

// The place counts as its best-fitting name, the one with the smallest distance to the city asked
// for. The cap keeps the result from turning negative as an int.
int PlacePoiSearchJob::PlaceNameDistance() {
  if (placeNames_ == nullptr || placeNames_->empty()) return PlaceCandidate::kNoName;
  unsigned best = ~0u;
  for (const std::string& name : *placeNames_) best = std::min(best, Distance(upperDest_->GetCity(), name.c_str()));
  return static_cast<int>(std::min<unsigned>(best, PlaceCandidate::kNoName));
}

// Lower is better: a distance of 20 scores 20 with the flag set and 70 without it.
int PlacePoiSearchJob::NameScore(const PoiRecordReader& reader) {
  const unsigned distance = Distance(upperDest_->GetName(), reader.name);
  const unsigned penalty = reader.GetFlags() & kFlagNoNamePenalty ? 0 : 50;
  return static_cast<int>(std::min<unsigned>(distance + penalty, 0x7FFFFFFF));
}

PlaceCandidate PlacePoiSearchJob::NewCandidate(std::uint32_t blockNumber, std::uint32_t recordIndex,
                                               std::uint32_t fileIndex, std::uint32_t category) const {
  PlaceCandidate c;
  c.blockNumber = static_cast<int>(blockNumber);
  c.recordIndex = static_cast<int>(recordIndex);
  c.fileIndex = static_cast<std::uint16_t>(fileIndex);
  c.category = category;
  c.partFlag = place_.PartNumber() != 0 ? 3 : 2;
  return c;
}

void PlacePoiSearchJob::ScanBlock(const PoiBlock& block, std::uint32_t fileIndex) {
  const std::uint32_t blockNumber = ownerStart_ + blockCursor_;
  const std::string zip = upperDest_->GetZip();
  for (std::uint32_t g = 0; g < block.CategoryCount(); ++g) {
    const std::uint16_t code = block.CategoryCode(g);
    const std::uint32_t category = CategoryId(code);
    if (!Wanted(category)) continue;
    const std::uint32_t first = block.CategoryFirstRecord(g);
    for (std::uint32_t r = first; r < first + block.CategoryRecordCount(g); ++r) {
      const std::uint8_t* record = block.GetRecord(r);
      if (record == nullptr) continue;
      reader_.SetRecord(record, block);
      // A hidden record is kept even when it does not decode, because its object id may still lead
      // to a usable record.
      if (!reader_.Decode() && (reader_.GetFlags() & PoiRecordReader::kFlagHidden) == 0) continue;
      PlaceCandidate c = NewCandidate(blockNumber, r, fileIndex, category);
      const std::uint8_t cityIndex = reader_.GetCityIndex();
      // In the test below the city table must name the place's record. The part number has to
      // agree there for country 100 alone; elsewhere a different part passes and is ranked lower
      // afterwards. Unless placeById_ is set, the block must also come from the place's own map
      // file.
      std::uint16_t cityRecord = 0, cityPart = 0;
      // a) A POI of the place by the block's city table.
      if (cityIndex != PoiRecordReader::kExtraTextMarker && block.GetCity(cityIndex, cityRecord, cityPart) &&
          cityRecord == place_.RecordNumber() && (countryCode_ != 100 || cityPart == place_.PartNumber()) &&
          (placeById_ || static_cast<int>(fileIndex) == place_.mapFile)) {
        if (reader_.GetFlags() & PoiRecordReader::kFlagHidden) {
          // A hidden record yields no candidate itself. Its object is queued with the file it was
          // found in, and an id of 0 queues nothing.
          const std::uint32_t object = reader_.GetObjectId();
          if (object != 0) {
            objectIds_.push_back(object);
            objectFiles_.push_back(fileIndex);
          }
          continue;
        }
        c.nameDistance = placeById_ ? 0 : PlaceNameDistance();
        int s = NameScore(reader_);
        if (place_.PartNumber() != 0) {
          if (cityPart == place_.PartNumber()) {
            c.cityClass = 1;
          } else {
            c.cityClass = placeById_ ? 250 : 50;
            // The extra point puts a POI of another part behind an equally well named one in the
            // right part, 71 against 70. A place without a part number leaves cityClass at 0.
            s += 1;
          }
        }
        c.score = s;
        if (s < kScoreLimit) candidates_.push_back(c);
        continue;
      }
      if (reader_.GetFlags() & PoiRecordReader::kFlagHidden) continue;
      // b) A postcode point: its name against the typed ZIP over the shorter length.
      if (code == kPostcodeCategory) {
        const std::string name = reader_.name;
        const std::size_t shorter = std::min(name.size(), zip.size());
        if (!zip.empty() && name.compare(0, shorter, zip, 0, shorter) == 0) {
          // For the ZIP 17033 a point named 1703 agrees over four characters and scores 40, while
          // an exact match scores 0. The score limit is not applied to postcode points.
          const std::size_t difference = name.size() > zip.size() ? name.size() - zip.size() : zip.size() - name.size();
          c.score = static_cast<int>(40 * difference);
          candidates_.push_back(c);
        }
        continue;
      }
      // c) A POI with its own city text.
      if (cityIndex != PoiRecordReader::kExtraTextMarker) continue;
      std::string cityText = std::string(reader_.extraText).substr(0, kCityTextLimit);
      bool passes = false;
      unsigned d = 0;
      if (placeById_) {
        // n counts the leading bytes that are letters or spaces. It is measured on the raw text
        // but cuts the normalized variant below; if there is no variant, the text stays uncut.
        std::size_t n = 0;
        while (n < cityText.size()) {
          const unsigned char ch = static_cast<unsigned char>(cityText[n]);
          if (GetLetterGroup(ch, -1) == 0 && ch != ' ') break;
          ++n;
        }
        NavStringArray variants;
        NormalizeStreetName(countryCode_, cityText.c_str(), variants);
        if (variants.GetSize() > 0) {
          const char* last = variants.GetAt(variants.GetSize() - 1).CStr();
          cityText = std::string(last != nullptr ? last : "").substr(0, n);
        }
        // Here the POI's city text is the pattern; in the other branch the destination's city is.
        d = Distance(cityText.c_str(), destination_->GetCity());
        passes = true;
      } else {
        const std::string main = placeNames_ != nullptr && !placeNames_->empty() ? placeNames_->front() : std::string();
        std::size_t upTo = main.find(' ');
        if (upTo == std::string::npos) upTo = main.size();
        // The first word of the place's main name must begin the city text. For "Bad Homburg"
        // three characters are compared, so "Bad Nauheim" passes this test and the distance
        // decides. A shorter city text is compared over its own length, and an empty one passes.
        upTo = std::min({upTo, cityText.size(), main.size()});
        passes = cityText.compare(0, upTo, main, 0, upTo) == 0;
        d = Distance(destination_->GetCity(), cityText.c_str());
      }
      // The limit is exclusive: a distance of 129 is kept and 130 is not.
      if (!passes || d >= static_cast<unsigned>(kCityDistanceLimit)) continue;
      c.nameDistance = static_cast<int>(d);
      c.cityClass = 0;
      c.score = NameScore(reader_);
      if (c.score >= 0 && c.score < kScoreLimit) candidates_.push_back(c);
    }
  }
}

void PlacePoiSearchJob::ScoreObjectRecord(const PoiBlock& block, std::uint32_t fileIndex, std::uint32_t recordIndex) {
  // The record's own category group decides its category.
  for (std::uint32_t g = 0; g < block.CategoryCount(); ++g) {
    const std::uint32_t first = block.CategoryFirstRecord(g);
    // A group starting at record 10 with 5 records covers 10 to 14. An index outside every group
    // produces no candidate.
    if (recordIndex < first || recordIndex >= first + block.CategoryRecordCount(g)) continue;
    const std::uint32_t category = CategoryId(block.CategoryCode(g));
    const std::uint8_t* record = block.GetRecord(recordIndex);
    // The group holding the record settles the matter, so an unwanted category ends the search
    // instead of trying further groups.
    if (!Wanted(category) || record == nullptr) return;
    reader_.SetRecord(record, block);
    if (!reader_.Decode()) return;
    // The located block's place in the key list: located blocks follow the listed ones.
    PlaceCandidate c = NewCandidate(ownerStart_ + static_cast<std::uint32_t>(blocks_.size()) - 1, recordIndex,
                                    fileIndex, category);
    c.nameDistance = PlaceNameDistance();
    c.cityClass = 10;
    c.score = NameScore(reader_);
    if (c.score >= 0 && c.score < kScoreLimit) candidates_.push_back(c);
    return;
  }
}
