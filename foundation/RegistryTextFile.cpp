#include "foundation/RegistryTextFile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/Stream.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/RegistryTransaction.h"

namespace {

constexpr char16_t kCrLf[] = u"\r\n";

void AppendAscii(std::u16string& out, const char* text) {
  while (*text) out.push_back(static_cast<char16_t>(*text++));
}

void AppendHex(std::u16string& out, unsigned value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%0*x", digits, value);
  AppendAscii(out, buffer);
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool StartsWith(const std::u16string& s, const char16_t* prefix) {
  return s.compare(0, std::char_traits<char16_t>::length(prefix), prefix) == 0;
}

std::u16string WithoutLineEnd(std::u16string s) {
  while (!s.empty() && (s.back() == u'\n' || s.back() == u'\r')) s.pop_back();
  return s;
}

void AppendValue(std::u16string& out, const std::u16string& name, ce::DWORD type, const std::vector<ce::BYTE>& data) {
  if (!IsRegistryTextSafe(name)) return;
  std::u16string line = u"\"" + name + u"\"=";
  if (type == ce::REG_SZ) {
    std::u16string value;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
      char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
      if (c == 0) break;
      value.push_back(c);
    }
    if (!IsRegistryTextSafe(value)) return;
    line += u"\"" + value + u"\"";
  } else if (type == ce::REG_DWORD) {
    if (data.size() != 4) return;
    AppendAscii(line, "dword:");
    AppendHex(line, data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<unsigned>(data[3]) << 24), 8);
  } else if (type == ce::REG_BINARY) {
    AppendAscii(line, "hex:\\");
    line += kCrLf;
    AppendAscii(line, "      ");
    for (std::size_t i = 0; i < data.size(); ++i) {
      if (i) line.push_back(u',');
      AppendHex(line, data[i], 2);
    }
  } else {
    return;
  }
  out += line;
  out += kCrLf;
}

void AppendKey(const std::u16string& keyPath, std::u16string& out) {
  ce::HKEY key = nullptr;
  if (ce::RegOpenKeyEx(ce::HKEY_CURRENT_USER, keyPath.c_str(), 0, ce::KEY_READ, &key) != ce::ERROR_SUCCESS) return;
  out += kRegistrySectionPrefix;
  out += keyPath + u"]";
  out += kCrLf;
  // Buffers sized from the key itself, so that every value is written whole.
  ce::DWORD maxName = 0, maxData = 0, maxSubKey = 0;
  ce::RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, &maxSubKey, nullptr, nullptr, &maxName, &maxData,
                      nullptr, nullptr);
  std::vector<char16_t> name(maxName + 1 > ce::kRegMaxName + 1 ? maxName + 1 : ce::kRegMaxName + 1);
  std::vector<ce::BYTE> data(maxData ? maxData : 1);
  for (ce::DWORD index = 0;; ++index) {
    ce::DWORD nameLength = static_cast<ce::DWORD>(name.size());
    ce::DWORD type = 0;
    ce::DWORD size = static_cast<ce::DWORD>(data.size());
    ce::LONG rc = ce::RegEnumValue(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &size);
    if (rc == ce::ERROR_MORE_DATA) {
      // Grown by a writer in the meantime: ask again with room enough.
      if (size > data.size()) data.resize(size);
      nameLength = static_cast<ce::DWORD>(name.size());
      size = static_cast<ce::DWORD>(data.size());
      rc = ce::RegEnumValue(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &size);
    }
    if (rc == ce::ERROR_NO_MORE_ITEMS) break;
    if (rc != ce::ERROR_SUCCESS) {
      if (rc == ce::ERROR_MORE_DATA) continue;
      break;
    }
    AppendValue(out, std::u16string(name.data(), nameLength), type,
                std::vector<ce::BYTE>(data.begin(), data.begin() + size));
  }
  out += kCrLf;
  std::vector<char16_t> subName(ce::kRegMaxName + 1);
  for (ce::DWORD index = 0;; ++index) {
    ce::DWORD length = static_cast<ce::DWORD>(subName.size());
    if (ce::RegEnumKeyEx(key, index, subName.data(), &length, nullptr, nullptr, nullptr, nullptr) != ce::ERROR_SUCCESS)
      break;
    AppendKey(keyPath + u"\\" + std::u16string(subName.data(), length), out);
  }
  ce::RegCloseKey(key);
}

// false when the registry refused the write; a name too long for it is left out.
bool WriteValue(ce::HKEY key, const std::u16string& name, ce::DWORD type, const std::vector<ce::BYTE>& data) {
  const ce::LONG rc = ce::RegSetValueEx(key, name.c_str(), 0, type, data.empty() ? nullptr : data.data(),
                                        static_cast<ce::DWORD>(data.size()));
  return rc == ce::ERROR_SUCCESS || rc == ce::ERROR_INVALID_PARAMETER;
}

}  // namespace

bool IsRegistryTextSafe(const std::u16string& text) { return text.find_first_of(u"\"\r\n") == std::u16string::npos; }

void AppendRegistryText(const std::u16string& keyPath, std::u16string& text) {
  text.push_back(u'\xFEFF');
  text += kRegistryTextHeader;
  text += kCrLf;
  text += kCrLf;
  AppendKey(keyPath, text);
}

bool ImportRegistryText(StreamReader& reader) {
  // One transaction for the whole import: a restore lands whole or not at all, and a file of
  // many values costs one commit instead of one each.
  ce::RegistryTransaction transaction;
  if (!transaction.IsActive()) return false;
  // A line is read in pieces and takes only the room it needs: a buffer for the longest line the
  // format allows, made for every import, cost a settings file of a few values more than reading
  // it (and the fuzzer most of its time for each input).
  constexpr std::uint32_t kPiece = 1024;
  char16_t piece[kPiece + 1];
  bool failed = false;
  auto readLine = [&](std::u16string& line) {
    line.clear();
    for (;;) {
      const auto room = kRegistryTextMaxLine - static_cast<std::uint32_t>(line.size());
      const std::uint32_t capacity = std::min(kPiece, room) + 1;
      std::uint32_t count = 0;
      const int result = StreamReadLine(reader, piece, capacity, count);
      line.append(piece, count);
      if (result != kStreamOk && result != kStreamEnd) failed = true;
      // The line goes on only where the piece was full and did not end it.
      const bool full = count + 1 >= capacity && piece[count - 1] != u'\n';
      if (result != kStreamOk || !full || line.size() >= kRegistryTextMaxLine) break;
    }
    return !line.empty() && !failed;
  };
  ce::HKEY current = nullptr;
  std::u16string line;
  bool first = true;
  while (!failed && readLine(line)) {
    // A file that begins with its first section (as the shell's editor writes one) has the
    // byte-order mark directly before the section's header.
    if (first && !line.empty() && line[0] == u'\xFEFF') line.erase(0, 1);
    first = false;
    if (StartsWith(line, kRegistrySectionPrefix)) {
      std::u16string rest = WithoutLineEnd(line.substr(std::char_traits<char16_t>::length(kRegistrySectionPrefix)));
      std::size_t close = rest.find(u']');
      if (close != std::u16string::npos) rest.resize(close);
      if (current) ce::RegCloseKey(current);
      current = nullptr;
      const ce::LONG rc = ce::RegCreateKeyEx(ce::HKEY_CURRENT_USER, rest.c_str(), 0, nullptr, 0, ce::KEY_ALL_ACCESS,
                                             nullptr, &current, nullptr);
      if (rc != ce::ERROR_SUCCESS) {
        current = nullptr;
        // A path too long for the registry skips its section; any other refusal ends the import.
        failed = rc != ce::ERROR_INVALID_PARAMETER;
      }
      continue;
    }
    if (line.empty() || line[0] != u'"' || !current) continue;
    line = WithoutLineEnd(line);
    std::size_t nameEnd = line.find(u'"', 1);
    std::u16string name = line.substr(1, nameEnd == std::u16string::npos ? std::u16string::npos : nameEnd - 1);
    if (nameEnd == std::u16string::npos) continue;
    std::u16string value = nameEnd + 2 <= line.size() ? line.substr(nameEnd + 2) : std::u16string();
    if (StartsWith(value, u"\"")) {
      std::size_t end = value.find(u'"', 1);
      std::u16string text = value.substr(1, end == std::u16string::npos ? std::u16string::npos : end - 1);
      std::vector<ce::BYTE> data;
      for (char16_t c : text) {
        data.push_back(static_cast<ce::BYTE>(c & 0xFF));
        data.push_back(static_cast<ce::BYTE>(c >> 8));
      }
      data.push_back(0);
      data.push_back(0);
      failed = !WriteValue(current, name, ce::REG_SZ, data);
    } else if (StartsWith(value, u"dword:")) {
      std::uint32_t number = 0;
      for (std::size_t i = 6; i < value.size() && i < 14 && HexDigit(value[i]) >= 0; ++i) {
        number = (number << 4) | static_cast<std::uint32_t>(HexDigit(value[i]));
      }
      failed = !WriteValue(current, name, ce::REG_DWORD,
                           {static_cast<ce::BYTE>(number), static_cast<ce::BYTE>(number >> 8),
                            static_cast<ce::BYTE>(number >> 16), static_cast<ce::BYTE>(number >> 24)});
    } else if (StartsWith(value, u"hex:\\")) {
      std::u16string continuation;
      if (!readLine(continuation)) break;
      std::vector<ce::BYTE> data;
      for (std::size_t i = 6; i + 1 < continuation.size(); i += 3) {
        int high = HexDigit(continuation[i]), low = HexDigit(continuation[i + 1]);
        if (high < 0 || low < 0) break;
        data.push_back(static_cast<ce::BYTE>(high * 16 + low));
      }
      failed = !WriteValue(current, name, ce::REG_BINARY, data);
    }
  }
  if (current) ce::RegCloseKey(current);
  if (failed) return false;
  return transaction.Commit() == ce::ERROR_SUCCESS;
}
