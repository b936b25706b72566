/*
 * Finds where a resource lies by trying folders in a fixed order and taking the first hit.
 * ResolveSkinFilePath answers absolute names at once, then repeats the remembered path for a
 * repeated name, then tries the folder of the last hit, and only then builds the full candidate
 * list. The remembered name and path are program-wide state that is set or cleared as a pair, so
 * the result for a relative name can depend on the searches before it.
 */
#include "skin/SkinResourcePath.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "foundation/DisplayEnvironment.h"
#include "foundation/FileSystem.h"
#include "foundation/SkinManager.h"
#include "foundation/String.h"

namespace {

constexpr size_t kCapacity = 256;      // a path must fit with its terminator
constexpr size_t kMaxRemembered = 127;  // longer names are not remembered

std::string g_lastName;
std::string g_lastPath;

struct Resolution {
  int width;
  int height;
  const char* folder;
};
// The three entries match the array size in ResolutionFoldersFor and the loops up to 3 in
// ResolveSkinFilePath; a further entry needs those changed too.
constexpr Resolution kResolutions[] = {
    {240, 320, "Skin240x320\\"}, {320, 240, "Skin320x240\\"}, {480, 272, "Skin480x272\\"}};

// Paths of 256 characters or more count as missing, without asking the file system.
bool Exists(const std::string& path) { return path.size() < kCapacity && PathExistsText(path.c_str()); }

}  // namespace

const char* const* ResolutionFoldersFor(int width, int height) {
  // The next call on the same thread overwrites this array, so callers use the order before asking
  // for another.
  static thread_local std::array<const char*, 3> order;
  std::vector<Resolution> entries(std::begin(kResolutions), std::end(kResolutions));
  const bool portrait = height > width;
  // Lower pairs come first. A 480x272 screen gives 480x272 (0, 130560), 320x240 (1, -76800) and
  // 240x320 (2, -240), so they are tried in that order.
  auto rank = [&](const Resolution& r) {
    const bool same = (r.height > r.width) == portrait;
    const bool covers = r.width >= width && r.height >= height;
    const int area = r.width * r.height;
    // Same orientation covering (smaller first), same orientation not covering (larger first),
    // then the other orientation by height (portrait screen) or width (landscape screen).
    if (same && covers) return std::make_pair(0, area);
    if (same) return std::make_pair(1, -area);
    return std::make_pair(2, portrait ? -r.height : -r.width);
  };
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const Resolution& a, const Resolution& b) { return rank(a) < rank(b); });
  for (size_t i = 0; i < order.size(); ++i) order[i] = entries[i].folder;
  return order.data();
}

std::string CopyFileBaseName(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CopyFolderPath(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string("\\") : path.substr(0, slash + 1);
}

void ResetSkinFileSearch() {
  g_lastName.clear();
  g_lastPath.clear();
}

std::string ResolveSkinFilePath(const char* name, const char* frameFolder) {
  if (!name || !*name) return {};
  // Absolute names are neither looked up on disk nor remembered.
  if (name[0] == '\\' || (name[0] && name[1] == ':')) return std::strlen(name) < kCapacity ? name : std::string();
  const std::string wanted(name);
  if (!g_lastName.empty() && wanted == g_lastName) return g_lastPath;

  std::string found;
  if (!g_lastPath.empty() && g_lastPath.size() > g_lastName.size()) {
    // A remembered path is always a folder followed by the remembered name, so cutting off the
    // name's length leaves the folder: "\Skin\a.bmp" without "a.bmp" is "\Skin\". A hit here wins
    // over every candidate below.
    const std::string folder = g_lastPath.substr(0, g_lastPath.size() - g_lastName.size());
    if (Exists(folder + wanted)) found = folder + wanted;
  }
  if (found.empty()) {
    const int width = GetScreenWidth();
    const int height = GetScreenHeight();
    const char* const* resolutions = ResolutionFoldersFor(width, height);
    SkinManager* manager = SkinManager::Instance();
    std::string portrait = manager ? manager->GetPortraitFolder() : std::string("SkinP\\");
    std::string landscape = manager ? manager->GetLandscapeFolder() : std::string("SkinL\\");
    const bool upright = height >= width;
    const std::string& orientation = upright ? portrait : landscape;
    const std::string& other = upright ? landscape : portrait;
    std::vector<std::string> candidates;
    const std::string base = manager ? manager->GetFirstSkinText() : std::string();
    const std::string sub = manager ? manager->GetSecondSkinText() : std::string();
    if (!base.empty() && !sub.empty()) {
      for (int i = 0; i < 3; ++i) candidates.push_back(base + resolutions[i] + sub + wanted);
      candidates.push_back(base + orientation + sub + wanted);
      candidates.push_back(base + other + sub + wanted);
      candidates.push_back(base + sub + wanted);
    }
    // Five candidates per folder: the three resolution folders, the screen's own orientation
    // folder, then the folder itself. Unlike the skin base above, the other orientation is not
    // tried.
    auto group = [&](const std::string& folder) {
      for (int i = 0; i < 3; ++i) candidates.push_back(folder + resolutions[i] + wanted);
      candidates.push_back(folder + orientation + wanted);
      candidates.push_back(folder + wanted);
    };
    if (frameFolder && *frameFolder) group(frameFolder);
    String module;
    module.AssignModuleFolder();
    // The module folder comes as wide text; the search works on narrow paths.
    const String program(kEncodingNarrow, module);
    group(program.GetNarrow() ? program.GetNarrow() : "\\");
    for (const std::string& candidate : candidates) {
      if (Exists(candidate)) {
        found = candidate;
        break;
      }
    }
  }
  // A failed search also forgets the last hit, so the next relative name goes through the full
  // candidate list.
  if (found.empty() || wanted.size() > kMaxRemembered) {
    g_lastName.clear();
    g_lastPath.clear();
  } else {
    g_lastName = wanted;
    g_lastPath = found;
  }
  return found;
}
