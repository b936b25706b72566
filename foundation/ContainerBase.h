// Base of the container family: one word that the owner may keep with a container (its context or
// owner word). The container copies it where stated but never uses it.
#pragma once

#include <cstdint>

class ContainerBase {
 public:
  explicit ContainerBase(std::uintptr_t context = 0) : context_(context) {}
  virtual ~ContainerBase() = default;
  virtual void SetContext(std::uintptr_t context) { context_ = context; }
  virtual std::uintptr_t GetContext() const { return context_; }

 protected:
  ContainerBase(const ContainerBase&) = default;
  ContainerBase& operator=(const ContainerBase&) = default;

  std::uintptr_t context_;
};
