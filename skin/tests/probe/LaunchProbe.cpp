// The program that launcher-button tests and the shell's tests start: appends its arguments, one
// line per start, to "launched.txt" in the device root it inherits, and the navigator's values
// that the shell hands over (`LangID`, `TimeZone` and `CurrentPsf` of the settings file
// \Storage\Settings\Navigation\velomar.reg, "-" for a missing one) as one line to
// "launched-values.txt".
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool AppendLine(const std::string& path, const std::string& line) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (file < 0) return false;
  const bool written = write(file, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  close(file);
  return written;
}

// The settings file's text without the high bytes of its UTF-16 (the values are ASCII).
std::string SettingsText(const std::string& root) {
  for (const char* name : {"velomar.reg", "Velomar.reg"}) {
    std::ifstream in(root + "/Storage/Settings/Navigation/" + name, std::ios::binary);
    if (!in) continue;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 2) text.push_back(bytes[i]);
    return text;
  }
  return {};
}

// The value text after "<name>"= up to the line end; "-" when there is none.
std::string Value(const std::string& text, const std::string& name) {
  const std::size_t at = text.find("\"" + name + "\"=");
  if (at == std::string::npos) return "-";
  const std::size_t start = at + name.size() + 3;
  const std::size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

int main(int argc, char** argv) {
  const char* root = std::getenv("VELOMAR_ROOT");
  if (!root || !*root) return 1;
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  const std::string text = SettingsText(root);
  const std::string values =
      "LangID=" + Value(text, "LangID") + " TimeZone=" + Value(text, "TimeZone") + " CurrentPsf=" + Value(text, "CurrentPsf") + "\n";
  const bool ok = AppendLine(std::string(root) + "/launched.txt", line + "\n");
  return ok && AppendLine(std::string(root) + "/launched-values.txt", values) ? 0 : 1;
}
