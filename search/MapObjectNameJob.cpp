/*
 * Finds the name of one map link by asking the server for the link's name record. Start decodes
 * the street's reference into link, name kind and index, StartForLink is given the link, and both
 * go through Begin, which sends the request. When the answer is there, at once or seen by a later
 * Step, Finish passes the record to Select, which fills the fields the getters return. A failure
 * also ends as done, with failed_ set.
 */
#include "search/MapObjectNameJob.h"

#include "engine/map/MapNameRecord.h"
#include "search/MapObjectReference.h"

namespace {

// Only a null answer moves on to the next list; an empty but non-null name ends the search.
const char* FirstOfAnyList(const MapNameRecord& record, const MapLabelRecord& labels) {
  if (const char* name = record.GetName(0, nullptr)) return name;
  if (const char* name = labels.GetName(0, nullptr)) return name;
  std::uint8_t kind = 0;
  return record.GetTypedName(0, &kind);
}

}  // namespace

void MapObjectNameJob::Start(std::uint32_t streetCode, const PartTableEntry& streetEntry, MapDataServer* server) {
  ObjectReference reference;
  const bool decoded = DecodeStreetReference(streetEntry, streetCode, reference);
  nameKind_ = reference.attributeA;
  nameIndex_ = reference.attributeB;
  direction_ = reference.flag;
  if (!decoded || reference.elements.empty()) {
    NavJob::Start(server);
    request_.Withdraw();
    name_.AssignCStr("");
    firstMainName_.AssignCStr("");
    codeHigh_ = codeLow_ = categoryCode_ = kNone;
    failed_ = true;
    SetDone();
    return;
  }
  // The mask clears bits 27 and 28, so 0x18000005 becomes link 5.
  linkId_ = reference.elements.front() & kLinkIdMask;
  Begin(server);
}

void MapObjectNameJob::StartForLink(std::uint32_t linkId, MapDataServer* server) {
  nameKind_ = kFirstOfAnyList;
  nameIndex_ = 0;
  direction_ = 0;
  linkId_ = linkId & kLinkIdMask;
  Begin(server);
}

void MapObjectNameJob::Begin(MapDataServer* server) {
  NavJob::Start(server);
  failed_ = false;
  name_.AssignCStr("");
  firstMainName_.AssignCStr("");
  codeHigh_ = codeLow_ = categoryCode_ = kNone;
  if (server == nullptr) {
    request_.Withdraw();
    failed_ = true;
    SetDone();
    return;
  }
  request_.Send(server, [&](MapDataServer& s, ServerRequest::Outputs& o, NavJobCallback* callback, int* id) {
    return s.SubmitElementScan(linkId_, &o.resultFlag, &o.record, callback, id, 0, 0);
  });
  // An answer that came within Send is taken up here, since Step acts only on a waiting job.
  if (request_.IsPending()) {
    SetWaiting();
  } else {
    Finish();
  }
}

void MapObjectNameJob::Step() {
  if (IsWaiting() && !request_.IsPending()) Finish();
}

void MapObjectNameJob::Restart() {
  request_.Withdraw();
  SetStarted();
}

void MapObjectNameJob::Finish() {
  const ServerRequest::Outputs* answer = request_.Answer();
  if (answer == nullptr || answer->resultFlag != 0 || !answer->record.IsBound()) {
    failed_ = true;
  } else {
    // Select has to read the record before the Withdraw below, since the answer belongs to
    // request_.
    Select(answer->record);
  }
  request_.Withdraw();
  SetDone();
}

void MapObjectNameJob::Select(const MapNameRecord& record) {
  MapLabelRecord labels;
  static_cast<MapNameRecord&>(labels) = record;  // the same view, read through the label lists
  const char* name = nullptr;
  std::uint8_t code = 0;
  switch (nameKind_) {
    case kMainName:
      name = record.GetName(nameIndex_, &code);
      break;
    case kLabelName:
      name = labels.GetName(nameIndex_, &code);
      break;
    case kTypedName:
      name = record.GetTypedName(nameIndex_, &code);
      break;
    case kLabelledName: {
      std::uint8_t nameCode = 0;
      name = labels.GetNameAndKind(nameIndex_, &code, &nameCode);
      break;
    }
    case kFirstOfAnyList:
      name = FirstOfAnyList(record, labels);
      break;
    // An unknown kind leaves the name empty but does not set failed_, so IsEmpty stays false.
    default:
      break;
  }
  name_.AssignCStr(name != nullptr ? name : "");
  std::uint16_t high = 0;
  std::uint16_t low = 0;
  // Without a pair, both codes and the category stay at the kNone that Begin gave them.
  if (record.GetCodePair(&high, &low) == 1) {
    codeHigh_ = high;
    codeLow_ = low;
    categoryCode_ = record.GetCategory();
  }
  if (record.GetMainNameCount() > 0) {
    const char* first = record.GetName(0, nullptr);
    firstMainName_.AssignCStr(first != nullptr ? first : "");
  }
}

bool MapObjectNameJob::GetCodePair(std::uint16_t& high, std::uint16_t& low) const {
  // The fields are int so that kNone, -1, lies outside the codes' range of 0 to 65535. codeHigh_
  // alone decides, as Select sets both together.
  const bool present = codeHigh_ != kNone;
  high = present ? static_cast<std::uint16_t>(codeHigh_) : 0;
  low = present ? static_cast<std::uint16_t>(codeLow_) : 0;
  return present;
}
