/*
 * Moves between the getting-started pages, whose records are skin texts looked up by id. Button
 * actions arrive in OnAction and, like Start, end in Go, which hides the current page, settles the
 * new id in current_ and shows it. ShowView reads the record, numbers the page by walking the
 * chain both ways, and loads its form with a ViewContent that content_ owns. The form works with
 * that object through a raw pointer, so HideView unloads the form before freeing it. Close must
 * therefore run before the navigator is destroyed.
 */
#include "programs/intro/ViewNavigator.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/AppServices.h"
#include "foundation/DisplayEnvironment.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "foundation/SkinToolkit.h"
#include "foundation/TextFunctions.h"
#include "skin/SkinElement.h"

namespace {

const char* SkinText(int id) {
  SkinManager* skin = SkinManager::Instance();
  return skin ? skin->GetText(id) : nullptr;
}

// The number after the first "-" of "View-<id>"; -1 without one.
int ViewNumber(const char* action) {
  // View-12 gives 12. A plain View gives -1, which makes Go show the current page again.
  const char* dash = std::strchr(action, '-');
  return dash ? std::atoi(dash + 1) : -1;
}

}  // namespace

ViewNavigator::ViewNavigator() : texts_(SkinText) {}

ViewNavigator::ViewNavigator(ViewTextLookup texts) : texts_(std::move(texts)) {}

ViewNavigator::~ViewNavigator() = default;

bool ViewNavigator::OnAction(const char* action, SkinElement*) {
  if (!action) return false;
  if (CompareTextsNoCase(action, "Next") == 0) {
    Go(kNext, -1);
  } else if (CompareTextsNoCase(action, "Previous") == 0) {
    Go(kPrevious, -1);
  } else if (CompareTextsNoCaseN(action, "View", 4) == 0) {
    Go(kGiven, ViewNumber(action));
  } else if (CompareTextsNoCase(action, "Exit") == 0) {
    Go(kEnd, -1);
  } else {
    return false;
  }
  return true;
}

void ViewNavigator::Start(int view) {
  AppServices* services = AppServices::Get();
  SettingsStore* store = services ? services->GetSettingsStore() : nullptr;
  int start = kFirstStartView;
  if (store) {
    std::uint32_t seen = 0;
    // The first run with a store ignores the requested view, opens kFirstStartView and sets the
    // mark; later runs use the request. Without a store it is kFirstStartView each time.
    store->ReadDword(String(u"Help"), String(u"GettingStarted"), seen, 0);
    if (seen == 0) {
      store->WriteDword(String(u"Help"), String(u"GettingStarted"), 1);
    } else {
      start = view;
    }
  }
  Go(kFirst, start);
}

void ViewNavigator::Go(int mode, int view) {
  // Must come before current_ changes, because HideView finds the form to unload through the old
  // page's record.
  HideView(current_);
  switch (mode) {
    case kFirst:
      current_ = view != -1 ? view : kContentsView;
      view = current_;
      [[fallthrough]];
    case kGiven:
      if (view == -1) {
        ShowView(current_);
        return;
      }
      // An id outside the range leads to the contents page; one inside it but without a text falls
      // through, and NextView looks for a page after it.
      if (view < ViewRecord::kFirstId || view > ViewRecord::kLastId) view = kContentsView;
      current_ = view;
      if (Exists(current_)) {
        ShowView(current_);
        return;
      }
      [[fallthrough]];
    case kNext:
      // The id is passed by value and the result by reference, so current_ can serve as both. The
      // return value can be ignored: on failure current_ becomes the contents page.
      NextView(current_, current_);
      ShowView(current_);
      return;
    case kPrevious:
      PreviousView(current_, current_);
      ShowView(current_);
      return;
    case kEnd:
      // The page was hidden above, so it is shown again and stays up while the exit request is
      // handled.
      if (SkinManager* skin = SkinManager::Instance()) skin->RequestExit(0);
      ShowView(current_);
      return;
    default:
      return;
  }
}

bool ViewNavigator::Exists(int id) const {
  // The range is tested before the lookup, so texts_ is not asked for ids outside the page range.
  return id >= ViewRecord::kFirstId && id <= ViewRecord::kLastId && texts_ && texts_(id) != nullptr;
}

ViewRecord ViewNavigator::ReadRecord(int id) const {
  return ViewRecord::Parse(Exists(id) ? texts_(id) : nullptr, texts_);
}

bool ViewNavigator::NextView(int id, int& next) const {
  const ViewRecord record = ReadRecord(id);
  // The record's own link wins if its page exists. Otherwise the ids are tried upwards: from 12,
  // with no text for 13, the result is 14 if that has one.
  if (record.next != -1 && Exists(record.next)) {
    next = record.next;
    return true;
  }
  for (int candidate = id + 1; candidate <= ViewRecord::kLastId; ++candidate) {
    if (Exists(candidate)) {
      next = candidate;
      return true;
    }
  }
  next = kContentsView;
  return false;
}

bool ViewNavigator::PreviousView(int id, int& previous) const {
  const ViewRecord record = ReadRecord(id);
  if (record.previous != -1 && Exists(record.previous)) {
    previous = record.previous;
    return true;
  }
  for (int candidate = id - 1; candidate >= ViewRecord::kFirstId; --candidate) {
    if (Exists(candidate)) {
      previous = candidate;
      return true;
    }
  }
  previous = kContentsView;
  return false;
}

// The walk back to the "FirstView" page, step by step instead of recursively: a loop of explicit
// ids ends at the step limit.
std::uint8_t ViewNavigator::CountFromFirst(int id) const {
  for (int steps = 0; steps < kMaxNumberingSteps; ++steps) {
    // The page itself counts as one: if the first page is two steps back, steps is 2 and the
    // position 3. Beyond 255 the result is 0, unknown, instead of a wrapped number.
    if (ReadRecord(id).IsFirst()) return steps + 1 <= 255 ? static_cast<std::uint8_t>(steps + 1) : 0;
    if (!PreviousView(id, id)) return 0;
  }
  return 0;
}

std::uint8_t ViewNavigator::CountToLast(int id, std::uint8_t position) const {
  // The count continues from the position, so without one there is no count either.
  if (position == 0) return 0;
  for (int steps = 0; steps < kMaxNumberingSteps; ++steps) {
    // At position 3 with the last page two steps on, the count is 5.
    if (ReadRecord(id).IsLast()) return position + steps <= 255 ? static_cast<std::uint8_t>(position + steps) : 0;
    if (!NextView(id, id)) return 0;
  }
  return 0;
}

void ViewNavigator::ShowView(int id) {
  const ViewRecord record = ReadRecord(id);
  const std::uint8_t position = CountFromFirst(id);
  const std::uint8_t count = CountToLast(id, position);
  content_ = std::make_unique<ViewContent>(record.title, record.description, record.picture, record.descriptionTitle,
                                           position, count);
  SkinManager* skin = SkinManager::Instance();
  SkinToolkit* toolkit = SkinToolkit::Get();
  SkinElement* root = skin && skin->GetMainFrame() ? toolkit->GetRoot(skin->GetMainFrame()) : nullptr;
  // content_ is already set at this point, so a later HideView still frees it when no form was
  // loaded.
  if (!root || record.form.empty()) return;
  const SkinRect bounds = root->GetLocalRect();
  // DisplayRect takes both x values first, then both y values.
  DisplayRect area{bounds.x1, bounds.x2, bounds.y1, bounds.y2};
  FormBuildRequest request;
  // The request holds pointers into record, area and content_. The first two need to last for the
  // LoadForm call, content_ as long as the form.
  request.name = record.form.c_str();
  request.form = content_.get();
  request.parent = root;
  request.repaint = true;
  request.rect = &area;
  skin->LoadForm(request);
}

void ViewNavigator::HideView(int id) {
  // No content means no page was shown, as on the first Go or after an earlier Close.
  if (!content_) return;
  const ViewRecord record = ReadRecord(id);
  SkinManager* skin = SkinManager::Instance();
  if (record.valid && skin) skin->UnloadForm(record.form.c_str(), 1);
  content_.reset();
}

void ViewNavigator::Close() { HideView(current_); }
