/*
 * Decodes the fixed head of a cabinet from raw bytes: a cursor hands out little-endian fields one
 * after another, so ReadCabHeader must read them in file order, and IsCabinet then judges the
 * filled struct.
 */
#include "platform/cabinstaller/CabHeader.h"

namespace ce {

namespace {

class FieldReader {
 public:
  explicit FieldReader(const std::uint8_t* data) : data_(data) {}
  std::uint8_t U8() { return data_[at_++]; }
  std::uint16_t U16() {
    const std::uint16_t value = static_cast<std::uint16_t>(data_[at_] | (data_[at_ + 1] << 8));
    at_ += 2;
    return value;
  }
  std::uint32_t U32() {
    // The low half is read in its own statement because the operands of | have no fixed evaluation
    // order.
    const std::uint32_t low = U16();
    return low | (static_cast<std::uint32_t>(U16()) << 16);
  }

 private:
  const std::uint8_t* data_;
  std::size_t at_ = 0;
};

}  // namespace

bool ReadCabHeader(const std::uint8_t* data, std::size_t size, CabHeader& header) {
  // The cursor checks no bounds; this test covers the 4 + 5*4 + 2 + 5*2 = 36 bytes read below.
  if (data == nullptr || size < kCabHeaderBytes) return false;
  FieldReader in(data);
  for (std::uint8_t& byte : header.signature) byte = in.U8();
  header.reserved1 = in.U32();
  header.cabinetBytes = in.U32();
  header.reserved2 = in.U32();
  header.firstFileOffset = in.U32();
  header.reserved3 = in.U32();
  header.versionMinor = in.U8();
  header.versionMajor = in.U8();
  header.folderCount = in.U16();
  header.fileCount = in.U16();
  header.flags = in.U16();
  header.setId = in.U16();
  header.cabinetIndex = in.U16();
  return true;
}

bool IsCabinet(const CabHeader& header) {
  return header.signature[0] == 'M' && header.signature[1] == 'S' && header.signature[2] == 'C' &&
         header.signature[3] == 'F' && header.versionMajor == 1;
}

}  // namespace ce
