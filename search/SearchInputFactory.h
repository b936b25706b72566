// The process-wide factory of the destination search inputs. The route point resolver that runs
// the search jobs registers here while it exists, and the route request manager hands it the lock
// factory the inputs take their locks from. Registration and lookups may come from any thread.
#pragma once

#include <mutex>
#include <vector>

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
  // Input types and the results of Create.
  static constexpr int kAddressInput = 5;
  static constexpr int kOk = 0;
  static constexpr int kNotSupported = -2;

  // True only for the address input.
  virtual bool Supports(int type) const;
  // Appends the types Create makes (the address input's) to types.
  virtual void ListTypes(std::vector<int>& types) const;
  // kNotSupported (out untouched) for a type not supported; else kOk, and out holds a new input
  // of the type over the registered resolver and lock factory, owned by the caller, or null while
  // either is missing.
  virtual int Create(int type, SearchInput** out);

 private:
  SearchInputFactory() = default;
  ~SearchInputFactory() override = default;

  mutable std::mutex mutex_;
  RoutePointResolver* resolver_ = nullptr;
  LockFactory* lockFactory_ = nullptr;
};
