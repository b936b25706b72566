// The process-wide factory of the destination search inputs. The route point resolver that runs
// the search jobs registers here while it exists, and the route request manager hands it the lock
// factory the inputs take their locks from. Registration and lookups may come from any thread.
#pragma once

#include <mutex>

#include "routing/request/RouteRequestPorts.h"
#include "routing/resolver/ResolverSearchJob.h"

class LockFactory;
class RoutePointResolver;
class SearchInput;

class SearchInputFactory : public ResolverSlot, public SearchInputAccess {
 public:
  static SearchInputFactory& Instance();

  // The resolver stores itself here at its start and null at its end.
  void SetResolver(RoutePointResolver* resolver) override;
  RoutePointResolver* GetResolver() override;
  void SetLockFactory(LockFactory* factory) override;
  LockFactory* GetLockFactory() const;
  // A new input of the type (5: the address input) over the registered resolver and lock factory,
  // owned by the caller; null for another type or while either is missing.
  SearchInput* Create(int type);

 private:
  SearchInputFactory() = default;
  ~SearchInputFactory() override = default;

  mutable std::mutex mutex_;
  RoutePointResolver* resolver_ = nullptr;
  LockFactory* lockFactory_ = nullptr;
};
