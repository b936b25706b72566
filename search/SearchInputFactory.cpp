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

SearchInput* SearchInputFactory::Create(int type) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (type != 5 || resolver_ == nullptr || lockFactory_ == nullptr) return nullptr;
  return new AddressInput(resolver_, lockFactory_);
}
