// The map view state over the real render engine of a whole engine on the compiled Neubrandenburg
// map: the centre renders into the front canvas, and the night design renders again at once with
// the night background, without any change of the view.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/ComponentRegistry.h"
#include "engine/MapPoint.h"
#include "engine/MapQueryProvider.h"
#include "foundation/CriticalSection.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/ThreadBinding.h"
#include "graphics/render/PixelKernels.h"
#include "graphics/render/Renderer.h"
#include "graphics/surface/Surface.h"
#include "mapview/DayNightSwitch.h"
#include "mapview/DefaultMapStyle.h"
#include "mapview/MapCanvasAdapter.h"
#include "mapview/MapViewTarget.h"
#include "mapview/MapViewGeometry.h"
#include "mapview/MapViewState.h"
#include "navengine/NavEngine.h"
#include "platform/MessageLoop.h"
#include "platform/Threads.h"
#include "render/DetailLevelTable.h"
#include "render/MapRenderApi.h"
#include "skin/SkinEvents.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/mapframe/MapFonts.h"
#include "tools/mapframe/MapFrameDrawer.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

const GeoCoord kMapViewStateOnEngineMarketPlace(53.5575, 13.2610);

// A view of 480 x 272 pixels; the rectangles hold the last column and row, 479 and 271, not the
// sizes. The test takes the same lock while it reads the front canvas.
class Element : public MapViewTarget {
 public:
  CriticalSection& GetElementLock() override { return lock_; }
  SkinRect GetElementRect() override { return SkinRect{0, 479, 0, 271}; }
  SkinRect GetLocalRect() override { return SkinRect{0, 479, 0, 271}; }
  // The event is handed over with the call, so it is deleted here, as no frame exists to consume
  // it.
  void PostToFrame(SEV_EVENT* event) override { delete event; }

 private:
  CriticalSection lock_;
};

// Cuts a colour to the bits a 5:6:5 pixel can hold, so that it can equal an unpacked one. The
// night background 155, 138, 87 becomes 152, 136, 80.
std::uint32_t MapViewStateOnEngineReduced(const Colour& c) {
  return (std::uint32_t{c.red & 0xF8u} << 16) | (std::uint32_t{c.green & 0xFCu} << 8) | (c.blue & 0xF8u);
}

// How many pixels of the front canvas have the colour.
int Count(MapCanvasAdapter* canvas, std::uint32_t colour) {
  // The caller holds the element's lock for the whole count. Rows are found by the stride in
  // bytes, which may exceed the width, and each pixel takes two bytes.
  Surface* s = canvas->GetRenderer()->GetSurface();
  int n = 0;
  for (int y = 0; y < s->GetHeight(); ++y) {
    for (int x = 0; x < s->GetWidth(); ++x) {
      const Color4 c = Pixel565::Unpack(s->GetBits() + y * s->GetStride() + 2 * x);
      n += ((std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue) == colour;
    }
  }
  return n;
}

// The same polling as a plain loop with a sleep of 5 ms, here giving up with false after 30
// seconds.
bool MapViewStateOnEngineWaitUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

TEST(MapViewStateOnEngineTest, TheCentreRendersAndTheNightDesignRendersAgainAtOnce) {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  if (map.path.empty()) GTEST_SKIP() << map.error;
  DriveSession session;
  ASSERT_TRUE(session.OpenMap(map.path)) << session.Error();
  ASSERT_TRUE(session.Start()) << session.Error();
  NavEngine* engine = session.GetEngine();
  // The state asks for every active layer: here the roads and the areas only. (With the engine's
  // traffic and item layers active as well, a request of this session never completes.)
  engine->GetComponentRegistry()->activeIds.SetSize(0);
  for (const int layer : {MapFrameDrawer::kRoadLayer, MapFrameDrawer::kAreaLayer}) {
    if (MapQueryProvider* provider = engine->GetComponentRegistry()->Find(layer)) provider->Activate();
    // The id joins the list even if no provider was found for the layer.
    engine->GetComponentRegistry()->activeIds.Add(layer);
  }
  DefaultMapStyle style;
  MapRenderApi* renderer = engine->CreateMapRenderer(1, &style);
  ASSERT_NE(renderer, nullptr);
  MapFonts fonts;
  std::string error;
  ASSERT_TRUE(fonts.Make(&error)) << error;
  {
    Element element;
    DayNightSwitch dayNight(nullptr);
    dayNight.SetMode(DayNightSwitch::kDay);
    MapViewState state;
    state.SetRenderEngine(renderer);
    state.SetFontSource(&fonts);
    state.SetDayNightSwitch(&dayNight);
    state.SetMapElement(&element);
    state.SetViewOptions(true, false);
    state.SetTracking(false);
    MapPoint centre;
    centre.SetFromGeoCoord(kMapViewStateOnEngineMarketPlace);
    GpsFix fix;
    fix.mercatorX = centre.x;
    fix.mercatorY = centre.y;
    state.SetVehicleFix(fix);
    // A reference this time: the writes go into the state's own settings, so they must all happen
    // before EndEdit.
    MapViewSettings& wanted = state.BeginEdit();
    wanted.centreX = centre.x;
    wanted.centreY = centre.y;
    wanted.scale = 5;
    // Resolution and detail layers are both derived from the same 5 metres per pixel as the scale;
    // a change of one value needs the other two changed with it.
    wanted.resolution = static_cast<std::uint16_t>(MetresToMapUnits(5, centre.y));
    wanted.detailLayers.Assign(DetailLevelTable().Lookup(5));
    state.EndEdit();
    ASSERT_TRUE(state.Attach());
    state.Update();
    MapViewSettings rendered;
    // Without this wait the counts below could read a canvas that is not drawn yet.
    ASSERT_TRUE(MapViewStateOnEngineWaitUntil([&] { return !state.IsRenderPending(); }));
    state.GetRenderedSettings(rendered);
    EXPECT_EQ(rendered.centreX, centre.x);
    EXPECT_EQ(rendered.centreY, centre.y);
    Colour day, night;
    DefaultMapStyle(0).GetBackgroundColour(day);
    DefaultMapStyle(1).GetBackgroundColour(night);
    Colour expected;
    expected.SetRgba(155, 138, 87, 255);
    // Pins the night colour itself, so that the counts below cannot pass with some other
    // background.
    ASSERT_EQ(MapViewStateOnEngineReduced(night), MapViewStateOnEngineReduced(expected));
    // The count is set against 146000 pixels, 20 more each way than the element's 480 x 272. The
    // background must cover over a fifth of it, which is more than 29200 pixels.
    const int pixels = 500 * 292;
    {
      // The lock is held for the counts alone and released before the next wait, since the state
      // was given the same lock through the element.
      LockGuard paint(&element.GetElementLock());
      const int dayPixels = Count(state.GetFrontCanvas(), MapViewStateOnEngineReduced(day));
      EXPECT_GT(dayPixels * 5, pixels) << "the background shows between the streets";
      EXPECT_LT(dayPixels, pixels) << "streets were drawn";
      // No night pixel may exist yet, or the count after the switch would prove nothing.
      EXPECT_EQ(Count(state.GetFrontCanvas(), MapViewStateOnEngineReduced(night)), 0);
    }
    // Nothing but the mode changes: no edit and no Update follows. The new render must be pending
    // when this call returns, otherwise the wait ends at once and the counts see the day picture.
    dayNight.SetMode(DayNightSwitch::kNight);
    ASSERT_TRUE(MapViewStateOnEngineWaitUntil([&] { return !state.IsRenderPending(); }));
    {
      LockGuard paint(&element.GetElementLock());
      EXPECT_GT(Count(state.GetFrontCanvas(), MapViewStateOnEngineReduced(night)) * 5, pixels) << "the night background";
      EXPECT_EQ(Count(state.GetFrontCanvas(), MapViewStateOnEngineReduced(day)), 0);
    }
    MapViewSettings after;
    // The first render's settings were kept in rendered, so this shows that only the design
    // changed between the two pictures.
    EXPECT_FALSE(MapViewSettings::Differs(state.GetRenderedSettings(after), rendered)) << "the same view";
    // The state lets go of the element and the renderer while both still exist.
    state.Detach();
  }
  engine->DestroyMapRenderer(renderer);
  session.Stop();
}
