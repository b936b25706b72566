/*
 * Sets up a skin in the program folder of a private device and drives its forms through one
 * session. The constructor writes the skin text and the strip image before loading, since the load
 * reads from that folder. Building or closing a form is followed by a run of the message loop, so
 * posted work is done when the call returns. A failed setup is kept as text for the caller to ask
 * about before using forms.
 */
#include "support/OverviewSkin.h"

#include <filesystem>
#include <fstream>

#include "foundation/MainThreadInvoker.h"
#include "foundation/SkinManager.h"
#include "foundation/SkinToolkit.h"
#include "graphics/surface/DibSurface.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "skin/SkinResourcePath.h"
#include "tools/skinform/SkinFormSession.h"

namespace {

bool WriteStrip(const std::string& path) {
  constexpr int kWidth = 64, kHeight = 16;
  static constexpr std::uint8_t kRgb[4][3] = {{200, 0, 0}, {0, 160, 0}, {0, 0, 200}, {128, 128, 128}};
  Surface* surface = CreateDibSurface(kWidth, kHeight, PixelFormats::kRgb24);
  if (surface == nullptr || surface->GetBits() == nullptr) return false;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* pixel = surface->GetBits() + static_cast<std::size_t>(y) * surface->GetStride() + x * 3;
      // Pixels are stored blue first, so the table's columns are read backwards: x = 40 picks
      // entry 2, {0, 0, 200}, and stores 200, 0, 0.
      pixel[0] = kRgb[x / 16][2];
      pixel[1] = kRgb[x / 16][1];
      pixel[2] = kRgb[x / 16][0];
    }
  }
  const bool written = ce::WriteBitmapPng(surface->GetBitmapHandle(), path);
  surface->Release();
  return written;
}

}  // namespace

OverviewSkin::OverviewSkin(const std::string& skinText) {
  ResetSkinFileSearch();
  const std::u16string module = ce::GetModulePath();
  const std::string program = ce::MapDevicePath(module.substr(0, module.rfind(u'\\')));
  std::filesystem::create_directories(program);
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded.
  std::ofstream(program + "/Overview.skn") << skinText;
  if (!WriteStrip(program + "/strip.png")) {
    error_ = "cannot write strip.png";
    return;
  }
  session_ = std::make_unique<SkinFormSession>(480, 272);
  if (!session_->LoadSkin("Overview.skn", "res\\gb\\", &error_)) return;
  MainThreadInvoker::Instance()->CreateHiddenWindow();
}

OverviewSkin::~OverviewSkin() {
  // Posted calls run while the invoker's window and the session still exist; both go afterwards.
  ce::RunUntilIdle();
  MainThreadInvoker::Instance()->Destroy();
  session_.reset();
  ResetSkinFileSearch();
}

// Both tests are needed: a failed strip leaves no session, while a failed load leaves one with its
// error text.
bool OverviewSkin::Ready(std::string* error) const {
  if (error != nullptr) *error = error_;
  return session_ != nullptr && error_.empty();
}

SkinManager* OverviewSkin::Manager() const { return session_ ? session_->Manager() : nullptr; }

// Needs a session, as the manager is used unchecked. The result is taken before the loop runs.
bool OverviewSkin::Open(const char* form, SkinForm* controller, SkinMessageHandler* handler) {
  FormBuildRequest request;
  request.name = form;
  request.form = controller;
  request.handler = handler;
  request.repaint = true;
  request.focus = false;
  const int result = Manager()->LoadForm(request);
  ce::RunUntilIdle();
  return result == SkinManager::kOk;
}

void OverviewSkin::Close(const char* form) {
  Manager()->UnloadForm(form, 0);
  ce::RunUntilIdle();
}

SkinElement* OverviewSkin::Find(const char* name) const { return Manager()->FindElement(name); }
