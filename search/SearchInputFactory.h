// The process-wide factory of the destination search inputs. The route point resolver that runs
// the search jobs registers here while it exists, and the route request manager hands it the lock
// factory the inputs take their locks from. Registration and lookups may come from any thread.
#pragma once

#include <mutex>

class LockFactory;
class RoutePointResolver;

class SearchInputFactory {
 public:
  static SearchInputFactory& Instance();

  void SetResolver(RoutePointResolver* resolver);
  // Forgets the resolver only when it is the registered one.
  void ClearResolver(RoutePointResolver* resolver);
  RoutePointResolver* GetResolver() const;
  void SetLockFactory(LockFactory* factory);
  LockFactory* GetLockFactory() const;

 private:
  SearchInputFactory() = default;

  mutable std::mutex mutex_;
  RoutePointResolver* resolver_ = nullptr;
  LockFactory* lockFactory_ = nullptr;
};
