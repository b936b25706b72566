// The shared base of a byte channel: its reader, device and writer parts in one object.
#pragma once

#include "foundation/Stream.h"

class DeviceStreamBase : public StreamReader, public DeviceStream, public StreamWriter {
 public:
  ~DeviceStreamBase() override = default;

  StreamReader* GetReader() override { return this; }
  StreamWriter* GetWriter() override { return this; }
  int IoControl(std::uint32_t, const void*, std::uint32_t, void*, std::uint32_t, std::uint32_t& returned) override {
    returned = 0;
    return kStreamOk;
  }

  // Reader operations that a channel does not support do nothing and answer 0.
  int ResetInput() override { return kStreamOk; }
  int ArmDataEvent() override { return kStreamOk; }
  int WaitDataEvent() override { return kStreamOk; }
  int DisarmDataEvent() override { return kStreamOk; }
  int Cancel() override { return kStreamOk; }
  int SetTimeout(std::uint32_t) override { return kStreamOk; }
  std::uint32_t GetTimeout() override { return 0; }

  // The parts of a possibly null channel.
  static StreamReader* ReaderOf(DeviceStreamBase* stream) { return stream ? stream->GetReader() : nullptr; }
  static StreamWriter* WriterOf(DeviceStreamBase* stream) { return stream ? stream->GetWriter() : nullptr; }
};
