/*
 * Splits one line of skin text at its semicolons and assigns the pieces by position; the number of
 * fields decides whether the sixth is a marker or the previous id. The title and description
 * fields go through the lookup while parsing, so the record holds finished texts and needs no
 * lookup later. Lengths are counted in bytes, after the lookup.
 */
#include "programs/intro/ViewRecord.h"

#include <cstdlib>
#include <vector>

#include "foundation/TextFunctions.h"

namespace {

std::string Cut(std::string text, std::size_t chars) {
  if (text.size() > chars) text.resize(chars);
  return text;
}

// A field that reads as a number other than 0 names a skin text (empty when there is none).
std::string TextOrId(const std::string& field, const ViewTextLookup& texts, std::size_t chars) {
  // atoi reads the leading digits only: "500" and "500 km" both name text 500, while "Two" and "0"
  // give 0 and stay as written.
  const int id = std::atoi(field.c_str());
  if (id == 0) return Cut(field, chars);
  const char* text = texts ? texts(id) : nullptr;
  return Cut(text ? text : "", chars);
}

// An empty id field reads as 0, not as the -1 of a record without id fields.
int IdField(const std::string& field) { return std::atoi(field.c_str()); }

}  // namespace

ViewRecord ViewRecord::Parse(const char* text, const ViewTextLookup& texts) {
  ViewRecord record;
  if (!text) return record;
  std::vector<std::string> fields(1);
  for (const char* c = text; *c && *c != '\r' && *c != '\n'; ++c) {
    if (*c != ';') {
      fields.back().push_back(*c);
    } else if (static_cast<int>(fields.size()) < kMaxFields) {
      // Adjacent separators make an empty field, so "a;;b" has three.
      fields.emplace_back();
    } else {
      break;
    }
  }
  const std::size_t count = fields.size();
  if (count < 5) return record;
  record.valid = true;
  record.form = Cut(fields[0], kNameChars);
  record.title = TextOrId(fields[1], texts, kNameChars);
  record.descriptionTitle = TextOrId(fields[2], texts, kNameChars);
  record.description = TextOrId(fields[3], texts, kDescriptionChars);
  record.picture = Cut(fields[4], kNameChars);
  // With exactly six fields there are no ids, so both stay -1.
  if (count == 6) record.marker = Cut(fields[5], kNameChars);
  if (count > 6) {
    record.previous = IdField(fields[5]);
    record.next = IdField(fields[6]);
  }
  if (count > 7) record.marker = Cut(fields[7], kNameChars);
  return record;
}

bool ViewRecord::IsFirst() const { return CompareTextsNoCase(marker.c_str(), "FirstView") == 0; }

bool ViewRecord::IsLast() const { return CompareTextsNoCase(marker.c_str(), "LastView") == 0; }

std::ostream& operator<<(std::ostream& out, const ViewRecord& record) {
  if (!record.valid) return out << "{invalid}";
  return out << "{form " << record.form << ", title " << record.title << ", description title "
             << record.descriptionTitle << ", description " << record.description << ", picture " << record.picture
             << ", previous " << record.previous << ", next " << record.next << ", marker " << record.marker << "}";
}
