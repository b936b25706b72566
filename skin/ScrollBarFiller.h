// The part of a list's scroll-bar column between its up and down buttons: shows where the current
// page lies. The list binds it, places it (when its coordinates are automatic) and feeds it.
#pragma once

#include <string>

#include "skin/SkinRect.h"

class ScrollingTextList;
class SkinElement;
class SkinNode;

class ScrollBarFiller {
 public:
  virtual ~ScrollBarFiller() = default;

  virtual SkinElement* GetElement() = 0;
  virtual void SetRect(const SkinRect& rect) = 0;
  virtual void SetBottom(int y) = 0;
  virtual void Update(int currentPage, int pageCount, bool misaligned, int count, int rowsPerPage, int first,
                      bool redraw, bool force) = 0;
  // The disabled look.
  virtual void ShowDisabled(bool redraw) = 0;
  virtual void SetOverlap() {}

  int GetOverlap() const { return overlap_; }
  bool HasAutomaticCoordinates() const { return automatic_; }
  ScrollingTextList* GetOwner() const { return owner_; }
  void ForgetOwner() { owner_ = nullptr; }

 protected:
  // Owner name and automatic coordinates from the node.
  void ReadFillerProperties(SkinElement* element);
  // Finds the owner among the parent's children and binds to it.
  void BindToOwner(SkinElement* element);
  // Whether the owner allows showing (true) or hiding (false) now.
  bool OwnerAllows(bool show) const;

  std::string ownerName_;
  ScrollingTextList* owner_ = nullptr;
  int currentPage_ = 1;
  int pageCount_ = 1;
  bool misaligned_ = false;
  int first_ = 0;
  int count_ = 0;
  int rowsPerPage_ = 0;
  int overlap_ = 0;
  bool automatic_ = false;
};
