// The two files of the destination input that other programs and crashes leave behind: the tour
// plan "tourplan.xml" and the handed-over destination "target.kna".
#include <cmath>
#include <cstdlib>
#include <string>

#include "destination/tourplan/ExternalDestinationFile.h"
#include "destination/tourplan/TourPlanModel.h"
#include "foundation/tests/support/ScriptedReader.h"
#include "fuzz/FuzzTargets.h"

namespace {

class TextWriter : public StreamWriter {
 public:
  int Write(const void* buffer, std::uint32_t length, std::uint32_t& count) override {
    text.append(static_cast<const char*>(buffer), length);
    count = length;
    return kStreamOk;
  }
  std::string text;
};

}  // namespace

// Whatever was read is written back as a file that reads without a fault.
int FuzzTourPlan(const std::uint8_t* data, std::size_t size) {
  TourPlanModel model;
  ScriptedReader input(std::string(reinterpret_cast<const char*>(data), size));
  model.ReadXml(input);
  model.Optimise();
  TextWriter written;
  model.WriteXml(written);
  ScriptedReader again(written.text);
  TourPlanModel reread;
  if (!reread.ReadXml(again)) std::abort();
  return 0;
}

// A coordinate that is kept is a number of degrees within range.
int FuzzExternalDestination(const std::uint8_t* data, std::size_t size) {
  ExternalDestinationFile file;
  file.Parse(reinterpret_cast<const char*>(data), size);
  if (!(std::fabs(file.GetLatitude()) <= 90.0) || !(std::fabs(file.GetLongitude()) <= 180.0)) std::abort();
  return 0;
}
