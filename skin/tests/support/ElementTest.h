// The fixture of the element tests: a skin application whose skin manager has the recording
// frame as its main frame (posted events land in frame_.events), recording drawing objects, and
// a created root container of 320 x 240 to put elements into.
#pragma once

#include <gtest/gtest.h>

#include "foundation/DeviceEnvironment.h"
#include "foundation/SkinApplication.h"
#include "foundation/SkinManager.h"
#include "platform/Device.h"
#include "support/ElementFakes.h"

class ElementTest : public ::testing::Test {
 protected:
  ElementTest() : frame_(log_), toolkit_(frame_), drawing_(log_), root_(log_, "Root", {0, 319, 0, 239}) {}

  void SetUp() override {
    UseSmallScreen();
    manager_ = GetSkinManager();
    ASSERT_NE(manager_, nullptr);
    ASSERT_EQ(manager_->LoadMainFrame("test.skn", 0), SkinManager::kOk);
    frame_.root = &root_;
    frame_.RegisterElement(&root_, false);
    ASSERT_EQ(root_.Create(), SkinElement::kCreated);
    Clear();
  }

  void TearDown() override {
    RestoreScreen();
  }

  // Puts the element into the root (or the given container) and creates it.
  void AddAndCreate(SkinElement& element, FakeContainer* parent = nullptr) {
    (parent ? *parent : root_).Adopt(element);
    ASSERT_EQ(element.Create(), SkinElement::kCreated);
  }

  void Clear() {
    log_.clear();
    frame_.events.clear();
  }

  // The log lines that start with the prefix.
  CallLog Only(const std::string& prefix) const { return LinesStartingWith(log_, prefix); }

  CallLog log_;
  RecordingFrame frame_;
  EventCatchingToolkit toolkit_;
  RecordingDrawing drawing_;
  SkinApplication app_;
  FakeContainer root_;
  SkinManager* manager_ = nullptr;
};
