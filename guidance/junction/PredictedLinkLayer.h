// The link that trajectory prediction expects the driver to take after the junction. The rule
// that predicts it writes it here and marks the layer calculated; the rule that creates the
// manoeuvre reads it.
#pragma once

#include "guidance/context/GuidanceLayer.h"

class PredictedLinkLayer : public GuidanceLayer {
 public:
  explicit PredictedLinkLayer(GuidanceContext* context) : GuidanceLayer(context) {}

  // Stores the link (with its direction bit) and sets status 2.
  void SetPredictedLink(int link) {
    predictedLink_ = link;
    status_ = kCalculated;
  }
  int GetPredictedLink() const { return predictedLink_; }

  void OnRequestDone(int /*requestId*/, int /*unused*/, int /*value*/) override {}
  void Reset(int firstLink, int nextLink) override {
    GuidanceLayer::Reset(firstLink, nextLink);
    predictedLink_ = -1;
  }
  void Dump() override {}

 private:
  int predictedLink_ = 0;
};
