/*
 * Maps language ids to indexes, indexes to folder codes and code pages, and settles which language
 * is used. ChooseLanguage ties the parts together: it takes a wanted index from its argument, from
 * "Language.reg", from the stored value or from the device, and lets ChooseAvailable match it
 * against the folders that exist below "res\". When the file was read and names another index, the
 * result is written back to it. No state is kept between calls, so files and folders are looked up
 * again on each one.
 */
#include "foundation/LanguageTable.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Sync.h"
#include "platform/Text.h"

namespace {

// The position in this array is the language index, and kLanguages refers to these positions by
// number. The assertion below checks the count but not the order, so a moved entry must be
// followed up in kLanguages by hand.
constexpr const char* kFolderCodes[] = {"default", "gb", "fr", "de", "es", "nl", "cz", "it", "pt",
                                        "dk",      "se", "no", "fi", "pl", "tr", "ru", "gr", "us"};
static_assert(std::size(kFolderCodes) == LanguageTable::kLastIndex + 1);

constexpr char16_t kFileName[] = u"Language.reg";
constexpr char16_t kKeyLine[] = u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings]\r\n";
// Found by an exact, case-sensitive search when reading; the hexadecimal digits must follow
// directly after the colon.
constexpr char16_t kValueText[] = u"\"LangID\"=dword:";
// A registry text file is small; anything larger is not ours.
constexpr ce::DWORD kMaxFileBytes = 64 * 1024;

// Primary languages (low 10 bits of a language id) and their indexes; English depends on the
// sub-language.
struct LanguageIndex {
  std::uint16_t primary;
  std::uint32_t index;
};
constexpr LanguageIndex kLanguages[] = {{12, 2},  {7, 3},   {10, 4},  {19, 5},  {5, 6},   {16, 7},  {22, 8}, {6, 9},
                                        {29, 10}, {20, 11}, {11, 12}, {21, 13}, {31, 14}, {25, 15}, {8, 16}};
constexpr std::uint16_t kEnglish = 9;
constexpr std::uint16_t kUnitedStates = 1;

std::u16string Wide(const String& text) {
  const String wide(kEncodingWide, text);
  return wide.GetWide() ? std::u16string(wide.GetWide(), static_cast<std::size_t>(wide.GetLength())) : std::u16string();
}

// A folder that happens to carry the file's name does not count.
bool Exists(const std::u16string& path) {
  const ce::DWORD attributes = ce::GetFileAttributes(path.c_str());
  return attributes != ce::INVALID_FILE_ATTRIBUTES && !(attributes & ce::FILE_ATTRIBUTE_DIRECTORY);
}

// The folder above a folder path with a trailing backslash ("\" at the root: none).
bool ParentFolder(std::u16string& folder) {
  if (folder.size() <= 1) return false;
  // The search starts before the trailing backslash, so that one is not found again: "\A\B\" has 5
  // characters, the search from position 3 finds position 2, and the cut leaves "\A\".
  const std::size_t slash = folder.rfind(u'\\', folder.size() - 2);
  if (slash == std::u16string::npos) return false;
  folder.resize(slash + 1);
  return true;
}

}  // namespace

String LanguageTable::FolderCode(std::uint32_t index) {
  return index <= kLastIndex ? String(kFolderCodes[index]) : String();
}

std::uint32_t LanguageTable::IndexOfLanguageId(std::uint16_t languageId) {
  const auto primary = static_cast<std::uint16_t>(languageId & 0x3FF);
  // The bits above the low 10 are the sub-language: 0x0409 gives 9 and 1, hence 17; 0x0809 gives 9
  // and 2, hence 1.
  if (primary == kEnglish) return (languageId >> 10) == kUnitedStates ? kLastIndex : kGb;
  for (const LanguageIndex& language : kLanguages) {
    if (language.primary == primary) return language.index;
  }
  // Index 0 is "default", so ChooseAvailable tries that folder before it falls back to the others.
  return 0;
}

std::uint32_t LanguageTable::DeviceLanguageIndex() { return IndexOfLanguageId(ce::GetUserDefaultUILanguage()); }

bool LanguageTable::IsLanguageAvailable(const String& programFolder, std::uint32_t index) {
  // Beyond the last index the folder code would be empty and could name no folder.
  if (index > kLastIndex) return false;
  const std::u16string code = Wide(FolderCode(index));
  const std::u16string pattern = Wide(programFolder) + u"res\\*";
  ce::WIN32_FIND_DATA entry{};
  const ce::HANDLE find = ce::FindFirstFile(pattern.c_str(), &entry);
  if (find == ce::INVALID_HANDLE_VALUE) return false;
  bool found = false;
  // FindFirstFile has already delivered an entry, so it is tested before FindNextFile is asked for
  // another. Testing found first ends the loop at the match.
  do {
    found = (entry.dwFileAttributes & ce::FILE_ATTRIBUTE_DIRECTORY) && ce::NamesEqualNoCase(entry.cFileName, code);
  } while (!found && ce::FindNextFile(find, &entry));
  ce::FindClose(find);
  return found;
}

std::uint32_t LanguageTable::ChooseAvailable(const String& programFolder, std::uint32_t index) {
  if (IsLanguageAvailable(programFolder, index)) return index;
  // Starting at 1 leaves "default" out of the fallbacks; it is chosen only when asked for. The
  // final "us" is returned without its folder having been found.
  for (std::uint32_t candidate = kGb; candidate <= kLastIndex; ++candidate) {
    if (IsLanguageAvailable(programFolder, candidate)) return candidate;  // "gb" first, then in index order
  }
  return kLastIndex;
}

String LanguageTable::LocateLanguageRegFile(const String& settingsFolder) {
  std::u16string folder = Wide(settingsFolder);
  // The name is appended directly, which is why the folder must end with a backslash. The settings
  // folder wins over its parent when both hold the file.
  if (Exists(folder + kFileName)) return String((folder + kFileName).c_str());
  if (ParentFolder(folder) && Exists(folder + kFileName)) return String((folder + kFileName).c_str());
  return String();
}

bool LanguageTable::ReadLanguageRegFile(const String& settingsFolder, std::uint32_t& value) {
  const String path = LocateLanguageRegFile(settingsFolder);
  if (path.IsEmpty()) return false;
  const ce::HANDLE file =
      ce::CreateFile(Wide(path).c_str(), ce::GENERIC_READ, ce::FILE_SHARE_READ, nullptr, ce::OPEN_EXISTING, 0, nullptr);
  if (file == ce::INVALID_HANDLE_VALUE) return false;
  const ce::DWORD size = ce::GetFileSize(file, nullptr);
  // An unknown or excessive size leaves the vector empty, and the test below then fails just as it
  // does for an empty file, with the handle still closed on the way out.
  std::vector<unsigned char> bytes(size == ce::INVALID_FILE_SIZE || size > kMaxFileBytes ? 0 : size);
  ce::DWORD read = 0;
  const bool ok = !bytes.empty() && ce::ReadFile(file, bytes.data(), size, &read, nullptr) && read == size;
  ce::CloseHandle(file);
  if (!ok) return false;
  std::u16string text;
  // Joins byte pairs with the low byte first, the order WriteLanguageRegFile uses. The byte order
  // mark stays in the text, which does no harm because the value is searched for anywhere.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  const std::size_t at = text.find(kValueText);
  if (at == std::u16string::npos) return false;
  std::uint32_t number = 0;
  // Stops at the first character that is not a hexadecimal digit, such as a line end or the
  // closing zero: "00000011" gives 1 * 16 + 1 = 17.
  for (std::size_t i = at + std::char_traits<char16_t>::length(kValueText); i < text.size(); ++i) {
    const char16_t c = text[i];
    int digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      break;
    }
    number = number * 16 + static_cast<std::uint32_t>(digit);
  }
  value = number;
  return true;
}

bool LanguageTable::WriteLanguageRegFile(const String& settingsFolder, std::uint32_t index) {
  const String path = LocateLanguageRegFile(settingsFolder);
  if (path.IsEmpty()) return false;
  // TRUNCATE_EXISTING fails when the file is gone, so none is created, and it empties the file, so
  // the whole text has to be written anew.
  const ce::HANDLE file = ce::CreateFile(Wide(path).c_str(), ce::GENERIC_READ | ce::GENERIC_WRITE, 0, nullptr,
                                         ce::TRUNCATE_EXISTING, 0, nullptr);
  if (file == ce::INVALID_HANDLE_VALUE) return false;
  // Eight hexadecimal digits, as the shell writes them and every reader expects.
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(index));
  std::u16string text = u"\uFEFF";
  text += kKeyLine;
  text += kValueText;
  for (const char* d = digits; *d; ++d) text.push_back(static_cast<char16_t>(*d));
  text.push_back(0);
  std::vector<unsigned char> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>(c >> 8));
  }
  ce::DWORD written = 0;
  const bool ok = ce::WriteFile(file, bytes.data(), static_cast<ce::DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  ce::CloseHandle(file);
  return ok;
}

std::uint32_t LanguageTable::ChooseLanguage(const String& programFolder, const String& settingsFolder,
                                            std::uint32_t explicitIndex, std::uint32_t stored) {
  std::uint32_t wanted = explicitIndex;
  std::uint32_t fromFile = 0;
  bool readFile = false;
  if (wanted == 0) {
    readFile = ReadLanguageRegFile(settingsFolder, fromFile);
    // The stored value counts only when the file could not be read. A 0 read from the file leads
    // on to the device's language, not to the stored one.
    wanted = readFile ? fromFile : stored;
  }
  if (wanted == 0) wanted = DeviceLanguageIndex();
  const std::uint32_t chosen = ChooseAvailable(programFolder, wanted);
  // An explicit index skips the reading, so the file then stays as it is. With 0 in the file, a
  // German device and a "res\de" folder, 3 is chosen and written back.
  if (readFile && chosen != fromFile) WriteLanguageRegFile(settingsFolder, chosen);
  return chosen;
}

unsigned LanguageTable::CodePage(std::uint32_t index) {
  if (index > kLastIndex) return 1252;
  // Compares codes rather than indexes, so it does not depend on the order of kFolderCodes.
  const std::string_view folder = kFolderCodes[index];
  if (folder == "cz" || folder == "pl") return 1250;
  if (folder == "ru") return 1251;
  if (folder == "gr") return 1253;
  if (folder == "tr") return 1254;
  return 1252;
}

void LanguageTable::UseCodePageOf(std::uint32_t index) { ce::SetACP(CodePage(index)); }

String LanguageTable::ResourceFolder(std::uint32_t index) {
  String folder(kEncodingNarrow, "res\\");
  folder.Append(FolderCode(index));
  folder.AppendNarrow("\\");
  return folder;
}
