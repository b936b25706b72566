// A mask drawing that writes down what an element blends, one text per call, with the bitmaps
// named by the test: "tint 0,0,0", "JunctionBitmap 5 +3,4" (the bitmap's name, then its offset).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "guidanceui/ElementBitmaps.h"
#include "guidanceui/MaskDrawing.h"
#include "skin/BitmapReference.h"

class RecordingMaskDrawing : public MaskDrawing {
 public:
  // The entries of a list as "<name> <index>".
  void Name(const ElementBitmaps::List& list, const std::string& name) {
    for (std::size_t i = 0; i < list.size(); ++i) names_[list[i].get()] = name + " " + std::to_string(i);
  }
  void Name(const BitmapReference* bitmap, const std::string& name) {
    if (bitmap != nullptr) names_[bitmap] = name;
  }

  void Tint(const Colour& c) override {
    calls.push_back("tint " + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue));
  }
  void Blend(BitmapReference& bitmap) override {
    const auto found = names_.find(&bitmap);
    calls.push_back((found != names_.end() ? found->second : std::string("?")) + " +" +
                    std::to_string(bitmap.GetOffsetX()) + "," + std::to_string(bitmap.GetOffsetY()));
  }

  // The calls that are no tints.
  std::vector<std::string> Blends() const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
      if (call.rfind("tint", 0) != 0) found.push_back(call);
    }
    return found;
  }

  std::vector<std::string> calls;

 private:
  std::map<const BitmapReference*, std::string> names_;
};
