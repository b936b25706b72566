/*
 * Answers reads from the ring first and turns to the source only when the ring gave nothing,
 * polling it until bytes arrive, it reports an error or the time-out passes.
 */
#include "foundation/BufferedStreamReader.h"

#include "platform/Clock.h"

BufferedStreamReader::BufferedStreamReader(StreamReader* source, std::uint32_t bufferSize)
    : source_(source), ring_(bufferSize) {}

int BufferedStreamReader::Read(void* buffer, std::uint32_t length, std::uint32_t& count) {
  count = ring_.Read(buffer, length);
  if (count > 0) return kStreamOk;
  if (!source_) return kStreamNotOpen;
  std::uint32_t regionLength = 0;
  unsigned char* region = ring_.GetWriteRegion(regionLength);
  if (!region || regionLength == 0) return kStreamOk;
  const std::uint64_t start = ce::GetTickCount64();
  for (;;) {
    std::uint32_t got = 0;
    const int r = source_->Read(region, regionLength, got);
    if (r == kStreamOk) ring_.CommitWrite(got);
    // Checked after the read, so the source gets at least one try and bytes that came late are
    // still handed out.
    if (ce::GetTickCount64() - start > timeoutMs_) {
      if (r != kStreamOk) return r;
      break;
    }
    if (r != kStreamOk) return r;
    if (got > 0) break;
  }
  if (!ring_.IsEmpty()) {
    count = ring_.Read(buffer, length);
    return kStreamOk;
  }
  return kStreamOk;
}

int BufferedStreamReader::ResetInput() {
  ring_.Clear();
  return source_ ? source_->ResetInput() : kStreamOk;
}

int BufferedStreamReader::SetTimeout(std::uint32_t milliseconds) {
  timeoutMs_ = milliseconds;
  // Until this call the source keeps its own time-out, as the constructor sets none.
  if (source_) source_->SetTimeout(kSourceTimeoutMs);
  return kStreamOk;
}
