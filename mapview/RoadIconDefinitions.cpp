#include "mapview/RoadIconDefinitions.h"

#include <algorithm>
#include <utility>

const RoadIconVariant* RoadIconDefImpl::GetVariant(int index) const {
  LockGuard hold(&lock_);
  if (index < 0 || static_cast<std::size_t>(index) >= variants_.size()) return nullptr;
  return variants_[static_cast<std::size_t>(index)].get();
}

const RoadIconVariant* RoadIconDefImpl::FindVariant(int characters) const {
  LockGuard hold(&lock_);
  for (const auto& variant : variants_) {
    if (variant->characters >= characters) return variant.get();
  }
  return nullptr;
}

int RoadIconDefImpl::GetVariantCount() const {
  LockGuard hold(&lock_);
  return static_cast<int>(variants_.size());
}

bool RoadIconDefImpl::AddVariant(const RoadIconVariant& variant) {
  LockGuard hold(&lock_);
  for (const auto& v : variants_) {
    if (v->imageId == variant.imageId) return false;
  }
  const auto longer = std::find_if(variants_.begin(), variants_.end(),
                                   [&](const auto& v) { return v->characters > variant.characters; });
  variants_.insert(longer, std::make_unique<RoadIconVariant>(variant));
  return true;
}

Colour RoadIconDefImpl::GetTextColour() const {
  LockGuard hold(&lock_);
  return textColour_;
}

Colour RoadIconDefImpl::GetTextBackgroundColour() const {
  LockGuard hold(&lock_);
  return textBackgroundColour_;
}

int RoadIconDefImpl::GetFont() const {
  LockGuard hold(&lock_);
  return font_;
}

void RoadIconDefImpl::SetTextColour(const Colour& colour) {
  LockGuard hold(&lock_);
  textColour_ = colour;
}

void RoadIconDefImpl::SetTextBackgroundColour(const Colour& colour) {
  LockGuard hold(&lock_);
  textBackgroundColour_ = colour;
}

void RoadIconDefImpl::SetFont(int font) {
  LockGuard hold(&lock_);
  font_ = font;
}

RoadIconDefImpl* RoadIconSetImpl::Find(int key) {
  LockGuard hold(&lock_);
  const auto it = definitions_.find(key);
  return it != definitions_.end() ? it->second.get() : nullptr;
}

bool RoadIconSetImpl::Add(int key, std::unique_ptr<RoadIconDefImpl> definition) {
  if (definition == nullptr) return false;
  LockGuard hold(&lock_);
  return definitions_.try_emplace(key, std::move(definition)).second;
}

void RoadIconSetImpl::Clear() {
  LockGuard hold(&lock_);
  definitions_.clear();
}

std::size_t RoadIconSetImpl::GetCount() {
  LockGuard hold(&lock_);
  return definitions_.size();
}
