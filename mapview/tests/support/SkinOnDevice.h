// A skin on a private device for the tests of the map view's icons: a small skin file and the
// images the tests draw, written into the program folder, loaded through the skin manager as the
// program loads its skin. The road icon file of a test is written beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Colour.h"
#include "platform/TestDeviceRoot.h"

class SkinFormSession;
class SkinManager;

class SkinOnDevice {
 public:
  // The image "shields.png" (64 x 16, 24-bit): the left half red, the right half green, its
  // columns 0 and 32 magenta.
  static constexpr int kImageWidth = 64;
  static constexpr int kImageHeight = 16;

  SkinOnDevice();
  ~SkinOnDevice();
  SkinOnDevice(const SkinOnDevice&) = delete;
  SkinOnDevice& operator=(const SkinOnDevice&) = delete;

  // False with a message when the skin did not load.
  bool Ready(std::string* error) const;
  SkinManager* Manager() const;
  // Writes "roadicon\roadicons.ri" of the program folder (bytes as given).
  bool WriteRoadIconFile(const std::string& bytes) const;
  // Removes it.
  void RemoveRoadIconFile() const;
  // Writes "tti\tti.te" of the program folder (bytes as given).
  bool WriteTtiEventFile(const std::string& bytes) const;
  void RemoveTtiEventFile() const;
  // Writes "poi\poi.pc" of the program folder (bytes as given).
  bool WritePoiFile(const std::string& bytes) const;
  // The colours of the image.
  static Colour Red();
  static Colour Green();
  static Colour Magenta();

 private:
  // Writes a file of the program folder (a path below it with forward slashes).
  bool WriteFile(const std::string& name, const std::string& bytes) const;

  ce::TestDeviceRoot root_;
  std::string program_;
  std::unique_ptr<SkinFormSession> session_;
  std::string error_;
};
