#include "foundation/SkinToolkit.h"

#include <atomic>

namespace {

// Until a toolkit is installed: nothing can be built, so the skin manager's operations fail or
// answer nothing instead of reaching a missing object.
class NullSkinToolkit final : public SkinToolkit {
 public:
  ce::WNDPROC FrameWindowProc() override { return ce::DefWindowProc; }
  ce::WNDPROC EditSubclassProc() override { return ce::DefWindowProc; }
  SkinFrame* CreateFrame(DisplayEnvironment&, void*, bool) override { return nullptr; }
  void DeleteFrame(SkinFrame*) override {}
  void OpenFrame(SkinFrame*) override {}
  void CloseFrame(SkinFrame*) override {}
  void DispatchEvent(SkinFrame*, SEV_EVENT*, std::intptr_t) override {}
  SkinElement* HitTest(SkinFrame*, int, int, int) override { return nullptr; }
  void SetFocus(SkinFrame*, SkinElement*) override {}
  SkinElement* FindFormElement(SkinFrame*, const char*) override { return nullptr; }
  const char* GetText(SkinFrame*, int) override { return nullptr; }
  void SetRootBounds(SkinFrame*, int, int, int, int) override {}
  SkinElement* FindElementById(SkinFrame*, int) override { return nullptr; }
  SkinElement* GetRoot(SkinFrame*) override { return nullptr; }
  SkinForm* GetActiveForm(SkinFrame*) override { return nullptr; }
  SkinFont* GetFont(SkinFrame*, int) override { return nullptr; }
  bool AddBitmap(SkinFrame*, int, const char*) override { return false; }
  bool GetBitmapSize(SkinFrame*, int, int&, int&) override { return false; }
  void ReleaseBitmap(SkinFrame*, int) override {}
  BitmapReference* CreateBitmapReference(SkinFrame*, const char*) override { return nullptr; }
  SkinElement* FindChildByName(SkinElement*, const char*) override { return nullptr; }
  SkinElement* FindChildById(SkinElement*, int) override { return nullptr; }
  int GetId(SkinElement*) override { return -1; }
  int GetWidth(SkinElement*) override { return 0; }
  int GetHeight(SkinElement*) override { return 0; }
  void Invalidate(SkinElement*) override {}
  void Update(SkinElement*) override {}
  const char* GetProperty(SkinElement*, const char*) override { return nullptr; }
  void SetBounds(SkinElement*, int, int, int, int) override {}
  void SetBackground(SkinElement*, BitmapReference*) override {}
  SkinElement* GetFormRoot(SkinForm*) override { return nullptr; }
  void SetFullScreen(SkinForm*) override {}
  FormManager* CreateFormManager() override { return nullptr; }
  void DeleteFormManager(FormManager*) override {}
  void LoadSkinFile(FormManager*, const char*, SkinFrame*, int) override {}
  bool BuildForm(FormManager*, const char*, ElementFactory*, int, SkinFrame*, SkinElement*) override { return false; }
  bool DestroyForm(FormManager*, const char*, SkinFrame*, int) override { return false; }
  ElementFactory* CreateElementFactory(DefaultFocusRenderer*) override { return nullptr; }
  void DeleteElementFactory(ElementFactory*) override {}
  DefaultFocusRenderer* CreateFocusRenderer() override { return nullptr; }
  void DeleteFocusRenderer(DefaultFocusRenderer*) override {}
  FocusRendererSet* CreateFocusRendererSet() override { return nullptr; }
  void DeleteFocusRendererSet(FocusRendererSet*) override {}
};

NullSkinToolkit g_nullToolkit;
std::atomic<SkinToolkit*> g_toolkit{nullptr};

}  // namespace

SkinToolkit* SkinToolkit::Get() {
  SkinToolkit* toolkit = g_toolkit.load();
  return toolkit ? toolkit : &g_nullToolkit;
}

void SkinToolkit::Install(SkinToolkit* toolkit) { g_toolkit.store(toolkit); }
