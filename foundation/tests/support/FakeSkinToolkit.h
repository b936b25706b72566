// A stand-in for the skin toolkit: frames with an element tree, forms, bitmaps and event queues
// that record what the foundation asks of them. Installs itself while it exists.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/SkinEvent.h"
#include "foundation/SkinToolkit.h"

// Only passed through the skin manager's listener.
class SkinMessage {
 public:
  int type = 0;
};

// A node that owns its children. They are allocated one by one, so a pointer returned by Add stays
// valid while further children are added.
class SkinElement {
 public:
  SkinElement(std::string elementName, int elementId) : name(std::move(elementName)), id(elementId) {}
  SkinElement* Add(const std::string& childName, int childId) {
    children.push_back(std::make_unique<SkinElement>(childName, childId));
    return children.back().get();
  }
  // Searches depth first, starting with the element itself. Where a name occurs twice, the parent
  // comes before its children and an earlier child's whole subtree before a later child.
  SkinElement* FindByName(const std::string& wanted) {
    if (name == wanted) return this;
    for (auto& child : children) {
      if (SkinElement* found = child->FindByName(wanted)) return found;
    }
    return nullptr;
  }
  SkinElement* FindById(int wanted) {
    if (id == wanted) return this;
    for (auto& child : children) {
      if (SkinElement* found = child->FindById(wanted)) return found;
    }
    return nullptr;
  }

  std::string name;
  int id;
  std::vector<std::unique_ptr<SkinElement>> children;
  // Both ends are inclusive, so the initial 0 to -1 is an empty area: its width is -1 - 0 + 1 = 0
  // and no point hits it.
  int xFrom = 0, xTo = -1, yFrom = 0, yTo = -1;
  std::map<std::string, std::string> properties;
  std::string background;
  int invalidations = 0;
  int updates = 0;
};

class SkinForm {
 public:
  // Not owned; CreateFrame points it at the root element inside the same frame.
  SkinElement* root = nullptr;
  bool fullScreen = false;
};

class SkinFont {
 public:
  int number = 0;
};

class BitmapReference {
 public:
  std::string description;
};

class FormManager {};
class ElementFactory {};
class DefaultFocusRenderer {};
class FocusRendererSet {};

class SkinFrame {
 public:
  SkinFrame(void* parentObject, bool isPopup) : parent(parentObject), popup(isPopup), root("root", 0) {}
  // Dispatched events belong to the frame and stay queued until it goes, so they are deleted here.
  ~SkinFrame() {
    for (SEV_EVENT* event : queue) delete event;
  }

  void* parent;
  bool popup;
  SkinElement root;
  SkinForm form;
  bool open = false;
  bool closed = false;
  std::string skinFile;
  std::map<int, std::string> texts;
  std::map<int, std::string> bitmaps;  // id -> file
  std::vector<SEV_EVENT*> queue;
  // Parallel to the queue: the entry at an index belongs to the event at that index.
  std::vector<std::intptr_t> parameters;
  // Built forms by name. They are kept apart from the root's tree, so FindElementById does not
  // find them while FindFormElement does.
  std::map<std::string, std::unique_ptr<SkinElement>> forms;
  SkinElement* focus = nullptr;
};

// Most calls only change the plain data above or a counter, which a test then reads directly. The
// destructor installs null whatever is installed at that moment, so keep only one of these alive
// at a time.
class FakeSkinToolkit : public SkinToolkit {
 public:
  FakeSkinToolkit() { SkinToolkit::Install(this); }
  ~FakeSkinToolkit() override { SkinToolkit::Install(nullptr); }

  // Images the toolkit can load, by file name.
  std::map<std::string, std::pair<int, int>> images;
  // Set to false to make BuildForm fail; the attempt is still recorded.
  bool buildSucceeds = true;

  int framesCreated = 0;
  int framesDeleted = 0;
  // Goes up and down with creation and deletion, so 0 at the end means that each factory was given
  // back.
  int factoriesLive = 0;
  int bitmapsReleased = 0;
  std::vector<std::string> builtForms;
  ElementFactory* lastFactory = nullptr;
  SkinElement* lastParent = nullptr;
  // DeleteFrame does not reset this pointer, so follow it only while the frame lives.
  SkinFrame* lastFrame = nullptr;

  ce::WNDPROC FrameWindowProc() override { return ce::DefWindowProc; }
  ce::WNDPROC EditSubclassProc() override { return ce::DefWindowProc; }

  // The caller owns the new frame and returns it through DeleteFrame; the toolkit does not delete
  // frames left over.
  SkinFrame* CreateFrame(DisplayEnvironment&, void* parent, bool popup) override {
    ++framesCreated;
    lastFrame = new SkinFrame(parent, popup);
    lastFrame->form.root = &lastFrame->root;
    return lastFrame;
  }
  void DeleteFrame(SkinFrame* frame) override {
    // Null is accepted but not counted, so the counter can be compared with framesCreated.
    if (frame) ++framesDeleted;
    delete frame;
  }
  void OpenFrame(SkinFrame* frame) override { frame->open = true; }
  void CloseFrame(SkinFrame* frame) override { frame->closed = true; }
  // Takes over the event, which must come from new because the frame deletes it. Nothing is
  // delivered; the test looks at the queue.
  void DispatchEvent(SkinFrame* frame, SEV_EVENT* event, std::intptr_t parameter) override {
    frame->queue.push_back(event);
    frame->parameters.push_back(parameter);
  }
  // Looks at the root's direct children only, in the order they were added, and the first match
  // wins. The bounds are inclusive: a child from 10 to 19 is hit at 19 but not at 20.
  SkinElement* HitTest(SkinFrame* frame, int x, int y, int) override {
    for (auto& child : frame->root.children) {
      if (x >= child->xFrom && x <= child->xTo && y >= child->yFrom && y <= child->yTo) return child.get();
    }
    return nullptr;
  }
  void SetFocus(SkinFrame* frame, SkinElement* element) override { frame->focus = element; }
  SkinElement* FindFormElement(SkinFrame* frame, const char* formName) override {
    auto it = frame->forms.find(formName ? formName : "");
    return it == frame->forms.end() ? nullptr : it->second.get();
  }
  // The pointer leads into the frame's own map and holds until that text is changed or removed.
  const char* GetText(SkinFrame* frame, int number) override {
    auto it = frame->texts.find(number);
    return it == frame->texts.end() ? nullptr : it->second.c_str();
  }
  void SetRootBounds(SkinFrame* frame, int left, int right, int top, int bottom) override {
    SetBounds(&frame->root, left, right, top, bottom);
  }
  SkinElement* FindElementById(SkinFrame* frame, int id) override { return frame->root.FindById(id); }
  SkinElement* GetRoot(SkinFrame* frame) override { return &frame->root; }
  SkinForm* GetActiveForm(SkinFrame* frame) override { return &frame->form; }
  // One font object serves all calls, so asking for another number also changes the font returned
  // earlier.
  SkinFont* GetFont(SkinFrame*, int number) override {
    font_.number = number;
    return &font_;
  }
  // Only files listed in images can be added. An id already in use takes the new file, which does
  // not count as a release.
  bool AddBitmap(SkinFrame* frame, int id, const char* file) override {
    if (!file || !images.count(file)) return false;
    frame->bitmaps[id] = file;
    return true;
  }
  // The size comes from images at the time of the call. For an unknown id the two outputs stay
  // untouched.
  bool GetBitmapSize(SkinFrame* frame, int id, int& width, int& height) override {
    auto it = frame->bitmaps.find(id);
    if (it == frame->bitmaps.end()) return false;
    width = images[it->second].first;
    height = images[it->second].second;
    return true;
  }
  void ReleaseBitmap(SkinFrame* frame, int id) override {
    // Only an id that was held counts, so releasing it twice adds one.
    if (frame->bitmaps.erase(id)) ++bitmapsReleased;
  }
  // The new reference belongs to the caller until it is passed to SetBackground.
  BitmapReference* CreateBitmapReference(SkinFrame*, const char* description) override {
    if (!description) return nullptr;
    auto* reference = new BitmapReference;
    reference->description = description;
    return reference;
  }
  SkinElement* FindChildByName(SkinElement* container, const char* name) override {
    return container->FindByName(name ? name : "");
  }
  SkinElement* FindChildById(SkinElement* container, int id) override { return container->FindById(id); }
  int GetId(SkinElement* element) override { return element->id; }
  // Inclusive bounds: 0 to 99 gives 100.
  int GetWidth(SkinElement* element) override { return element->xTo - element->xFrom + 1; }
  int GetHeight(SkinElement* element) override { return element->yTo - element->yFrom + 1; }
  void Invalidate(SkinElement* element) override { ++element->invalidations; }
  void Update(SkinElement* element) override { ++element->updates; }
  const char* GetProperty(SkinElement* element, const char* name) override {
    auto it = element->properties.find(name ? name : "");
    // An empty value is reported like a missing property.
    return it == element->properties.end() || it->second.empty() ? nullptr : it->second.c_str();
  }
  void SetBounds(SkinElement* element, int xFrom, int xTo, int yFrom, int yTo) override {
    element->xFrom = xFrom;
    element->xTo = xTo;
    element->yFrom = yFrom;
    element->yTo = yTo;
  }
  // Keeps the description and deletes the reference, so the caller must not use it afterwards and
  // needs a fresh one for each element.
  void SetBackground(SkinElement* element, BitmapReference* reference) override {
    element->background = reference->description;
    delete reference;
  }
  SkinElement* GetFormRoot(SkinForm* form) override { return form->root; }
  void SetFullScreen(SkinForm* form) override { form->fullScreen = true; }
  FormManager* CreateFormManager() override { return &formManager_; }
  // The form manager is a member of the toolkit, so there is nothing to free.
  void DeleteFormManager(FormManager*) override {}
  void LoadSkinFile(FormManager*, const char* name, SkinFrame* frame, int) override { frame->skinFile = name; }
  bool BuildForm(FormManager*, const char* name, ElementFactory* factory, int, SkinFrame* frame,
                 SkinElement* parent) override {
    // Recorded before the success check, so failed attempts appear in the list too.
    builtForms.push_back(name ? name : "");
    lastFactory = factory;
    lastParent = parent;
    if (!buildSucceeds) return false;
    // Building a name again replaces its element, and pointers to the earlier one become invalid.
    frame->forms[name] = std::make_unique<SkinElement>(name, 1000);
    return true;
  }
  bool DestroyForm(FormManager*, const char* name, SkinFrame* frame, int) override {
    // True only if the form existed, so destroying it a second time gives false.
    return frame->forms.erase(name ? name : "") == 1;
  }
  ElementFactory* CreateElementFactory(DefaultFocusRenderer*) override {
    ++factoriesLive;
    return new ElementFactory;
  }
  void DeleteElementFactory(ElementFactory* factory) override {
    --factoriesLive;
    delete factory;
  }
  DefaultFocusRenderer* CreateFocusRenderer() override { return new DefaultFocusRenderer; }
  void DeleteFocusRenderer(DefaultFocusRenderer* renderer) override { delete renderer; }
  FocusRendererSet* CreateFocusRendererSet() override { return new FocusRendererSet; }
  void DeleteFocusRendererSet(FocusRendererSet* set) override { delete set; }

 private:
  SkinFont font_;
  FormManager formManager_;
};

// A posted event that counts its deletion.
class CountedEvent : public SEV_EVENT {
 public:
  // The counter is not owned and must outlive the event. It is atomic, so the deletion may happen
  // on another thread than the one reading the count.
  explicit CountedEvent(std::atomic<int>* deletions, SkinFrame* target = SEV_EVENT::MainFrameTarget()) : deletions_(deletions) {
    SetName("SEV_USER");
    targetFrame = target;
  }
  ~CountedEvent() override { ++*deletions_; }

 private:
  std::atomic<int>* deletions_;
};
