// A page of the getting-started viewer, as a skin text with an id from 9000 to 9999: fields
// separated by ";" (a line end ends the record)
//   form ; title ; description title ; description ; picture [; marker]
//   form ; title ; description title ; description ; picture ; previous id ; next id [; marker]
// The title, the description title and the description are texts or text ids: a field that reads
// as a decimal number other than 0 stands for the skin text of that id. The markers "FirstView"
// and "LastView" mark the ends of the series for the page numbering.
#pragma once

#include <functional>
#include <ostream>
#include <string>

// The skin text of an id; null when the skin has none.
using ViewTextLookup = std::function<const char*(int id)>;

struct ViewRecord {
  static constexpr int kFirstId = 9000;
  static constexpr int kLastId = 9999;
  static constexpr int kMaxFields = 512;
  // The room of each field, longer ones are cut.
  static constexpr std::size_t kNameChars = 31;
  static constexpr std::size_t kDescriptionChars = 254;

  // Fewer than five fields make an invalid record: every text empty and both ids -1.
  bool valid = false;
  std::string form;
  std::string title;
  std::string descriptionTitle;
  std::string description;
  std::string picture;
  std::string marker;
  int previous = -1;
  int next = -1;

  // The record of the text; a null text gives an invalid record.
  static ViewRecord Parse(const char* text, const ViewTextLookup& texts);
  bool IsFirst() const;
  bool IsLast() const;
};

std::ostream& operator<<(std::ostream& out, const ViewRecord& record);
