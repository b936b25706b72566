// The lines that the script commands "elements" and "mapview" append: " ID=" and the element's text
// in double quotes, or "-" for an element that is not shown.
#pragma once

#include <string>

// The quoted text of element `id` in such a line; "-" when it is hidden, "" when the line does not
// name it.
inline std::string ElementReading(const std::string& line, int id) {
  const std::string key = " " + std::to_string(id) + "=";
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size();
  if (from >= line.size() || line[from] != '"') return "-";
  return line.substr(from + 1, line.find('"', from + 1) - from - 1);
}
