// Owns one graphics object of the window system and deletes it with itself.
#pragma once

#include "platform/Types.h"

class GdiObjectHolder {
 public:
  explicit GdiObjectHolder(ce::HGDIOBJ object = nullptr) : object_(object) {}
  GdiObjectHolder(const GdiObjectHolder&) = delete;
  GdiObjectHolder& operator=(const GdiObjectHolder&) = delete;
  virtual ~GdiObjectHolder();

  ce::HGDIOBJ Get() const { return object_; }

 private:
  ce::HGDIOBJ object_;
};
