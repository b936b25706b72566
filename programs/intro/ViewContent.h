// The form object of an open page: owns the page's texts and picture name and the page number, and
// puts them into the page's elements when the form has loaded. Elements the form lacks are skipped.
#pragma once

#include <cstdint>
#include <string>

#include "skin/SkinForm.h"

class ViewContent : public SkinForm {
 public:
  // Position and count 0 mean unknown: the page number is hidden.
  ViewContent(std::string title, std::string description, std::string picture, std::string descriptionTitle,
              std::uint8_t position, std::uint8_t count);

  // The form's elements are built and loaded: the page fills them.
  bool OnElementLoaded() override {
    Load();
    return true;
  }
  // "Title", "Description", "DescriptionTitle" take their texts, "DescriptionBitmap" the picture
  // (none when the skin has no such bitmap) and "NumberOfViewText" its own text as the format of
  // the position and the count.
  void OnLoad() override;

  std::uint8_t GetPosition() const { return position_; }
  std::uint8_t GetCount() const { return count_; }

 private:
  std::string title_;
  std::string description_;
  std::string picture_;
  std::string descriptionTitle_;
  std::uint8_t position_;
  std::uint8_t count_;
};
