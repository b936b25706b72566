/*
 * Keeps the shield definitions by key, each with its variants, colours and font behind its own
 * lock. Adding a variant appends it and notes whether the order broke; the next read by index or
 * length sorts first. The set's lock covers finding a definition, not the use of it afterwards.
 */
#include "mapview/RoadIconDefinitions.h"

#include <algorithm>
#include <utility>

void RoadIconDefImpl::Order() const {
  if (ordered_) return;
  // Sorting moves the owning pointers, not the variants, so addresses handed out earlier still
  // hold.
  std::stable_sort(variants_.begin(), variants_.end(),
                   [](const auto& a, const auto& b) { return a->characters < b->characters; });
  ordered_ = true;
}

const RoadIconVariant* RoadIconDefImpl::GetVariant(int index) const {
  LockGuard hold(&lock_);
  if (index < 0 || static_cast<std::size_t>(index) >= variants_.size()) return nullptr;
  // An index counts in ascending characters, so the same index may name another variant after an
  // addition.
  Order();
  return variants_[static_cast<std::size_t>(index)].get();
}

const RoadIconVariant* RoadIconDefImpl::FindVariant(int characters) const {
  LockGuard hold(&lock_);
  Order();
  // Gives the smallest variant with room for the number: among 2, 3 and 5 characters, 4 finds the
  // 5 and 6 finds none.
  const auto found = std::lower_bound(variants_.begin(), variants_.end(), characters,
                                      [](const auto& v, int wanted) { return v->characters < wanted; });
  return found != variants_.end() ? found->get() : nullptr;
}

int RoadIconDefImpl::GetVariantCount() const {
  LockGuard hold(&lock_);
  return static_cast<int>(variants_.size());
}

bool RoadIconDefImpl::AddVariant(const RoadIconVariant& variant) {
  LockGuard hold(&lock_);
  if (imageIds_.contains(variant.imageId)) return false;
  variants_.push_back(std::make_unique<RoadIconVariant>(variant));
  imageIds_.insert(variant.imageId);
  // Comparing with the former last variant is enough: 3 after 2 keeps the flag, 2 after 3 clears
  // it, and only Order sets it again.
  if (variants_.size() > 1 && variants_[variants_.size() - 2]->characters > variant.characters) ordered_ = false;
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
  // For a key already present try_emplace leaves the argument unmoved, so the parameter still owns
  // the new definition and deletes it on return.
  return definitions_.try_emplace(key, std::move(definition)).second;
}

void RoadIconSetImpl::Clear() {
  LockGuard hold(&lock_);
  // Ends the life of every definition and variant that Find and the definitions gave out.
  definitions_.clear();
}

std::size_t RoadIconSetImpl::GetCount() {
  LockGuard hold(&lock_);
  return definitions_.size();
}
