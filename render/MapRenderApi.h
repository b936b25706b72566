// The client interface of a map render engine; every operation may be called from any thread.
#pragma once

#include "foundation/GrowableArray.h"

class IconRegistry;
class MapDrawStyle;
class MapCanvas;
class RenderListener;
struct MapViewSettings;

class MapRenderApi {
 public:
  // Results of SubmitRequest.
  static constexpr int kSubmitEmptyView = 0;
  static constexpr int kSubmitQueued = 1;
  static constexpr int kSubmitRefused = 2;

  virtual ~MapRenderApi() = default;
  // Queues a render of the view into the canvas (the key, not null); the settings are copied.
  // layerIds: the providers to draw, null for all registered ones. 1 queued (the listener is told
  // once), 0 an empty view, 2 refused (no key, or the buffers must grow while a request runs);
  // nothing is told after 0 or 2.
  virtual int SubmitRequest(MapCanvas* key, const MapViewSettings* settings, RenderListener* listener,
                            const IdList* layerIds) = 0;
  // running false: drops the queued requests of the key (0). running true: flags the running
  // request of the key as cancelled; without synchronous the next step completes it and tells the
  // listener's OnRenderCancelled (1); synchronous waits for the running step, discards the
  // prepared data and deletes the request silently (0). 0 when no running request has the key.
  virtual int CancelRequest(MapCanvas* key, RenderListener* listener, bool running, bool synchronous) = 0;
  // Moves the queued requests of the key behind the latest cancelled request passed (else to the
  // end of the queue). Returns 0.
  virtual int DeferRequestsOfKey(MapCanvas* key) = 0;
  // Clears the canvas to the background colour of the renderer's style.
  virtual void ClearCanvas(MapCanvas* canvas) = 0;
  virtual IconRegistry* GetIconRegistry() = 0;
  // The renderer's own copy of its drawing style: the client sets its night flag and reads its
  // background colour while none of its renders runs.
  virtual MapDrawStyle* GetStyle() = 0;
};
