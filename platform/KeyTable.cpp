/*
 * Builds the map from key names to virtual keys. LoadKeyTable starts from the built-in defaults
 * and runs the text of the device root's file over them line by line, so a later line for the same
 * name wins. A rejected line changes nothing and the lines after it still count.
 */
#include "platform/KeyTable.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/Paths.h"

namespace ce {

namespace {

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string KeyTableName(std::string_view name) {
  std::string out(name);
  // tolower is undefined for negative values other than EOF, so a char above 0x7F has to pass
  // through unsigned char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

KeyTable DefaultKeyTable() {
  KeyTable table = {
      {"left", 0x25},   {"up", 0x26},        {"right", 0x27},    {"down", 0x28},   {"return", 0x0D},
      {"escape", 0x1B}, {"backspace", 0x08}, {"pageup", 0x21},   {"pagedown", 0x22}, {"space", 0x20},
      {"f1", 0xC1},     {"f2", 0xC2},        {"f3", 0xC3},       {"f4", 0xC4},     {"f5", 0xC5},
  };
  // Letters map to their upper-case code: 'c' gives 2 + 0x41 = 0x43.
  for (char c = 'a'; c <= 'z'; ++c) table[std::string(1, c)] = static_cast<BYTE>(c - 'a' + 'A');
  for (char c = '0'; c <= '9'; ++c) table[std::string(1, c)] = static_cast<BYTE>(c);
  return table;
}

void ApplyKeyTableText(std::string_view text, KeyTable& table) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    line = line.substr(0, line.find('#'));
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string name = KeyTableName(Trimmed(line.substr(0, eq)));
    const std::string value = Trimmed(line.substr(eq + 1));
    char* stop = nullptr;
    // Base 0 reads the prefix, so "0x41" and "65" give the same key. A number too large for long
    // comes back as its limit and fails the range test.
    const long vk = std::strtol(value.c_str(), &stop, 0);
    // The whole value is the number; a text with a zero byte in it is not.
    if (name.empty() || stop != value.c_str() + value.size() || vk < 0 || vk > 0xFE) continue;
    if (vk == 0) {
      table.erase(name);
    } else {
      table[name] = static_cast<BYTE>(vk);
    }
  }
}

KeyTable LoadKeyTable() {
  KeyTable table = DefaultKeyTable();
  std::ifstream in(GetDeviceRoot() + "/" + kKeyTableFileName, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // If the file cannot be opened the text is empty and the defaults stand.
  ApplyKeyTableText(text, table);
  return table;
}

}  // namespace ce
