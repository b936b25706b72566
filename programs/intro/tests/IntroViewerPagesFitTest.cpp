// Every text of the getting-started pages fits its element with the bitmap fonts: the generated
// skin (the skin generator's output, with the navigator's fonts) at each screen size and in each
// language, every page built in the viewer's frame and every text laid out as the element draws it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LanguageTable.h"
#include "foundation/SkinApplication.h"
#include "foundation/SkinManager.h"
#include "foundation/SkinToolkit.h"
#include "foundation/ThreadBinding.h"
#include "platform/Device.h"
#include "platform/MessageLoop.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"
#include "platform/tests/support/DefaultSkinCopy.h"
#include "programs/intro/IntroViewerApp.h"
#include "programs/intro/ViewNavigator.h"
#include "skin/SkinContainer.h"
#include "skin/SkinElement.h"
#include "skin/SkinResourcePath.h"
#include "skin/SkinToolkitImpl.h"
#include "skin/TextLayout.h"
#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

// Gathers the element's own text before those of its children, at any depth. Elements with a null
// or empty text are left out, as they have nothing to fit.
void CollectTextElements(SkinElement* element, std::vector<SkinElement*>& out) {
  if (!element) return;
  if (element->GetText() && *element->GetText()) out.push_back(element);
  if (auto* container = dynamic_cast<SkinContainer*>(element)) {
    for (SkinElement* child : container->GetChildren()) CollectTextElements(child, out);
  }
}

TEST(IntroViewerPages, EveryTextFitsItsElementAtEverySizeInEveryLanguage) {
  const struct {
    int width;
    int height;
  } sizes[] = {{480, 272}, {320, 240}, {240, 320}};
  for (std::uint32_t index = LanguageTable::kGb; index <= LanguageTable::kLastIndex; ++index) {
    // Every language whose viewer texts the made skin holds, in its own code page.
    const std::string language = LanguageTable::FolderCode(index).GetNarrow();
    // A language without its own viewer texts is passed over, not counted as a failure.
    if (!fs::is_regular_file(fs::path(VELOMAR_DEFAULT_SKIN) / "res" / language / "IVTexts.skn")) continue;
    // The code page holds for the whole process, so it is set before any text of the language is
    // loaded and put back at the end of the test.
    LanguageTable::UseCodePageOf(index);
    for (const auto& size : sizes) {
      SCOPED_TRACE(::testing::Message() << language << " " << size.width << "x" << size.height);
      ce::TestDeviceRoot root;
      const fs::path program = fs::path(root.HostFolder()) / "Storage" / "Velomar";
      fs::create_directories(program / "res" / language);
      ASSERT_TRUE(CopyDefaultSkin(program));
      ce::DeviceConfig device;
      device.screenWidth = size.width;
      device.screenHeight = size.height;
      // The work area is the whole screen, so the pages are measured at the full size under test.
      device.workArea = {0, 0, size.width, size.height};
      ce::SetDeviceConfig(device);
      ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
      SkinToolkitImpl::Install();
      ResetSkinFileSearch();
      {
        // The inner block ends the navigator, the app and the application, in that order, before
        // the toolkit is uninstalled below.
        auto application = std::make_unique<SkinApplication>();
        application->InitInstance();
        SkinManager* skin = application->GetSkinManager();
        skin->SetSkinTexts("\\Storage\\Velomar\\", ("res\\" + language + "\\").c_str());
        IntroViewerApp app;
        ASSERT_TRUE(app.LoadSkin("IntroViewer"));
        ViewNavigator navigator;
        // The contents page 9000 and the seven pages after it.
        for (int view = 9000; view <= 9007; ++view) {
          SCOPED_TRACE(view);
          navigator.Go(ViewNavigator::kGiven, view);
          ce::RunUntilIdle();
          ASSERT_NE(navigator.GetContent(), nullptr);
          std::vector<SkinElement*> texts;
          CollectTextElements(navigator.GetContent()->GetRootContainer(), texts);
          // Without a least number of texts, a page that came up empty would pass the checks
          // below.
          EXPECT_GE(texts.size(), 4u);
          for (SkinElement* element : texts) {
            SCOPED_TRACE(element->GetName() ? element->GetName() : "?");
            // The layout holds the lines as they are after wrapping, so a long text is checked
            // line by line for width and as a whole for height.
            TextLayout* layout = element->GetTextLayout();
            ASSERT_NE(layout, nullptr);
            const SkinRect area = element->GetResolvedTextRect();
            for (const TextLayout::Line& line : layout->GetLines()) {
              // The text space is kept free on both sides: an area 200 wide with a space of 4
              // leaves 192 for a line, and exactly 192 still fits.
              EXPECT_LE(line.width, area.Width() - 2 * element->GetTextSpace()) << element->GetText();
            }
            EXPECT_LE(layout->GetTotalHeight(), area.Height()) << element->GetText();
          }
        }
        navigator.Close();
      }
      // Runs what closing the page and ending the application left in the queue, before the
      // toolkit goes.
      ce::RunUntilIdle();
      SkinToolkitImpl::Uninstall();
      ResetSkinFileSearch();
      ce::ResetDeviceConfig();
    }
  }
  LanguageTable::UseCodePageOf(LanguageTable::kGb);
}

}  // namespace
