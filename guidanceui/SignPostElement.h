// A framed text of the next signpost that follows the guidance snapshot itself. Layout 2 (the
// default) shows one composed line: the road number with the direction or the road's name (each
// after its prefix text), else the name alone; layout 1 shows the next street and, in labelled
// rows, the next road's name and the direction; other layouts draw the frame only.
//
// The texts are composed on the engine's thread, under the snapshot's lock, into fresh strings
// that travel in the posted repaint; the user-interface thread lays them out, resizes the element
// and paints. The two threads share nothing mutable: what the engine side compares against is
// its own copy, guarded by the snapshot's lock.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/Observer.h"
#include "skin/SkinElement.h"

class GuidanceInfo;
class TextLayout;

class SignPostElement : public SkinElement, public Observer {
 public:
  static constexpr const char* kClassName = "SignPostElement";
  // The longest text kept; longer ones are cut.
  static constexpr std::size_t kMaxTextLength = 127;

  // The three texts of one composition.
  struct Texts {
    std::string main;       // the first line
    std::string value;      // the road name row
    std::string direction;  // the direction row
    bool operator==(const Texts&) const = default;
  };

  explicit SignPostElement(SkinNode* node);
  ~SignPostElement() override;

  // Set by the element factory before the element is loaded; may be null.
  void SetGuidanceInfo(GuidanceInfo* info) { guidance_ = info; }

  bool OnLoaded() override;
  void Destroy() override;
  void PaintContent(SkinCanvas* canvas) override;
  // A composition arrived: lays it out, takes the height of its text and repaints.
  void OnUserEvent(SEV_USER* event) override;
  // The snapshot's notification (engine thread, snapshot lock held).
  void Update(GuidanceInfo* info, GuidanceChangeSet* changes) override;

  // The texts composed from the snapshot (its lock held) with this element's layout and prefixes.
  Texts Compose(const GuidanceInfo& info) const;
  // The text rectangle, as high as the shown texts and four margins.
  SkinRect GetSignTextRect();

  // The texts shown (user-interface thread).
  const Texts& GetShownTexts() const { return shown_; }
  int GetLabelWidth() const { return labelWidth_; }
  int GetLayoutVersion() const { return layoutVersion_; }

 private:
  void BuildLabels();
  std::unique_ptr<TextLayout> MakeLayout(const std::string& text, int width, int maxLines, const char* breakChars);
  void ShowTexts(const Texts& texts);
  void LeaveGuidance();

  const int margin_ = 2;
  const int spacing_ = 0;
  int labelWidth_ = 10;
  const int gap_ = 4;
  int numberOfLines_ = 2;
  int layoutVersion_ = 2;
  std::string prefixDirection_;
  std::string prefixStreet_;

  // Written when the element leaves the snapshot or the snapshot goes (engine thread).
  std::atomic<GuidanceInfo*> guidance_{nullptr};
  // The last composition; under the snapshot's lock only.
  Texts composed_;

  // User-interface thread only.
  bool listening_ = false;
  Texts shown_;
  std::unique_ptr<TextLayout> mainLayout_;
  std::unique_ptr<TextLayout> valueLayout_;
  std::unique_ptr<TextLayout> directionLayout_;
  std::unique_ptr<TextLayout> label1Layout_;
  std::unique_ptr<TextLayout> label2Layout_;
};
