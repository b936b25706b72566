// The destination controller on the default skin at 480 x 272 with the fake engine, its areas
// opened in the main area as the program opens them. A test adds what its screens need to the
// controller's context (AddToContext) before the controller is initialised.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/screen/tests/support/FakeEngine.h"
#include "destination/controller/DestinationSC.h"
#include "platform/Device.h"
#include "support/KeyboardFixture.h"

class DefaultSkinControllerFixture : public KeyboardFixture {
 protected:
  void SetUp() override {
    KeyboardFixture::SetUp();
    ce::DeviceConfig device;
    device.screenWidth = 480;
    device.screenHeight = 272;
    device.workArea = {0, 0, 480, 272};
    ce::SetDeviceConfig(device);
    ResetPlatformCaches();
    UseDefaultSkin();
    ASSERT_FALSE(HasFatalFailure());
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
    host_->GetMainAreaRect(rect_);
    controller_ = std::make_unique<DestinationSC>();
    DestinationUnitContext context;
    context.engine = &engine_;
    context.host = host_.get();
    AddToContext(context);
    controller_->Activate(nullptr);
    controller_->Init(context);
  }
  void TearDown() override {
    Close();
    if (controller_) controller_->Deactivate();
    controller_.reset();
    KeyboardFixture::TearDown();
    ce::SetModulePath(u"");
  }
  virtual void AddToContext(DestinationUnitContext&) {}

  // The controller's area of that type in the main area.
  SkinForm* Open(int type) {
    Close();
    type_ = type;
    form_ = controller_->CreateArea(type, rect_);
    RunQueued();
    return form_;
  }
  void Close() {
    if (form_ == nullptr) return;
    controller_->DestroyArea(type_, form_);
    form_ = nullptr;
    RunQueued();
  }

  FakeEngine engine_;
  AreaRect rect_;
  std::unique_ptr<DestinationSC> controller_;
  SkinForm* form_ = nullptr;
  int type_ = 0;
};
