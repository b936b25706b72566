// How the destination screens turn a destination record into one line of display text: the 14
// numbered arguments of the address templates, the choice of the form's template (by the
// record's country), the bee-line distance number and the compass direction text. The
// information screens, the ambiguity list, the list screens and the tour plan list differ only in
// the options and in the arguments they set afterwards.
#pragma once

#include <array>
#include <string>

#include "skin/TextTemplate.h"

class DestinationRecord;
class SkinElement;

class AddressArguments {
 public:
  static constexpr int kCount = 14;
  // The template of the information screens when the form has none.
  static constexpr const char* kInfoTemplate =
      "%7;(%7&(1|2|3|4|5|6|8);,.)%8;(%8&(1|2|3|4|5|6);,.)%1;(%2&1;/)%2;(%(1|2)&(3|4|5|6);-)%3;(%3&(4|5|6); )%4;"
      "(%4&5;/)%5;(%(4|5)&(6|9);, )%6;..%9;";
  // The template of the ambiguity list when the form has none.
  static constexpr const char* kAmbiguityTemplate =
      "%8;(%8&(2|3|4|5|6|7);: )%7;(%7&(2|3|4|5|6);, )%2;(%2&(3|4|5|6);-)%3;(%3&(4|5|6); )%4;(%4&5;/)%5;"
      "(%(4|5)&6;, )%6;";

  struct Options {
    // The city with a line-break mark ("^b^") after every blank and '/' (the information screens).
    bool breakCity = false;
    // The street line with its house number is cut to this many characters.
    int streetLineLimit = 50;
  };

  // Argument 1 null; 2 region code; 3 postcode; 4 city; 5 suburb; 6 street line (the street cut
  // to 48 characters, a blank and the house number when there is one); 7 name; 8 null (the
  // distance, set by the screen); 9 the POI's additional information for a POI; 10 "^F50^";
  // 11 null; 12 street; 13 house number; 14 first-order area. The record's texts are the map's
  // (or typed with the map's letters); the arguments hold them in the device's code page.
  AddressArguments(const DestinationRecord& record, const Options& options);
  AddressArguments(const AddressArguments&) = delete;
  AddressArguments& operator=(const AddressArguments&) = delete;

  // Argument number (1 to 14); the text is not copied.
  void Set(int number, const char* text) { arguments_[static_cast<std::size_t>(number - 1)] = text; }
  const char* Get(int number) const { return arguments_[static_cast<std::size_t>(number - 1)]; }
  TemplateArguments Span() const { return TemplateArguments(arguments_.data(), arguments_.size()); }

  // The city with "^b^" after every blank and '/', at most 510 characters, no mark begun from 508
  // on.
  static std::string BreakCity(const char* city);

 private:
  std::array<const char*, kCount> arguments_{};
  // Sets an argument to a map name in the device's code page; null stays null.
  void SetName(int number, const char* name);

  std::array<std::string, kCount> names_;
  std::string city_;
  std::string streetLine_;
};

// The name of the template property for the record: "AddressFormat" followed by its country code
// when the record has one and the root element has that property, else "AddressFormat".
std::string AddressTemplateName(SkinElement* root, const DestinationRecord& record);
// Expands the chosen template (or the default one) with the arguments; false when it fails.
bool FormatAddress(SkinElement* root, const DestinationRecord& record, const AddressArguments& arguments,
                   const char* defaultTemplate, char* output, int capacity);

// The bee-line distance as the destination screens print it: from 10 on a whole number rounded
// half up, below that one decimal of the value itself.
std::string FormatBeelineNumber(double value);
// The skin text of the compass direction of a heading in degrees (0 north, clockwise): 7600 north
// to 7607 north-west, each covering 45 degrees around its direction.
int DirectionTextId(int heading);
