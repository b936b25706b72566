// The map add-on painting over real map frames: the compiled Neubrandenburg map drawn at 480 x 272
// as tools/mapframe draws it, flat and tilted, then handed to the add-on host with our add-on
// library behind "dstcom02.dll", which asks the host (command 9 on its poll thread) for the pixel
// of the market place and draws its marker there. The pictures stay in addon-pictures/ beside the
// test program for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devices/addon/dstcomdll/DstComDll.h"
#include "engine/MapPoint.h"
#include "graphics/render/CombinedRenderers.h"
#include "graphics/render/Renderer.h"
#include "mapview/AddOnHost.h"
#include "mapview/MapCanvasAdapter.h"
#include "platform/Device.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/mapframe/MapFrameDrawer.h"
#include "tools/tests/support/BesideTestProgram.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

const GeoCoord kAddOnMarketPlace(53.5575, 13.2610);

TEST(AddOnPaintPicture, TheMarkerLandsOnTheMarketPlaceFlatAndTilted) {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  if (map.path.empty()) GTEST_SKIP() << map.error;
  DriveSession session;
  ASSERT_TRUE(session.OpenMap(map.path)) << session.Error();
  ASSERT_TRUE(session.Start()) << session.Error();
  // Gone before the session stops: its render engine belongs to the session's engine.
  auto drawing = std::make_unique<MapFrameDrawer>();
  MapFrameDrawer& drawer = *drawing;
  std::string error;
  ASSERT_TRUE(drawer.Start(session.GetEngine(), 480, 272, &error)) << error;
  std::filesystem::create_directories(BesideTestProgram("addon-pictures"));

  RegisterDstComDll();
  ce::DeviceConfig config;
  config.libraries = {u"dstcom02.dll"};
  ce::SetDeviceConfig(config);
  AddOnHost::ForgetLibrary();
  DstComScript script;
  script.marker = true;
  script.markerLongitude = kAddOnMarketPlace.longitude;
  script.markerLatitude = kAddOnMarketPlace.latitude;
  ResetDstCom(script);
  AddOnHost host;
  host.Start();
  ASSERT_TRUE(host.HasPollThread());

  for (const bool perspective : {false, true}) {
    SCOPED_TRACE(perspective ? "tilted" : "flat");
    MapFrameView view;
    view.centre = GeoCoord(53.5580, 13.2630);  // the market place lies off the centre
    view.zoom = 3;
    view.perspective = perspective;
    ASSERT_TRUE(drawer.Draw(view));
    // The drawer's renderer draws pixels directly; the program's map canvases have a device
    // context over the same kind of surface, which the add-on needs.
    drawer.GetCanvas()->SetRenderer(CreateCombinedRenderer(drawer.GetSurface()));
    MapPoint market;
    market.SetFromGeoCoord(kAddOnMarketPlace);
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(drawer.Project(market.x, market.y, x, y));
    ResetDstCom(script);
    host.PaintExternal(drawer.GetCanvas(), drawer.Settings(view), GpsFix{});
    const std::vector<std::string> log = GetDstComLog();
    ASSERT_EQ(log.size(), 2u);
    int markerX = -1, markerY = -1;
    ASSERT_EQ(std::sscanf(log[1].c_str(), "marker %d %d", &markerX, &markerY), 2) << log[1];
    // The frame's own projection and the host's conversion agree to a pixel.
    EXPECT_NEAR(markerX, x, 1);
    EXPECT_NEAR(markerY, y, 1);
    EXPECT_EQ(drawer.PixelAt(markerX, markerY), 0xF800F8u);  // magenta as 5:6:5 keeps it
    EXPECT_TRUE(drawer.WritePng(
        BesideTestProgram(std::string("addon-pictures/market_marker_") + (perspective ? "3d" : "flat") + ".png")
            .string()));
  }
  host.Stop();
  drawing.reset();
  session.Stop();
  ce::ResetDeviceConfig();
}

}  // namespace
