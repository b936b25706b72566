/*
 * Keeps the two registered pointers under one mutex and builds address inputs from them, so that
 * both are read as a pair at the moment of creation.
 */
#include "search/SearchInputFactory.h"

#include "search/AddressInput.h"

SearchInputFactory& SearchInputFactory::Instance() {
  static SearchInputFactory instance;
  return instance;
}

void SearchInputFactory::SetResolver(RoutePointResolver* resolver) {
  std::lock_guard<std::mutex> hold(mutex_);
  resolver_ = resolver;
}

RoutePointResolver* SearchInputFactory::GetResolver() {
  std::lock_guard<std::mutex> hold(mutex_);
  return resolver_;
}

void SearchInputFactory::SetLockFactory(LockFactory* factory) {
  std::lock_guard<std::mutex> hold(mutex_);
  lockFactory_ = factory;
}

LockFactory* SearchInputFactory::GetLockFactory() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return lockFactory_;
}

bool SearchInputFactory::Supports(int type) const { return type == kAddressInput; }

void SearchInputFactory::ListTypes(std::vector<int>& types) const { types.push_back(kAddressInput); }

int SearchInputFactory::Create(int type, SearchInput** out) {
  if (!Supports(type)) return kNotSupported;
  // The type has been checked by now, so a null out still tells whether it is supported, without
  // building an input.
  if (out == nullptr) return kOk;
  // Held through the constructor too: building an input must not call this factory's locking
  // methods, as the mutex is not recursive.
  std::lock_guard<std::mutex> hold(mutex_);
  *out = resolver_ != nullptr && lockFactory_ != nullptr ? new AddressInput(resolver_, lockFactory_) : nullptr;
  return kOk;
}
