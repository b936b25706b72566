/*
 * Gives a map layer its default behaviour: queries that deliver nothing, a state, a priority and
 * change flags. A derived layer overrides the queries of the passes it draws and uses SetChanged
 * and NotifyReady to report new data.
 */
#include "engine/MapQueryProvider.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const LayerViewParams& p) {
  return os << "LayerViewParams(unitsPerPixel " << p.unitsPerPixel << ", scale " << p.scale << ")";
}

// Sets idle whatever the state was, so a loading or ready state is forgotten.
void MapQueryProvider::Activate() { state = kStateIdle; }

void MapQueryProvider::Deactivate() { state = kStateOff; }

void MapQueryProvider::Cancel() {}

// The output is left untouched here, as in the other base queries.
int MapQueryProvider::QueryType1(const IntRect&, const LayerViewParams&, std::uint16_t, LayerQueryOutput*) {
  return kQueryFinished;
}

int MapQueryProvider::QueryType32(const IntRect&, const LayerViewParams&, std::uint16_t, LayerQueryOutput*) {
  return kQueryFinished;
}

int MapQueryProvider::QueryType4(const IntRect&, const LayerViewParams&, std::uint16_t, LayerQueryOutput*) {
  return kQueryFinished;
}

int MapQueryProvider::QueryType8(const IntRect&, const LayerViewParams&, std::uint16_t, LayerQueryOutput*) {
  return kQueryFinished;
}

int MapQueryProvider::QueryType16(const IntRect&, const LayerViewParams&, std::uint16_t, LayerQueryOutput*) {
  return kQueryFinished;
}

int MapQueryProvider::QueryType2(const IntRect&, const LayerViewParams&, std::uint16_t, LayerQueryOutput*) {
  return kQueryFinished;
}

int MapQueryProvider::HasChanged(int passType) const {
  switch (passType) {
    case 1: return changed1;
    case 2: return changed2;
    case 4: return changed4;
    case 8: return changed8;
    case 16: return changed16;
    // Pass 32 has a query but no change flag, so it ends here.
    default: return 0;
  }
}

int MapQueryProvider::GetState() const { return state; }

int MapQueryProvider::GetPriority() const { return priority; }

void MapQueryProvider::SetState(int value) { state = value; }

void MapQueryProvider::SetChanged(int passType, bool on) {
  const std::int8_t v = on ? 1 : 0;
  switch (passType) {
    case 1: changed1 = v; break;
    case 2: changed2 = v; break;
    case 4: changed4 = v; break;
    case 8: changed8 = v; break;
    case 16: changed16 = v; break;
    default: break;
  }
}

void MapQueryProvider::NotifyReady() {
  // The pointer is loaded once, so a concurrent SetListener(nullptr) cannot make it null between
  // test and call. The listener must still outlive the call.
  if (LayerReadyListener* l = listener.load()) l->OnLayerReady(this);
}
