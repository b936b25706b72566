// The getting-started viewer's skin as part of the device image: written into the navigator's
// program folder beside the default skin, whose fonts, splash image and language folders it uses.
//   IVCommon.skn, IVForms.skn                     copied from the source folder (data/introviewer)
//   Skin480x272\, Skin320x240\, Skin240x320\      each: IntroViewer.skn and IVLayout.skn (copied),
//       IVNav.png, IVTopic.png                    the page and topic buttons' looks, a row per state
//       IVSlide1.png ... IVSlide7.png             the pages' pictures, drawn at the size's picture box
//   res\<code>\IVTexts.skn                        copied for each language the image ships (a folder
//                                                 res\<code>\ in the output), or for every language
//                                                 of the source with allLanguages
// Every run writes the same bytes.
#pragma once

#include <string>

struct IntroViewerSize {
  int width;
  int height;
  int navWidth;  // a page button
  int navHeight;
  int topicWidth;  // a topic button of the contents page
  int topicHeight;
  int pictureWidth;  // the page's picture box
  int pictureHeight;
};

// 480 x 272, 320 x 240, 240 x 320: the sizes of the constants in each IntroViewer.skn.
const IntroViewerSize* IntroViewerSizes(int& count);

// False with a message when a source cannot be read or an output cannot be made or written.
bool GenerateIntroViewerSkin(const std::string& sourceFolder, const std::string& outputFolder, bool allLanguages,
                             std::string* error);
