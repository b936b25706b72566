// The commands that drive the guidance controller's worker, oldest first: the answer of a map-data
// request (handed to the layer or the context that asked) and the order to work out the next
// junction.
#pragma once

class GuidanceRequester;

class GuidanceCommand {
 public:
  enum Kind : int {
    kRequestDone = 0,
    kGenerate = 1,
  };
  explicit GuidanceCommand(int kind) : kind_(kind) {}
  virtual ~GuidanceCommand() = default;
  int GetKind() const { return kind_; }

 private:
  int kind_;
};

class RequestDoneCommand : public GuidanceCommand {
 public:
  RequestDoneCommand(int requestId, GuidanceRequester* requester, int value)
      : GuidanceCommand(kRequestDone), requestId(requestId), requester(requester), value(value) {}
  int requestId;
  GuidanceRequester* requester;  // may be null
  int value;
};

class GenerateCommand : public GuidanceCommand {
 public:
  GenerateCommand() : GuidanceCommand(kGenerate) {}
};
