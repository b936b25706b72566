// The map view as the element and the controller see it: the wanted view edited between BeginEdit
// and EndEdit, the rendered view, the front canvas, the vehicle and the placement of the front
// bitmap between two renders; and the colour of the map background.
#pragma once

#include "foundation/Colour.h"
#include "graphics/render/PolygonPoints.h"

class CriticalSection;
class GpsFix;
class MapCanvasAdapter;
class PerspectiveView;
class SkinCanvas;
struct MapViewSettings;

class MapViewModel {
 public:
  virtual ~MapViewModel() = default;
  virtual void Update() = 0;
  virtual void Detach() = 0;
  virtual bool Attach() = 0;
  // The canvas whose bitmap is shown; the caller holds the element's lock.
  virtual MapCanvasAdapter* GetFrontCanvas() = 0;
  virtual void DrawVehicle(SkinCanvas* canvas, PerspectiveView* geometry, const Point& offset,
                           const MapViewSettings& settings) = 0;
  virtual MapViewModel* GetSelf() = 0;
  virtual bool IsAttached() = 0;
  // Enters the settings lock; EndEdit leaves it.
  virtual MapViewSettings& BeginEdit() = 0;
  virtual void EndEdit() = 0;
  virtual MapViewSettings& GetRenderedSettings(MapViewSettings& out) = 0;
  virtual bool SetViewSize(int width, int height) = 0;
  virtual Point& GetBitmapOffset(Point& out, const MapViewSettings& settings, MapCanvasAdapter* canvas) = 0;
  virtual GpsFix& GetVehicleFix(GpsFix& out) = 0;
  // The raw fix record; read and written under the vehicle lock.
  virtual GpsFix& GetRawFix() = 0;
  // Guards the vehicle fix and the raw fix.
  virtual CriticalSection& GetVehicleLock() = 0;
  virtual bool ShowsRawPosition() = 0;
  // The colour around the drawn map. The render worker writes it when a picture is shown while
  // the screen paints: read it through this call, which a model with a worker guards.
  virtual Colour GetBackgroundColour() { return backgroundColour; }

  Colour backgroundColour;
};
