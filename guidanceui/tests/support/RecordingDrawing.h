// A drawing that writes down what the icon asks of it, one text per call, so that tests read the
// icon's geometry: "pen 1 0,0,0", "pen none", "brush 255,255,255", "rect 0,0,60,60",
// "polygon (1,2) (3,4)", "circle 29,29 6", "line 1,2 3,4", "arc 1,2 3,4 from 5,6 to 7,8 width 8",
// "bitmap text".
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "guidanceui/IconDrawing.h"

// Nothing is drawn: each override appends one text to the list, in call order. Shapes don't carry
// their pen or brush, so a test that cares about colour looks back to the latest "pen" or "brush"
// entry before the shape.
class RecordingDrawing : public IconDrawing {
 public:
  // A null pen is recorded as "pen none", so switching outlines off shows up as a call of its own.
  void SetPen(const SkinPen* pen) override {
    if (pen == nullptr) {
      calls.push_back("pen none");
    } else {
      calls.push_back("pen " + std::to_string(pen->width) + " " + Rgb(pen->colour));
    }
  }
  void SetBrush(const SkinBrush* brush) override {
    calls.push_back(brush == nullptr ? "brush none" : "brush " + Rgb(brush->colour));
  }
  // All four numbers are joined by commas, "rect 0,0,60,60", whereas an ellipse separates its
  // corners by a space, "ellipse 0,0 60,60".
  void Rectangle(int x1, int y1, int x2, int y2) override {
    calls.push_back("rect " + Pair(x1, y1) + "," + Pair(x2, y2));
  }
  // The points are read during the call and not kept; a count of 0 records just "polygon".
  void Polygon(const SkinPoint* points, int count) override {
    std::string text = "polygon";
    for (int i = 0; i < count; ++i) text += " (" + Pair(points[i].x, points[i].y) + ")";
    calls.push_back(text);
  }
  void Circle(int x, int y, int radius) override { calls.push_back("circle " + Pair(x, y) + " " + std::to_string(radius)); }
  void Ellipse(int x1, int y1, int x2, int y2) override {
    calls.push_back("ellipse " + Pair(x1, y1) + " " + Pair(x2, y2));
  }
  void Line(int x1, int y1, int x2, int y2) override { calls.push_back("line " + Pair(x1, y1) + " " + Pair(x2, y2)); }
  void Arc(int x1, int y1, int x2, int y2, int sx, int sy, int ex, int ey, int width) override {
    calls.push_back("arc " + Pair(x1, y1) + " " + Pair(x2, y2) + " from " + Pair(sx, sy) + " to " + Pair(ex, ey) +
                    " width " + std::to_string(width));
  }
  // The reference must not be null, since it is appended as a C string.
  void Bitmap(const char* reference) override { calls.push_back(std::string("bitmap ") + reference); }

  // The calls that begin with the prefix.
  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
      // Searching backwards from position 0 can match only at the start. "pen" finds both "pen
      // none" and "pen 1 0,0,0"; an empty prefix returns every call.
      if (call.rfind(prefix, 0) == 0) found.push_back(call);
    }
    return found;
  }

  // Grows until the test clears it.
  std::vector<std::string> calls;

 private:
  static std::string Pair(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }
  static std::string Rgb(const Colour& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
  }
};
