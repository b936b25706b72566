#include "search/SearchInputFactory.h"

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
