// The base of the position providers: five operations with fixed default results that no provider
// overrides. They keep their places ahead of the providers' own operations.
#pragma once

class PositionProviderBase {
 public:
  virtual ~PositionProviderBase() = default;
  virtual int Reserved1(int value) { return value; }
  virtual bool Reserved2() { return false; }
  virtual bool Reserved3() { return true; }
  virtual int Reserved4(int value) { return value; }
  virtual bool Reserved5() { return true; }
};
