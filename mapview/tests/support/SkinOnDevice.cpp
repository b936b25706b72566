/*
 * Builds a small program folder on the test device and loads a skin from it. The constructor
 * writes the skin text and a generated image before it opens the session, since the load needs the
 * skin file in place. A failure is kept as text in error_ and reported by Ready, so tests ask
 * Ready before they use Manager. Later writes and removals of files reset the skin file search
 * first.
 */
#include "support/SkinOnDevice.h"

#include <filesystem>
#include <fstream>

#include "graphics/surface/DibSurface.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "skin/SkinResourcePath.h"
#include "tools/skinform/SkinFormSession.h"

namespace {

bool WriteImage(const std::string& path) {
  Surface* surface = CreateDibSurface(SkinOnDevice::kImageWidth, SkinOnDevice::kImageHeight, PixelFormats::kRgb24);
  if (surface == nullptr || surface->GetBits() == nullptr) return false;
  for (int y = 0; y < SkinOnDevice::kImageHeight; ++y) {
    for (int x = 0; x < SkinOnDevice::kImageWidth; ++x) {
      // Tested in this order so that magenta wins: x = 0 and 32 are magenta, 1 to 31 red, 33 to 63
      // green.
      const Colour c = x % 32 == 0 ? SkinOnDevice::Magenta() : x < 32 ? SkinOnDevice::Red() : SkinOnDevice::Green();
      // Rows are stepped by the stride, not by width times three, and a 24-bit DIB stores blue
      // first.
      std::uint8_t* pixel = surface->GetBits() + static_cast<std::size_t>(y) * surface->GetStride() + x * 3;
      pixel[0] = c.blue;
      pixel[1] = c.green;
      pixel[2] = c.red;
    }
  }
  const bool written = ce::WriteBitmapPng(surface->GetBitmapHandle(), path);
  surface->Release();
  return written;
}

Colour Rgb(int r, int g, int b) {
  Colour c;
  c.SetRgba(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255);
  return c;
}

}  // namespace

Colour SkinOnDevice::Red() { return Rgb(200, 0, 0); }
Colour SkinOnDevice::Green() { return Rgb(0, 160, 0); }
Colour SkinOnDevice::Magenta() { return Rgb(255, 0, 255); }

SkinOnDevice::SkinOnDevice() {
  ResetSkinFileSearch();
  // The program folder of the module path.
  const std::u16string module = ce::GetModulePath();
  // Cuts at the last backslash, so \A\B.exe gives \A, which is then mapped to a host path.
  program_ = ce::MapDevicePath(module.substr(0, module.rfind(u'\\')));
  std::filesystem::create_directories(program_ + "/roadicon");
  std::filesystem::create_directories(program_ + "/tti");
  std::filesystem::create_directories(program_ + "/poi");
  std::ofstream(program_ + "/Icons.skn") << "System { framename : Icons; }\n";
  if (!WriteImage(program_ + "/shields.png")) {
    error_ = "cannot write shields.png";
    return;
  }
  session_ = std::make_unique<SkinFormSession>(480, 272);
  session_->LoadSkin("Icons.skn", "res\\gb\\", &error_);
}

SkinOnDevice::~SkinOnDevice() {
  session_.reset();
  ResetSkinFileSearch();
}

// A failed image leaves no session, while a failed load leaves one and shows only in error_, so
// both are checked.
bool SkinOnDevice::Ready(std::string* error) const {
  if (error != nullptr) *error = error_;
  return session_ != nullptr && error_.empty();
}

SkinManager* SkinOnDevice::Manager() const { return session_ != nullptr ? session_->Manager() : nullptr; }

bool SkinOnDevice::WriteFile(const std::string& name, const std::string& bytes) const {
  // The resource search remembers the last path it found; a test's file is found afresh.
  ResetSkinFileSearch();
  std::ofstream out(program_ + "/" + name, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Flushed before the stream is tested, so an error in writing buffered bytes gives false, as
  // does a file that did not open.
  return static_cast<bool>(out.flush());
}

bool SkinOnDevice::WriteRoadIconFile(const std::string& bytes) const { return WriteFile("roadicon/roadicons.ri", bytes); }

bool SkinOnDevice::WriteTtiEventFile(const std::string& bytes) const { return WriteFile("tti/tti.te", bytes); }

bool SkinOnDevice::WritePoiFile(const std::string& bytes) const { return WriteFile("poi/poi.pc", bytes); }

void SkinOnDevice::RemoveTtiEventFile() const {
  ResetSkinFileSearch();
  std::filesystem::remove(program_ + "/tti/tti.te");
}

void SkinOnDevice::RemoveRoadIconFile() const {
  ResetSkinFileSearch();
  std::filesystem::remove(program_ + "/roadicon/roadicons.ri");
}
