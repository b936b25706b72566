// A map canvas that records what the renderer asks of it, one line per call.
#pragma once

#include <atomic>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Colour.h"
#include "render/MapCanvas.h"
#include "render/PerspectiveView.h"

namespace rendertest {

// Drawing overrides pass a word and their numbers to Log, which appends one text line to calls;
// tests read the lines back through Calls and Count or straight from the vector. Details that a
// line leaves out, such as polygon points and text rectangles, go into vectors of their own. The
// base class works on geometry, a real PerspectiveView owned here. One mutex guards the list of
// lines in Log, Calls and Clear.
class RecordingCanvas : public MapCanvas {
 public:
  // The base is constructed before geometry, so its constructor may keep this address but must not
  // read through it.
  RecordingCanvas() : MapCanvas(&geometry) {}

  void DrawLine(int x1, int y1, int x2, int y2) override { Log("line", x1, y1, x2, y2); }
  void FillRect(int l, int t, int r, int b) override { Log("rect", l, t, r, b); }
  void DrawCircle(int x, int y, int r) override { Log("circle", x, y, r); }
  void DrawEllipse(const GfxRect& b) override { Log("ellipse", b.left, b.top, b.right, b.bottom); }
  void DrawEllipseAt(int x, int y, int rx, int ry) override { Log("ellipse", x, y, rx, ry); }
  void FillPolygon(const ScreenPoint* points, int count) override {
    // The points are copied because the log line carries only their count.
    lastPolygon.assign(points, points + count);
    polygons.push_back(lastPolygon);
    Log("polygon", count);
  }
  void FillPolygonFloat(const FloatPoint2*, int count) override { Log("polygonf", count); }
  void DrawPolyline(const ScreenPoint*, int count) override { Log("polyline", count); }
  void DrawPolylineCopy(const ScreenPoint*, int count) override { Log("polyline", count); }
  void FillFlaggedPolygon(const FlaggedPoint* points, int count) override {
    lastFlagged.assign(points, points + count);
    Log("flagged", count);
  }
  void FillPolygonRings(const FlaggedPoint* points, int count) override {
    int rings = 0;
    // Each point that ends a ring adds one, so a square with a second square inside logs "rings 8
    // 2".
    for (int i = 0; i < count; ++i) rings += points[i].EndOfRing() ? 1 : 0;
    Log("rings", count, rings);
  }
  void FillPolygonRingsFloat(const FloatPoint2*, const bool*, int count) override { Log("ringsf", count); }
  void DrawTextInRect(const GfxRect& rect, const char* text, int angle) override {
    textRects.push_back(rect);
    Log(std::string("text ") + text, angle);
  }
  bool DrawImage(const MapIcon*, int x, int y) override {
    Log("image", x, y);
    return true;
  }
  bool DrawImageInRect(const MapIcon*, const GfxRect& r) override {
    // Logs the same word as DrawImage and only the top left corner, so both kinds of image count
    // together.
    Log("image", r.left, r.top);
    return true;
  }
  void ClearSurface() override { Log("clear"); }
  // Counted apart from the lines, so index and order checks on calls never see it.
  void PrepareFrame() override { ++prepared; }
  void SetPenWidth(std::uint16_t w) override { Log("penwidth", w); }
  void SetPenColor(const Colour& c) override { Log("pen", c.red, c.green, c.blue, c.alpha); }
  void SetPenStyle(int s) override { Log("penstyle", s); }
  void SetBrushColor(const Colour& c) override { Log("brush", c.red, c.green, c.blue, c.alpha); }
  void SetBrushStyle(int s) override { Log("brushstyle", s); }
  void SelectFont(int f) override { Log("font", f); }
  void SetView(const PerspectiveView*) override { Log("view"); }
  void MeasureText(const char*, int& w, int& h, int) override {
    // A fixed size for any text keeps label layout independent of fonts.
    w = 10;
    h = 10;
  }
  void SetClip(int l, int t, int r, int b) override { Log("clip", l, t, r, b); }
  void Begin() override { Log("begin"); }
  void End() override { Log("end"); }
  void Release() override {}

  // The calls whose line starts with the word.
  std::vector<std::string> Calls(const std::string& word) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      // The word must end the line or be followed by a space: "pen" finds "pen 10 10 10 255" but
      // not "penwidth 4".
      if (c.compare(0, word.size(), word) == 0 && (c.size() == word.size() || c[word.size()] == ' ')) out.push_back(c);
    }
    return out;
  }
  int Count(const std::string& word) { return static_cast<int>(Calls(word).size()); }
  // Empties the lines only; the stored polygons, text rectangles and the prepared counter carry
  // on.
  void Clear() {
    std::lock_guard<std::mutex> hold(mutex_);
    calls.clear();
  }

  PerspectiveView geometry;
  std::vector<std::string> calls;
  std::vector<ScreenPoint> lastPolygon;
  std::vector<std::vector<ScreenPoint>> polygons;  // every polygon filled, in order
  std::vector<FlaggedPoint> lastFlagged;
  std::vector<GfxRect> textRects;  // of every text drawn, in order
  std::atomic<int> prepared{0};

 private:
  // The unary plus promotes narrow integers to int, so a byte of 200 is written as the digits 200
  // and not as a character.
  template <typename... Args>
  void Log(const std::string& name, Args... args) {
    std::ostringstream line;
    line << name;
    ((line << ' ' << +args), ...);
    // The line is already formatted here, so the lock covers just the append.
    std::lock_guard<std::mutex> hold(mutex_);
    calls.push_back(line.str());
  }
  std::mutex mutex_;
};

}  // namespace rendertest
