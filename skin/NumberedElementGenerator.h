// Makes the row elements of list-like containers: a button (kind 4) or an icon (kind 16) cloned
// from the container's own description node, named after the container with the row's number,
// placed, filled from the list entry and added to the container.
#pragma once

#include "skin/SkinRect.h"

class SkinContainer;
class SkinElement;
struct ListEntry;

class NumberedElementGenerator {
 public:
  static constexpr int kButton = 4;
  static constexpr int kIcon = 16;

  virtual ~NumberedElementGenerator() = default;

  // focusedSelection: the list has the focus and the entry is selected; selected: the entry is
  // selected. Null for other kinds or without parent.
  virtual SkinElement* Generate(const ListEntry& entry, SkinContainer* parent, const SkinRect& rect, int minHeight,
                                int number, bool focusedSelection, bool selected);

  // Gives the element the container's name followed by the row's number (a copy it owns).
  static void NameRow(SkinElement* element, SkinContainer* parent, int number);

  int GetKind() const { return kind_; }
  void SetKind(int kind) { kind_ = kind; }

 private:
  int kind_ = kIcon;
};
