/*
 * Loads a skin file into a frame, and builds, reuses and destroys the element trees of its forms.
 * BuildForm gets a root from CreateFormElements, which has CreateChildren fill it; a child that
 * refers to another form leads back into CreateFormElements. The form's node keeps the built root,
 * and this pointer decides whether the next build reuses the tree, so it must be cleared before
 * the root is deleted.
 */
#include "skin/FormManager.h"

#include <string>

#include "skin/FocusManager.h"
#include "skin/SkinContainer.h"
#include "skin/SkinElementFactory.h"
#include "skin/SkinForm.h"
#include "skin/SkinFormNode.h"
#include "skin/SkinFrameImpl.h"
#include "skin/SkinResourcePath.h"

namespace {

// Gives null for a missing frame, an unknown name or a node of another kind, so the cast is made
// only on form nodes.
SkinFormNode* FindForm(SkinFrameImpl* frame, const char* name) {
  SkinNode* node = frame ? frame->FindFormNode(name) : nullptr;
  return node && node->IsFormNode() ? static_cast<SkinFormNode*>(node) : nullptr;
}

void Bind(SkinForm* form, SkinElement* root, int code) {
  if (!form || !root) return;
  root->AttachForm(form, code);
  form->Attach(root, code);
}

}  // namespace

bool FormManager::LoadSkinFile(const char* name, SkinFrameImpl* frame, int mode) {
  if (!name || !frame) return false;
  const std::string path = ResolveSkinFilePath(name, nullptr);
  if (path.empty()) return false;
  // The resolver below reads the folder at each call, so it must be set before the load and a
  // later change takes effect.
  frame->SetFolder(CopyFolderPath(path));
  // The skin's bitmaps and fonts are searched from the skin's folder.
  frame->SetPathResolver([frame](const char* file) { return ResolveSkinFilePath(file, frame->GetFolder().c_str()); });
  loader_.SetMode(mode);
  return loader_.Load(path.c_str(), *frame);
}

SkinElement* FormManager::CreateFormElements(const char* name, SkinElementFactory* factory, SkinForm* form,
                                             SkinFrameImpl* frame, SkinNode* referencing, SkinRect* rect,
                                             bool& reused, bool& complete) {
  reused = false;
  complete = false;
  SkinFormNode* node = factory ? FindForm(frame, name) : nullptr;
  if (!node) return nullptr;
  // A form that refers to itself, directly or through others, would become its own child.
  if (node->IsBuilding()) return nullptr;
  // The rectangle goes both ways. The first usable one is stored in the node; after that, or when
  // the caller's is empty or has a negative edge, the caller's is overwritten with the node's.
  if (rect) {
    if (rect->IsEmpty() || rect->HasNegativeEdge() || node->hasRect) {
      *rect = node->rect;
    } else {
      node->rect = *rect;
      node->hasRect = true;
    }
  }
  // A form object is bound to one root at a time, so both sides of the old binding are undone
  // before a new one is made.
  if (form && form->GetElement()) {
    SkinElement* old = form->GetElement();
    form->Detach(kRebound);
    old->DetachForm(kRebound);
  }
  if (SkinElement* root = node->GetBuiltRoot()) {
    reused = true;
    complete = true;
    Bind(form, root, kReusedRoot);
    return root;
  }
  SkinContainer* root = factory->CreateContainerWithProps(referencing, node);
  if (!root) {
    // A form description names no class: the factory's plain container takes the form's node.
    root = factory->CreateContainerWithProps(referencing, nullptr);
    if (!root) return nullptr;
    root->SetNode(node);
    root->ReapplyNodeProperties();
    root->ApplyContainerProperties(node);
    if (referencing) root->ApplyContainerProperties(referencing);
  }
  root->SetName(node->name);
  // CreateChildren reads the root from the node, so it is set first. The building mark covers the
  // time until the children are done: if A holds B and B refers to A, the inner request gets null
  // instead of the unfinished root, and both forms count as incomplete.
  node->SetBuiltRoot(root);
  node->SetBuilding(true);
  complete = CreateChildren(node, factory, frame);
  node->SetBuilding(false);
  Bind(form, root, kNewRoot);
  return root;
}

bool FormManager::CreateChildren(SkinFormNode* node, SkinElementFactory* factory, SkinFrameImpl* frame) {
  auto* root = static_cast<SkinContainer*>(node->GetBuiltRoot());
  bool complete = true;
  for (const auto& child : node->GetElementNodes()) {
    SkinElement* element = nullptr;
    const char* formName = child->GetProperty("form");
    if (formName && *formName) {
      bool reused = false;
      bool built = false;
      element = CreateFormElements(formName, factory, nullptr, frame, child.get(), nullptr, reused, built);
      // A reused root may still sit in another container; it is taken out there before it is added
      // here.
      if (element && reused && element->GetParent()) {
        if (SkinElement* parent = element->GetParent(); parent->IsContainer()) {
          static_cast<SkinContainer*>(parent)->RemoveChild(element);
        }
      }
      if (element && !built) complete = false;
    } else {
      element = factory->CreateElement(child.get());
    }
    // A failed child does not stop the build: its siblings are still added, and only the result
    // tells that something is missing.
    if (!element) {
      complete = false;
      continue;
    }
    root->AddChild(element);
  }
  return complete;
}

// False means either that no root was made or that the form was built and shown with some child
// missing.
bool FormManager::BuildForm(const char* name, SkinElementFactory* factory, SkinForm* form,
                            SkinMessageHandler* handler, SkinFrameImpl* frame, SkinElement* parent, bool repaint,
                            bool focus, SkinRect* rect) {
  bool reused = false;
  bool complete = false;
  SkinElement* element = CreateFormElements(name, factory, form, frame, nullptr, rect, reused, complete);
  if (!element) return false;
  auto* root = static_cast<SkinContainer*>(element);
  // Painting stays locked until the tree is placed, created and announced as shown.
  root->LockPaint();
  if (handler) root->AddHandler(handler);
  auto* target = parent && parent->IsContainer() ? static_cast<SkinContainer*>(parent) : nullptr;
  if (target && root->GetParent() != target) {
    if (SkinElement* old = root->GetParent(); old && old->IsContainer()) static_cast<SkinContainer*>(old)->RemoveChild(root);
    target->AddChild(root);
  }
  // Registration follows the attachment to the parent, because the focus ring uses the parent and
  // its focus order to find the place.
  if (FocusManager* focusManager = frame->GetFocusManager()) focusManager->Register(root, nullptr, true);
  root->Create();
  root->OnLoaded();
  if (target) target->RecalcViewport();
  // The root takes the focus only when no element has it. SetInitialFocus below runs whatever the
  // focus argument is and may move it on.
  if (focus && !frame->GetFocusedElement() && root->CanFocus()) frame->SetFocus(root);
  root->NotifyFormShown(reused ? kReusedRoot : kNewRoot);
  root->UnlockPaint();
  SetInitialFocus(root);
  if (repaint) root->Invalidate();
  return complete;
}

// Searches depth first in child order and stops at the first match. Having the property is enough,
// its value is not read; an element that asks but cannot take the focus does not end the search.
bool FormManager::FocusFirstAsked(SkinElement* element) {
  const char* asked = element->GetProperty("setfocusonload");
  if (asked && element->CanFocus() && element->GetFrame()) {
    element->GetFrame()->SetFocus(element);
    return true;
  }
  if (!element->IsContainer()) return false;
  for (SkinElement* child : static_cast<SkinContainer*>(element)->GetChildren()) {
    if (FocusFirstAsked(child)) return true;
  }
  return false;
}

void FormManager::SetInitialFocus(SkinElement* element) {
  if (element) FocusFirstAsked(element);
}

// True also for a known form that is not built; false only when the frame has no such form.
bool FormManager::DestroyForm(const char* name, SkinFrameImpl* frame, bool repaint) {
  SkinFormNode* node = FindForm(frame, name);
  if (!node) return false;
  SkinElement* element = node->GetBuiltRoot();
  if (!element) return true;
  auto* root = static_cast<SkinContainer*>(element);
  // Unbuilt from here on: taking the root's window down asks to unload the form again.
  node->SetBuiltRoot(nullptr);
  root->NotifyFormRemoved(0);
  // Area and parent are read before the root is deleted, since the repaint at the end needs them.
  const SkinRect area = root->GetRect();
  root->LockPaint();
  frame->RemoveFromFocus(root, 0);
  root->Destroy();
  SkinElement* parent = root->GetParent();
  if (parent && parent->IsContainer()) static_cast<SkinContainer*>(parent)->RemoveChild(root);
  // Forms nested in this tree have nodes that still point at their roots. These are cleared while
  // the tree can be walked, or a later build would reuse a deleted element.
  UnbindForms(root, frame);
  delete root;
  if (repaint && parent) parent->InvalidateRect(area, false);
  return true;
}

void FormManager::UnbindForms(SkinElement* element, SkinFrameImpl* frame) {
  if (!element) return;
  if (SkinForm* form = element->GetForm()) {
    form->Detach(kRootDestroyed);
    element->DetachForm(kRootDestroyed);
  }
  // The name alone is not enough, since another element may carry it; the node is cleared only if
  // this element is its root.
  if (SkinFormNode* node = FindForm(frame, element->GetName()); node && node->GetBuiltRoot() == element) {
    node->SetBuiltRoot(nullptr);
  }
  if (!element->IsContainer()) return;
  for (SkinElement* child : static_cast<SkinContainer*>(element)->GetChildren()) {
    if (child->IsContainer()) UnbindForms(child, frame);
  }
}
