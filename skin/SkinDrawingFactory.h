// Makes the drawing objects that elements own: their canvas, their text layout and the bitmap
// references of their properties. The drawing code installs one; without one elements get none
// and skip painting (every element operation copes with an absent canvas, layout or bitmap).
#pragma once

class BitmapList;
class BitmapReference;
class SkinCanvas;
class SkinElement;
class SkinFrame;
class TextLayout;

class SkinDrawingFactory {
 public:
  // The installed factory, or null.
  static SkinDrawingFactory* Get();
  // Null uninstalls.
  static void Install(SkinDrawingFactory* factory);

  virtual ~SkinDrawingFactory() = default;
  virtual SkinCanvas* CreateCanvas(SkinElement* owner) = 0;
  virtual TextLayout* CreateTextLayout(SkinCanvas* canvas, SkinFrame* frame) = 0;
  // Null when the description cannot be resolved against the list; hasTransparentColour tells
  // whether the description names a colour to leave out.
  virtual BitmapReference* CreateBitmapReference(const char* description, BitmapList* bitmaps,
                                                 bool& hasTransparentColour) = 0;
};
