/*
 * Builds a small road graph in memory and answers map-data requests from it. Ids are a block
 * number shifted left by eight plus an index into the node or link vector, so a lookup is a check
 * of the block and an array access. The submitting methods wrap their result writing in a closure
 * and pass it to Serve, which runs it at once or queues it for CompleteOne. One recursive mutex
 * guards graph, queue and counters while requests are served. Nodes must be added before the links
 * that join them.
 */
#include "support/FakeMapDataServer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "guidance/context/GuidanceLayer.h"

namespace {
// Clears bits 27 and 28, so a link id carrying a direction in bit 27 finds the same link as the
// plain id.
constexpr std::uint32_t kMask = 0xE7FFFFFFu;

// Low byte first: 20 is stored as 20, 0. Overwrites two bytes that must already exist.
void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::size_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}
void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}
}  // namespace

FakeMapDataServer::~FakeMapDataServer() = default;

std::uint32_t FakeMapDataServer::AddNode(int x, int y, std::uint8_t kind) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The index has only the low byte of the id, hence at most 256 nodes.
  assert(nodes_.size() < 256);
  nodes_.push_back(Node{MapPoint(x, y), kind, {}});
  return kNodeBlock << 8 | static_cast<std::uint32_t>(nodes_.size() - 1);
}

std::uint32_t FakeMapDataServer::AddLink(std::uint32_t a, std::uint32_t b, const FakeRoad& road,
                                         const std::vector<MapPoint>& via) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // FindNode also answers null for a node marked as missing, so mark nodes only after their links
  // are drawn.
  assert(links_.size() < 256 && FindNode(a) != nullptr && FindNode(b) != nullptr);
  const std::uint32_t id = kLinkBlock << 8 | static_cast<std::uint32_t>(links_.size());
  Link link{a, b, road, {}, EncodeNames(road)};
  link.shape.push_back(FindNode(a)->position);
  link.shape.insert(link.shape.end(), via.begin(), via.end());
  link.shape.push_back(FindNode(b)->position);
  links_.push_back(link);
  nodes_[a & 0xFF].links.push_back(id);
  // A link that starts and ends at the same node is listed there once.
  if (b != a) nodes_[b & 0xFF].links.push_back(id);
  return id;
}

void FakeMapDataServer::SetNodeKind(std::uint32_t node, std::uint8_t kind) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  nodes_[node & 0xFF].kind = kind;
}

const MapPoint& FakeMapDataServer::NodePosition(std::uint32_t node) const { return nodes_[node & 0xFF].position; }

const FakeMapDataServer::Link* FakeMapDataServer::FindLink(std::uint32_t id) const {
  id &= kMask;
  // The missing set holds masked ids, so the lookup works on the masked id too. The returned
  // pointer goes into the vector and does not outlast a later AddLink.
  if ((id >> 8) != kLinkBlock || (id & 0xFF) >= links_.size() || missing_.count(id) != 0) return nullptr;
  return &links_[id & 0xFF];
}

const FakeMapDataServer::Node* FakeMapDataServer::FindNode(std::uint32_t id) const {
  if ((id >> 8) != kNodeBlock || (id & 0xFF) >= nodes_.size() || missing_.count(id) != 0) return nullptr;
  return &nodes_[id & 0xFF];
}

// Offsets inside the record count from the record's start, here byte 9. With name "A", label "B1"
// and no typed names, flags and code take bytes 9 and 10, the list slot 11 and 12, the count and
// name 13 to 15. The label list starts at 16, so its slot gets 16 - 9 = 7; the run list starts at
// 20, which goes to byte 1.
std::vector<std::uint8_t> FakeMapDataServer::EncodeNames(const FakeRoad& road) {
  // Name part: category, run list offset, flags, shared code, an empty pair table and the offset
  // of the one record.
  std::vector<std::uint8_t> part(9, 0);
  // Room for the whole part at once: growing a nine-byte vector inlined into its callers draws a
  // false out-of-bounds warning from GCC 12.
  part.reserve(64 + road.label.size() + road.typed.size());
  const std::size_t record = part.size();
  PutU16(part, 7, record);
  std::uint8_t flags = 0;
  if (!road.label.empty()) flags |= MapNameRecord::kHasListA;
  if (!road.typed.empty()) flags |= MapNameRecord::kHasTyped;
  part.push_back(flags);
  part.push_back(255);  // no code pair
  // Positions of the offset slots, filled in once the lists' places are known. Zero can mean "no
  // list" because the record begins at byte 9.
  std::size_t listA = 0;
  std::size_t typed = 0;
  if (flags & MapNameRecord::kHasListA) {
    listA = part.size();
    part.insert(part.end(), {0, 0});
  }
  if (flags & MapNameRecord::kHasTyped) {
    typed = part.size();
    part.insert(part.end(), {0, 0});
  }
  part.push_back(road.name.empty() ? 0 : 1);
  if (!road.name.empty()) PutText(part, road.name);
  if (listA != 0) {
    PutU16(part, listA, part.size() - record);
    part.push_back(1);
    PutText(part, road.label);
  }
  if (typed != 0) {
    PutU16(part, typed, part.size() - record);
    part.push_back(static_cast<std::uint8_t>(road.typed.size()));
    // All kinds come first, then all texts in the same order; a kind keeps its low five bits only.
    for (const auto& [kind, text] : road.typed) part.push_back(kind & 0x1F);
    for (const auto& [kind, text] : road.typed) PutText(part, text);
  }
  PutU16(part, 1, part.size());
  part.insert(part.end(), {0xF1, 0, 0});  // the run list's end item
  return part;
}

// Returns 0 when the answer was written within the call and 1 when the request waits. An immediate
// answer does not call the callback, so the submitter must go on by itself on 0. The id and the
// cleared failed flag are written in both cases, and the request is counted even if its object is
// not found.
int FakeMapDataServer::Serve(int type, std::uint32_t object, int* resultFlag, NavJobCallback* callback,
                             int* requestId, std::uintptr_t userValue, std::uintptr_t secondValue,
                             std::function<void()> answer) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int id = nextId_++;
  if (requestId != nullptr) *requestId = id;
  if (resultFlag != nullptr) *resultFlag = 0;
  ++submitted_[type];
  // Looked up when answered: a test may take the map data away while the request waits.
  auto fill = [this, object, resultFlag, answer] {
    if (FindLink(object) == nullptr) {
      if (resultFlag != nullptr) *resultFlag = 1;
      return;
    }
    answer();
  };
  if (laterAll_ || laterTypes_.count(type) != 0) {
    // The closure keeps the caller's result pointers, so they must stay valid until the request is
    // answered or withdrawn.
    waiting_.push_back(Waiting{id, fill, callback, userValue, secondValue});
    return 1;
  }
  fill();
  return 0;
}

bool FakeMapDataServer::CompleteOne() {
  Waiting next;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (waiting_.empty()) return false;
    // Taken out of the queue before it is answered, so FinishRequest no longer finds it, even from
    // within the callback.
    next = waiting_.front();
    waiting_.erase(waiting_.begin());
    next.answer();
  }
  // Delivered after the lock is released, so the requester's code does not hold up other threads
  // that use the server. It may submit new requests, which join the end of the queue.
  if (next.callback != nullptr) {
    next.callback->OnDataReady(static_cast<std::uintptr_t>(next.id), next.userValue, next.secondValue);
  } else {
    // Without a callback the user value must be the address of a GuidanceRequester.
    reinterpret_cast<GuidanceRequester*>(next.userValue)->OnRequestDone(next.id, 0, static_cast<int>(next.secondValue));
  }
  return true;
}

// The limit ends the loop when answers keep causing new requests.
int FakeMapDataServer::CompletePending() {
  int answered = 0;
  while (answered < 100000 && CompleteOne()) ++answered;
  return answered;
}

int FakeMapDataServer::GetWaitingCount() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return static_cast<int>(waiting_.size());
}

int FakeMapDataServer::GetSubmitted(int type) const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const auto found = submitted_.find(type);
  return found == submitted_.end() ? 0 : found->second;
}

int FakeMapDataServer::GetTotalSubmitted() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  int total = 0;
  for (const auto& [type, count] : submitted_) total += count;
  return total;
}

// Returns 1 if the request was still waiting. Its results are then not written and nobody is
// called; an unknown or already answered id gives 0 and is not counted as withdrawn.
int FakeMapDataServer::FinishRequest(int requestId) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const auto found = std::find_if(waiting_.begin(), waiting_.end(), [requestId](const Waiting& w) { return w.id == requestId; });
  if (found == waiting_.end()) return 0;
  waiting_.erase(found);
  ++withdrawn_;
  return 1;
}

void FakeMapDataServer::CancelAll() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  withdrawn_ += static_cast<int>(waiting_.size());
  waiting_.clear();
}

int FakeMapDataServer::SubmitElementPath(std::uint32_t elementId, const std::uint32_t* nodeId, std::uint8_t* found,
                                         std::uint8_t reverse, std::uint8_t orientByNode, std::uint8_t /*wholeElement*/,
                                         int* resultFlag, MapPointList** points, std::uint16_t* pointCount,
                                         std::uint32_t* polylineCount, std::uint8_t /*firstPolyline*/,
                                         NavJobCallback* callback, int* requestId, std::uintptr_t userValue,
                                         std::uintptr_t secondValue) {
  return Serve(kElementPath, elementId, resultFlag, callback, requestId, userValue, secondValue, [=, this] {
    const Link& link = *FindLink(elementId);
    bool reversed = reverse != 0;
    // The node the caller names overrides the reverse argument: the path then starts at that node.
    // On a link with both ends at one node the second test wins and the drawn order stays.
    if (orientByNode != 0 && nodeId != nullptr) {
      if (*nodeId == link.b) reversed = true;
      if (*nodeId == link.a) reversed = false;
    }
    if (found != nullptr) *found = nodeId != nullptr && *nodeId == link.a ? 1 : 0;
    auto* list = new MapPointList(link.shape);
    if (reversed) std::reverse(list->begin(), list->end());
    // Cut after reversing, so the point kept is the start in the requested direction, and the
    // count below becomes 1.
    if (link.road.singlePoint) list->resize(1);
    // The list from an earlier answer is released before its pointer is replaced; the new one
    // belongs to the caller.
    MapDataServer::FreeElementLists(*points);
    *points = list;
    if (pointCount != nullptr) *pointCount = static_cast<std::uint16_t>(list->size());
    if (polylineCount != nullptr) *polylineCount = 1;
  });
}

int FakeMapDataServer::SubmitLinkShape(std::uint32_t linkId, std::uint8_t direction, IdList** links,
                                       ByteArray** weights, std::uint32_t* nodeId, int* resultFlag,
                                       NavJobCallback* callback, int* requestId, std::uintptr_t userValue,
                                       std::uintptr_t secondValue) {
  // Direction 1 asks about the link's first node, other values about its second. The answer lists
  // the links at that node in drawing order, including the requested one, each with weight 100.
  // The node is read directly, so marking it as missing does not affect this request.
  return Serve(kLinkShape, linkId, resultFlag, callback, requestId, userValue, secondValue, [=, this] {
    const Link& link = *FindLink(linkId);
    const std::uint32_t at = direction == 1 ? link.a : link.b;
    const Node& node = nodes_[at & 0xFF];
    *links = new IdList;
    *weights = new ByteArray;
    for (std::uint32_t id : node.links) {
      (*links)->Add(id);
      (*weights)->Add(100);
    }
    if (nodeId != nullptr) *nodeId = at;
  });
}

int FakeMapDataServer::SubmitElementScan(std::uint32_t elementId, int* resultFlag, MapNameRecordCopy* record,
                                         NavJobCallback* callback, int* requestId, std::uintptr_t userValue,
                                         std::uintptr_t secondValue) {
  return Serve(kElementName, elementId, resultFlag, callback, requestId, userValue, secondValue, [=, this] {
    const Link& link = *FindLink(elementId);
    // A name part that the record does not accept is reported like missing map data.
    if (record->Assign(link.names.data(), static_cast<std::uint32_t>(link.names.size()), 0) == 0 &&
        resultFlag != nullptr) {
      *resultFlag = 1;
    }
  });
}

int FakeMapDataServer::SubmitType8(std::uint32_t linkId, std::uint8_t polylineSelector, int* resultFlag,
                                   RouteLinkInfo* info, NavJobCallback* callback, int* requestId,
                                   std::uintptr_t userValue, std::uintptr_t secondValue) {
  return Serve(kLinkInfo, linkId, resultFlag, callback, requestId, userValue, secondValue, [=, this] {
    const Link& link = *FindLink(linkId);
    const FakeRoad& road = link.road;
    info->roadClass = road.roadClass;
    info->forwardSpeed = road.forwardSpeed;
    info->backwardSpeed = road.backwardSpeed;
    info->firstNodeSector = road.sectorAtFirst;
    info->secondNodeSector = road.sectorAtSecond;
    info->roundabout = road.roundabout ? 1 : 0;
    info->passOver = road.passOver ? 1 : 0;
    info->elementFlag4 = road.attribute2 ? 1 : 0;
    info->linkKind = road.linkKind;
    info->attributeKind = road.attributeKind;
    // The partner value serves two kinds: kind 1 hands out its low byte only, so 0x130205 gives
    // 0x05, while kind 2 hands out the whole id.
    if (road.attributeKind == 1) info->attributeByte = static_cast<std::uint8_t>(road.partner & 0xFF);
    if (road.attributeKind == 2) info->furtherValue = road.partner;
    info->length = road.length;
    info->firstNode = link.a;
    info->secondNode = link.b;
    // With another selector the caller's lane entries are left as they were.
    if (polylineSelector == 255) info->entries = road.lanes;
  });
}

int FakeMapDataServer::SubmitLinkRequest(std::uint32_t linkId, std::uint8_t direction, int* resultFlag,
                                         NavJobCallback* callback, int* requestId, LinkNodeRecord** node,
                                         std::uintptr_t userValue, std::uintptr_t secondValue) {
  return Serve(kLinkNode, linkId, resultFlag, callback, requestId, userValue, secondValue, [=, this] {
    const Link& link = *FindLink(linkId);
    const std::uint32_t at = direction == 1 ? link.a : link.b;
    const Node* found = FindNode(at);
    // The link may be present while its node is marked as missing; the request then fails and the
    // caller's old record stays in place.
    if (found == nullptr) {
      if (resultFlag != nullptr) *resultFlag = 1;
      return;
    }
    MapDataServer::FreeResultArray(*node);
    *node = new LinkNodeRecord;
    (*node)->nodeId = at;
    (*node)->nodeByte = found->kind;
  });
}
