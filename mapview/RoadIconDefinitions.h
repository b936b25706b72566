// The road number shield definitions the road icon file reads: per road number key (country x
// 100 + road-number class) the background bitmaps for numbers of different lengths (variants,
// kept in ascending number of characters), the number's text and background colours and its
// skin font. Definitions refer to their bitmaps by icon id of the icon registry only. The set and
// each definition's variants lock every operation: the map renderer reads them on its worker.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "foundation/Colour.h"
#include "foundation/CriticalSection.h"
#include "render/RoadIconSet.h"

class RoadIconDefImpl : public RoadIconDef {
 public:
  // Font 0, colours black, opaque and not given, no variants.
  explicit RoadIconDefImpl(int id) : id_(id) {}
  RoadIconDefImpl(const RoadIconDefImpl&) = delete;
  RoadIconDefImpl& operator=(const RoadIconDefImpl&) = delete;

  const RoadIconVariant* GetVariant(int index) const override;
  const RoadIconVariant* FindVariant(int characters) const override;
  Colour GetTextColour() const override;
  Colour GetTextBackgroundColour() const override;
  int GetFont() const override;

  int GetVariantCount() const;
  // Keeps a copy of the variant after every variant with fewer or as many characters; false
  // (nothing kept) when a variant with its icon id is there already, the id -1 of a variant
  // without bitmap included.
  bool AddVariant(const RoadIconVariant& variant);
  void SetTextColour(const Colour& colour);
  void SetTextBackgroundColour(const Colour& colour);
  void SetFont(int font);
  int GetId() const { return id_; }
  void SetId(int id) { id_ = id; }

 private:
  // Puts the variants added since the last read in their place (under the lock).
  void Order() const;

  mutable CriticalSection lock_;
  int font_ = 0;
  Colour textColour_;
  int id_;
  Colour textBackgroundColour_;
  // Each variant on its own, so that a pointer handed out stays valid while variants are added.
  // A file may give a definition any number of variants in any order: they are appended and put
  // in order of characters (stably, keeping the file order among equals) at the next read, and
  // their icon ids are kept in order beside them, so that reading them costs no scan per variant.
  mutable std::vector<std::unique_ptr<RoadIconVariant>> variants_;
  mutable bool ordered_ = true;
  std::set<int> imageIds_;
};

class RoadIconSetImpl : public RoadIconSet {
 public:
  RoadIconSetImpl() = default;
  RoadIconSetImpl(const RoadIconSetImpl&) = delete;
  RoadIconSetImpl& operator=(const RoadIconSetImpl&) = delete;

  const RoadIconDef* FindDefinition(int key) override { return Find(key); }
  RoadIconDefImpl* Find(int key);
  // Stores the definition under the key; false (the definition is deleted, the first one stays)
  // when the key is there already, and for a null definition.
  bool Add(int key, std::unique_ptr<RoadIconDefImpl> definition);
  // Deletes every definition.
  void Clear();
  std::size_t GetCount();

 private:
  CriticalSection lock_;
  // Ordered by key: the file chooses the keys, and a hash table of ints lets it choose them for
  // one bucket (an int hashes to itself).
  std::map<int, std::unique_ptr<RoadIconDefImpl>> definitions_;
};
