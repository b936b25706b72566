// A map-data server for guidance tests that answers the requests the junction layers make (types
// 4, 5, 6, 8 and 9) from an in-memory road graph instead of map files. Tests draw the graph with
// nodes (position and node kind) and links between them (road class, speeds, flags, name, shape).
//
// By default every request is answered within the submitting call, as with a warm block cache.
// AnswerLater makes requests wait, as with a cold cache, until CompletePending answers them: the
// results are written and the callback is called with (request id, requester value, value), as
// the real server's worker does. A request whose callback is null is delivered straight to the
// requester (a GuidanceRequester, as the layers hand it over), so that layers can be tested
// without a guidance controller.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/MapPoint.h"
#include "engine/mapserver/MapDataServer.h"
#include "engine/mapserver/RouteLinkInfo.h"

// What a link carries.
struct FakeRoad {
  std::uint8_t roadClass = 3;
  std::uint16_t forwardSpeed = 50;   // from the link's first node to its second; 0 closed
  std::uint16_t backwardSpeed = 50;  // from the second node to the first; 0 closed
  std::uint8_t sectorAtFirst = 0;    // direction sectors 0-7 at the link's nodes
  std::uint8_t sectorAtSecond = 0;
  bool roundabout = false;
  bool passOver = false;     // a link inside a junction
  bool attribute2 = false;   // the attribute-2 flag
  std::uint8_t linkKind = 0;       // the record's second 3-bit attribute (references need it)
  std::uint8_t attributeKind = 0;  // 2: the record names a partner link
  std::uint32_t partner = 0;       // the partner link id of attribute kind 2
  std::uint32_t length = 0;
  bool singlePoint = false;  // its shape holds the start point only
  std::string name;   // main name
  std::string label;  // first name of list A
  std::vector<std::pair<std::uint8_t, std::string>> typed;  // (kind, text)
  std::vector<RouteLaneEntry> lanes;  // handed out when every lane entry is asked for
};

class FakeMapDataServer : public MapDataServer {
 public:
  static constexpr std::uint32_t kNodeBlock = 0x1201;
  static constexpr std::uint32_t kLinkBlock = 0x1302;

  FakeMapDataServer() = default;
  ~FakeMapDataServer() override;

  // ---- The graph.
  // A node at (x, y) in map units; answers its id.
  std::uint32_t AddNode(int x, int y, std::uint8_t kind = 1);
  // A link from node a to node b, through the given points; answers its id (bit 27 clear: the
  // direction from a to b).
  std::uint32_t AddLink(std::uint32_t a, std::uint32_t b, const FakeRoad& road = {},
                        const std::vector<MapPoint>& via = {});
  // Requests about this link or node find no map data (their failed flag is set).
  void MissObject(std::uint32_t id) { missing_.insert(id & 0xE7FFFFFFu); }
  void SetNodeKind(std::uint32_t node, std::uint8_t kind);
  // Changes what a link carries after it was drawn (its names stay as drawn).
  FakeRoad& EditRoad(std::uint32_t link) { return links_[link & 0xFF].road; }
  const MapPoint& NodePosition(std::uint32_t node) const;

  // ---- Timing.
  // Every request (all = true) or those of one type wait for CompletePending.
  void AnswerLater(bool all) { laterAll_ = all; }
  void AnswerLaterFor(int type) { laterTypes_.insert(type); }
  // Answers every waiting request, those that its answers make too, in order of submission;
  // returns how many were answered.
  int CompletePending();
  // Answers the oldest waiting request only; false when none waits.
  bool CompleteOne();
  int GetWaitingCount() const;

  // ---- What was asked.
  int GetSubmitted(int type) const;
  int GetTotalSubmitted() const;
  // Waiting requests that were withdrawn (FinishRequest or CancelAll).
  int GetWithdrawnCount() const { return withdrawn_; }

  // ---- The server's operations.
  int SubmitElementPath(std::uint32_t elementId, const std::uint32_t* nodeId, std::uint8_t* found,
                        std::uint8_t reverse, std::uint8_t orientByNode, std::uint8_t wholeElement, int* resultFlag,
                        MapPointList** points, std::uint16_t* pointCount, std::uint32_t* polylineCount,
                        std::uint8_t firstPolyline, NavJobCallback* callback, int* requestId,
                        std::uintptr_t userValue, std::uintptr_t secondValue) override;
  int SubmitLinkShape(std::uint32_t linkId, std::uint8_t direction, IdList** links, ByteArray** weights,
                      std::uint32_t* nodeId, int* resultFlag, NavJobCallback* callback, int* requestId,
                      std::uintptr_t userValue, std::uintptr_t secondValue) override;
  int SubmitElementScan(std::uint32_t elementId, int* resultFlag, MapNameRecordCopy* record,
                        NavJobCallback* callback, int* requestId, std::uintptr_t userValue,
                        std::uintptr_t secondValue) override;
  int SubmitType8(std::uint32_t linkId, std::uint8_t polylineSelector, int* resultFlag, RouteLinkInfo* info,
                  NavJobCallback* callback, int* requestId, std::uintptr_t userValue,
                  std::uintptr_t secondValue) override;
  int SubmitLinkRequest(std::uint32_t linkId, std::uint8_t direction, int* resultFlag, NavJobCallback* callback,
                        int* requestId, LinkNodeRecord** node, std::uintptr_t userValue,
                        std::uintptr_t secondValue) override;
  int FinishRequest(int requestId) override;
  void CancelAll() override;

  // The name part of a link's names as a block would hold it (one element).
  static std::vector<std::uint8_t> EncodeNames(const FakeRoad& road);

 private:
  struct Node {
    MapPoint position;
    std::uint8_t kind;
    std::vector<std::uint32_t> links;  // in the order they were added
  };
  struct Link {
    std::uint32_t a;
    std::uint32_t b;
    FakeRoad road;
    std::vector<MapPoint> shape;  // from a to b
    std::vector<std::uint8_t> names;
  };
  struct Waiting {
    int id;
    std::function<void()> answer;
    NavJobCallback* callback;
    std::uintptr_t userValue;
    std::uintptr_t secondValue;
  };

  // Registers a request about an object; answers it now or queues it.
  int Serve(int type, std::uint32_t object, int* resultFlag, NavJobCallback* callback, int* requestId,
            std::uintptr_t userValue, std::uintptr_t secondValue, std::function<void()> answer);
  const Link* FindLink(std::uint32_t id) const;
  const Node* FindNode(std::uint32_t id) const;

  mutable std::recursive_mutex mutex_;
  std::vector<Node> nodes_;
  std::vector<Link> links_;
  std::set<std::uint32_t> missing_;
  bool laterAll_ = false;
  std::set<int> laterTypes_;
  std::vector<Waiting> waiting_;
  std::map<int, int> submitted_;
  int nextId_ = 100;
  int withdrawn_ = 0;
};
