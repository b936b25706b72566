/*
 * Turns install.ini text into an InstallManifest and back, and checks the names and paths in it.
 * The three path checks share one pattern: test the length and the first character, cut the text
 * at separators with empty parts kept, then judge each part. ParseInstallManifest runs the
 * destination and link checks on a value before storing it and puts the line number in front of
 * their reason. The first problem ends a check, and its message goes to the caller's error string.
 */
#include "platform/cabinstaller/InstallManifest.h"

namespace ce {

namespace {

// Returns false on every call, so that a check can report and leave in one return statement; a
// null error drops the message.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// One component of a device name; `what` names the path in the message.
bool CheckComponent(std::string_view component, std::string_view what, std::string* error) {
  if (component.empty()) return Fail(error, std::string(what) + " has an empty component");
  if (component == "." || component == "..") return Fail(error, std::string(what) + " contains \"" + std::string(component) + "\"");
  for (char c : component) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative where char is signed and
    // pass for control characters.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || std::string_view("*?\"<>|:").find(c) != std::string_view::npos) {
      return Fail(error, std::string(what) + " holds a character that a device name cannot hold");
    }
  }
  return true;
}

// The components between separators, empty ones kept (so that "a\\b" is seen).
std::vector<std::string_view> SplitKeepingEmpty(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Runs one step past the last character to push the final part, so the result has at least one
  // element: an empty path gives one empty part. The views point into path and live no longer than
  // its text.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

std::vector<std::string> PathComponents(std::string_view path) {
  std::vector<std::string> components;
  for (std::string_view part : SplitKeepingEmpty(path)) {
    if (!part.empty()) components.emplace_back(part);
  }
  return components;
}

bool CheckMemberName(std::string_view name, std::string* error) {
  const std::string what = "member \"" + std::string(name.substr(0, kMaxMemberNameChars)) + "\"";
  if (name.empty()) return Fail(error, "a member has no name");
  if (name.size() > kMaxMemberNameChars) return Fail(error, what + " has a name over " + std::to_string(kMaxMemberNameChars) + " characters");
  if (name[0] == '\\' || name[0] == '/') return Fail(error, what + " is absolute");
  // Tested before the components, whose character check would refuse the colon too, but with a
  // less exact message.
  if (name.find(':') != std::string_view::npos) return Fail(error, what + " names a drive");
  for (std::string_view part : SplitKeepingEmpty(name)) {
    if (!CheckComponent(part, what, error)) return false;
  }
  return true;
}

bool CheckDestination(std::string_view destination, std::string* error) {
  const std::string what = "destination \"" + std::string(destination.substr(0, kMaxDestinationChars)) + "\"";
  if (destination.size() > kMaxDestinationChars) return Fail(error, what + " is over " + std::to_string(kMaxDestinationChars) + " characters");
  if (destination.empty() || destination[0] != '\\') return Fail(error, what + " is not an absolute device path");
  const std::vector<std::string_view> parts = SplitKeepingEmpty(destination.substr(1));
  // The leading separator is already cut off, so "\" alone leaves one empty part. A trailing
  // separator also leaves an empty part, which the loop below refuses.
  if (parts.size() == 1 && parts[0].empty()) return Fail(error, what + " is the device root");
  for (std::string_view part : parts) {
    if (!CheckComponent(part, what, error)) return false;
  }
  // The loop has refused empty components, so parts[0] has a first character. Only the top
  // component is tested: "\.x" is refused, "\Storage\.x" passes this line.
  if (parts[0][0] == '.') return Fail(error, what + " lies in the simulator's own files");
  return true;
}

bool CheckLinkTarget(std::string_view target, std::string* error) {
  const std::string what = "link target \"" + std::string(target.substr(0, 200)) + "\"";
  if (target.size() > kMaxLinkTargetBytes) return Fail(error, what + " is too long");
  if (target.empty() || target[0] != '/') return Fail(error, what + " is not an absolute host path");
  // Looser than the device rules: empty components and characters such as ':' or '*' pass. A
  // backslash separates here too, so "/a\..\b" is refused.
  for (std::string_view part : SplitKeepingEmpty(target.substr(1))) {
    if (part == "." || part == "..") return Fail(error, what + " contains \"" + std::string(part) + "\"");
    for (char c : part) {
      if (static_cast<unsigned char>(c) < 0x20) return Fail(error, what + " holds a control character");
    }
  }
  return true;
}

bool ParseInstallManifest(std::string_view text, InstallManifest& manifest, std::string* error) {
  // Reset first and then filled line by line, so after a false return the manifest may hold part
  // of the file.
  manifest = InstallManifest{};
  if (text.size() > kMaxManifestBytes) return Fail(error, "install.ini is over " + std::to_string(kMaxManifestBytes) + " bytes");
  bool haveDestination = false;
  bool haveVersion = false;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Without a final newline end is text.size(), so start lands one past it and the loop ends.
    start = end + 1;
    // Counted before blank lines are skipped, so that the number in a message is the line's place
    // in the file.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::string where = "install.ini line " + std::to_string(lineNumber) + ": ";
    // The first '=' splits, so a value may hold further ones. Nothing is trimmed: "version =1" has
    // the key "version " with its blank and is refused as unknown.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return Fail(error, where + "no \"key=value\"");
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    std::string why;
    if (key == "destination") {
      if (haveDestination) return Fail(error, where + "a second destination");
      if (!CheckDestination(value, &why)) return Fail(error, where + why);
      manifest.destination = value;
      haveDestination = true;
    } else if (key == "version") {
      if (haveVersion) return Fail(error, where + "a second version");
      if (value.empty()) return Fail(error, where + "an empty version");
      for (char c : value) {
        if (static_cast<unsigned char>(c) < 0x20) return Fail(error, where + "a control character in the version");
      }
      manifest.version = value;
      haveVersion = true;
    } else if (key == "link") {
      if (manifest.links.size() >= kMaxLinks) return Fail(error, where + "more than " + std::to_string(kMaxLinks) + " links");
      // The first comma ends the member name and later ones belong to the target: "a.exe,/x,y"
      // links a.exe to "/x,y".
      const std::size_t comma = value.find(',');
      if (comma == std::string_view::npos) return Fail(error, where + "a link without \"member,target\"");
      PackageLink link{std::string(value.substr(0, comma)), std::string(value.substr(comma + 1))};
      if (!CheckMemberName(link.member, &why) || !CheckLinkTarget(link.target, &why)) return Fail(error, where + "link " + why);
      manifest.links.push_back(std::move(link));
    } else {
      return Fail(error, where + "unknown key \"" + std::string(key.substr(0, 40)) + "\"");
    }
  }
  if (!haveDestination) return Fail(error, "install.ini names no destination");
  if (!haveVersion) return Fail(error, "install.ini names no version");
  return true;
}

// Writes the fields as they stand, without running the checks; those run when the text is parsed.
std::string FormatInstallManifest(const InstallManifest& manifest) {
  std::string text = "destination=" + manifest.destination + "\r\nversion=" + manifest.version + "\r\n";
  for (const PackageLink& link : manifest.links) text += "link=" + link.member + "," + link.target + "\r\n";
  return text;
}

}  // namespace ce
