// The default skin's file list on a simulated 320 x 240 device: the open-file area builds with its
// text list, which pages through a thousand rows with the hard keys and the pointer; the screen is
// written as a picture for people to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/SkinManager.h"
#include "platform/Input.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Windows.h"
#include "platform/tests/support/DefaultSkinCopy.h"
#include "skin/SkinContainer.h"
#include "skin/SkinForm.h"
#include "skin/SkinFrameImpl.h"
#include "skin/SkinResourcePath.h"
#include "skin/TextListBox.h"
#include "tools/skinform/SkinFormSession.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

class OpenFileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSkinFileSearch();
    ce::input::Reset();
    ASSERT_TRUE(CopyDefaultSkin(ce::MapDevicePath(u"\\Storage\\Velomar")));
    std::string error;
    session_ = std::make_unique<SkinFormSession>(320, 240);
    ASSERT_TRUE(session_->LoadSkin("VMSkin.skn", "res\\gb\\", &error)) << error;
    manager_ = session_->Manager();
    ASSERT_TRUE(session_->ShowForm({"OpenFileArea", 102}, &error)) << error;
    auto* area = static_cast<SkinContainer*>(manager_->FindNodeElement("OpenFileArea"));
    ASSERT_NE(area, nullptr);
    list_ = dynamic_cast<TextListBox*>(area->FindChildByName("FileListBox"));
  }

  void TearDown() override {
    session_.reset();
    ce::input::Reset();
    ResetSkinFileSearch();
  }

  void Key(unsigned virtualKey) {
    const ce::HWND window = static_cast<SkinFrameImpl*>(manager_->GetMainFrame())->GetOwnForm()->GetWindow();
    ce::SendMessage(window, ce::WM_KEYDOWN, virtualKey, 0);
    ce::SendMessage(window, ce::WM_KEYUP, virtualKey, 0);
    ce::RunUntilIdle();
  }

  ce::TestDeviceRoot device_;
  std::unique_ptr<SkinFormSession> session_;
  SkinManager* manager_ = nullptr;
  TextListBox* list_ = nullptr;
};

TEST_F(OpenFileListTest, TheFileListPagesThroughAThousandRows) {
  ASSERT_NE(list_, nullptr) << "the open-file area builds its file list";
  std::vector<std::string> rows;
  for (int i = 0; i < 1000; ++i) rows.push_back("Map file " + std::to_string(i) + ".psf");
  list_->SetEntries(rows, true);
  const int perPage = list_->GetVisibleCount();
  ASSERT_GT(perPage, 1);
  EXPECT_EQ(list_->GetPageCount(), (1000 + perPage - 1) / perPage);
  list_->SetFocus();
  ce::RunUntilIdle();
  // The down key walks the selection; at the page's last row it pages.
  for (int i = 0; i < perPage; ++i) Key(0x28);
  EXPECT_EQ(list_->GetSelectedIndex(), perPage);
  EXPECT_EQ(list_->GetFirstVisibleRow(), perPage);
  EXPECT_EQ(list_->GetCurrentPage(), 2);
  Key(0x26);
  EXPECT_EQ(list_->GetSelectedIndex(), perPage - 1);
  EXPECT_EQ(list_->GetFirstVisibleRow(), 0);
  // A tap on the third row selects it.
  const int x = list_->GetScreenX() + 20;
  const int y = list_->GetScreenY() + 2 * list_->GetEntryHeight() + list_->GetEntryHeight() / 2;
  ce::input::PointerDown(x, y);
  ce::input::PointerUp(x, y);
  ce::RunUntilIdle();
  EXPECT_EQ(list_->GetSelectedIndex(), 2);
  EXPECT_EQ(list_->GetSelectedText(), "Map file 2.psf");
  // Far down the list, by selection.
  list_->Select(777, false);
  EXPECT_EQ(list_->GetFirstVisibleRow(), 777 / perPage * perPage);
  ce::RunUntilIdle();
  const char* env = std::getenv("VELOMAR_PICTURES");
  const std::filesystem::path folder = env && *env ? std::filesystem::path(env) : BesideTestProgram("skin-pictures");
  std::filesystem::create_directories(folder);
  std::string error;
  EXPECT_TRUE(session_->WritePng((folder / "open-file-list.png").string(), &error)) << error;
}

}  // namespace
