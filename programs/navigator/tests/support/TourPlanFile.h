// A tour plan written as the program stores it ("tourplan.xml" of the image's settings folder), for
// runs that start with a route to continue.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "destination/tourplan/TourPlanModel.h"
#include "foundation/Stream.h"

inline bool WriteTourPlanFile(const std::filesystem::path& file, TourPlanModel& plan) {
  struct Text : StreamWriter {
    int Write(const void* buffer, std::uint32_t length, std::uint32_t& count) override {
      text.append(static_cast<const char*>(buffer), length);
      count = length;
      return kStreamOk;
    }
    std::string text;
  } out;
  plan.WriteXml(out);
  std::ofstream stream(file, std::ios::binary);
  stream << out.text;
  return static_cast<bool>(stream);
}

// The image's tour plan file.
inline std::filesystem::path ImageTourPlanFile(const std::filesystem::path& image) {
  return image / "Storage" / "Settings" / "Navigation" / "tourplan.xml";
}
