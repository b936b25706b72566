/*
 * Stores the links of the next junction and marks the layer as not calculated; also turns a status
 * into text.
 */
#include "guidance/context/GuidanceLayer.h"

void GuidanceLayer::Reset(int firstLink, int nextLink) {
  firstLink_ = firstLink;
  nextLink_ = nextLink;
  status_ = kNotCalculated;
}

const char* GuidanceLayer::GetStatusName(int status) {
  switch (status) {
    case kNotCalculated: return "Not calculated";
    case kCalculating: return "Calculating";
    case kCalculated: return "Calculated";
    default: return "~~~ CALCULATION ERROR ~~~";
  }
}
