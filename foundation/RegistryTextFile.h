// The registry text format (".reg"): UTF-16 little-endian with a byte-order mark, the header line
// "KORVEX Veskar" and an empty line, then one section per key:
//
//   [HKEY_CURRENT_USER\<key path>]
//   "<name>"="<text>"                 text value (no escapes)
//   "<name>"=dword:0000001e           number value, 8 lower-case hex digits
//   "<name>"=hex:\                    binary value; its bytes follow on one continuation line:
//         0a,ff,00                    six spaces, the bytes as two hex digits separated by commas
//   <empty line>
//
// and the sub-keys of each key after it, depth first. The format has no escapes: a text value or
// a name holding a double quote or a line break cannot be written into it, and the settings store
// refuses such values (see SettingsStore).
#pragma once

#include <cstdint>
#include <string>

class StreamReader;

constexpr char16_t kRegistryTextHeader[] = u"KORVEX Veskar";
constexpr char16_t kRegistrySectionPrefix[] = u"[HKEY_CURRENT_USER\\";

// Longest line the import reads whole, in UTF-16 units: a binary value of 65535 bytes (the most a
// setting may hold) on its continuation line, with room to spare. Longer lines are cut and their
// rest read as the next line.
constexpr std::uint32_t kRegistryTextMaxLine = 200000;

// Whether a text can appear in the format as a name or a text value.
bool IsRegistryTextSafe(const std::u16string& text);

// Appends the byte-order mark, the header and the sections of the key below HKEY_CURRENT_USER
// and everything below it. Values the format cannot carry (other types, texts with quotes or
// line breaks) are left out. A key that cannot be opened writes nothing.
void AppendRegistryText(const std::u16string& keyPath, std::u16string& text);

// Reads sections and values line by line and writes them into the registry below
// HKEY_CURRENT_USER (keys created as needed), all in one registry transaction. Other lines, and
// key paths and names too long for the registry, are ignored. False, with the registry as it was
// before, when the reader reports an error or the registry refuses a write.
bool ImportRegistryText(StreamReader& reader);
