/*
 * Turns a registry subtree into plain text, so that a test can compare a whole tree as one string.
 * List prints a key's values through Value, then calls itself for the sub-keys; Value decodes by
 * type with the help of Texts and Narrow. All levels append to the same string, parents before
 * children.
 */
#include "support/RegistryListing.h"

#include <vector>

#include "platform/Errors.h"
#include "platform/Registry.h"

namespace {

// Each UTF-16 unit outside ASCII becomes '?', so texts that differ only there list alike.
std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// Reads little-endian UTF-16 up to a zero unit or the end of the data. `next` lands behind the
// terminator: "ab" read from 0 sets it to 6.
std::u16string Texts(const std::vector<ce::BYTE>& data, std::size_t from, std::size_t& next) {
  std::u16string text;
  std::size_t i = from;
  for (; i + 1 < data.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  next = i + 2;
  return text;
}

std::string Value(ce::DWORD type, const std::vector<ce::BYTE>& data) {
  std::size_t next = 0;
  switch (type) {
    case ce::REG_DWORD:
      // The cast keeps a top byte of 0x80 or more from overflowing a signed int and makes the
      // result unsigned: FF FF FF FF lists as 4294967295.
      return data.size() == 4 ? "dword:" + std::to_string(data[0] | (data[1] << 8) | (data[2] << 16) |
                                                          (static_cast<unsigned>(data[3]) << 24))
                              : "dword?";
    case ce::REG_SZ:
      return "sz:\"" + Narrow(Texts(data, 0, next)) + "\"";
    case ce::REG_MULTI_SZ: {
      std::string out = "multi:";
      // Stops at the list's closing zero: "a","b" takes 10 bytes, its texts start at 0 and 4, and
      // at 8 the test 10 < 10 fails.
      for (std::size_t at = 0; at + 2 < data.size(); at = next) {
        if (at > 0) out += ",";
        out += "\"" + Narrow(Texts(data, at, next)) + "\"";
      }
      return out;
    }
    default:
      return "binary:" + std::to_string(data.size()) + " bytes";
  }
}

void List(ce::HKEY root, const std::u16string& path, std::string& out) {
  ce::HKEY key = nullptr;
  if (ce::RegOpenKeyEx(root, path.c_str(), 0, ce::KEY_READ, &key) != ce::ERROR_SUCCESS) return;
  out += "[" + Narrow(path) + "]\n";
  for (ce::DWORD index = 0;; ++index) {
    char16_t name[256];
    ce::DWORD length = 256;
    ce::DWORD type = 0;
    ce::DWORD size = 0;
    // Fetches only name, type and size; the data is read by name once the buffer has that size.
    if (ce::RegEnumValue(key, index, name, &length, nullptr, &type, nullptr, &size) != ce::ERROR_SUCCESS) break;
    std::vector<ce::BYTE> data(size);
    ce::RegQueryValueEx(key, name, nullptr, nullptr, data.data(), &size);
    out += "  " + Narrow(std::u16string(name, length)) + " = " + Value(type, data) + "\n";
  }
  // Names are gathered first so that the key can be closed before the recursion, however deep the
  // tree is.
  std::vector<std::u16string> subKeys;
  for (ce::DWORD index = 0;; ++index) {
    char16_t name[256];
    ce::DWORD length = 256;
    if (ce::RegEnumKeyEx(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ce::ERROR_SUCCESS) break;
    subKeys.emplace_back(name, length);
  }
  ce::RegCloseKey(key);
  for (const auto& sub : subKeys) List(root, path + u"\\" + sub, out);
}

}  // namespace

std::string RegistryListing(ce::HKEY root, const std::u16string& path) {
  std::string out;
  List(root, path, out);
  return out;
}
