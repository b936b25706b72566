// An address input of the search input factory on a real route point resolver and its worker,
// over a harness whose reads finish on a thread of their own; the edits and fetches of a
// destination screen, each waited for to its notification and the end of the busy time.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "routing/resolver/RoutePointResolver.h"
#include "search/AddressInput.h"
#include "support/InputListener.h"
#include "support/MapServerFixture.h"

class InputOnResolver {
 public:
  explicit InputOnResolver(ServerHarness& harness);
  // The reader goes first (a block it delivers wakes the resolver's worker), then the resolver,
  // then the input.
  ~InputOnResolver();
  InputOnResolver(const InputOnResolver&) = delete;
  InputOnResolver& operator=(const InputOnResolver&) = delete;

  bool IsReady() const { return input != nullptr; }
  // Waits for the result of an edit that answered 0, then for the busy flag to clear.
  bool Edit(int answer);
  // Fetches the items into list and waits for them.
  bool Fetch(DestinationList& list, int first, int last);
  std::string Next();
  int Count();
  // Resolves a chosen destination as the route request does one without coordinates: through the
  // resolver's address search; the route points it gives, best first (the caller deletes them).
  // False when the resolver refused it or gave no final answer.
  bool ResolveByAddress(const DestinationRecord& destination, std::vector<RoutePoint*>& points);

  ServerHarness& harness;
  RoutePointResolver resolver;
  std::unique_ptr<AddressInput> input;
  InputListener listener;

 private:
  bool WaitIdle();

  std::atomic<bool> stop_{false};
  std::thread reader_;
  int results_ = 0;
  int items_ = 0;
};
