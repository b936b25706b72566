// Completions of city and street names from the contacts' addresses: the cities that begin with
// what the user typed (among those of a known street, when the street is known) and the same for
// streets. The two trees are filled by the contacts reader's load.
#pragma once

#include "destination/stores/StringTree.h"
#include "foundation/GrowableArray.h"
#include "foundation/String.h"

class ContactsIndex {
 public:
  ContactsIndex() = default;
  ContactsIndex(const ContactsIndex&) = delete;
  ContactsIndex& operator=(const ContactsIndex&) = delete;

  // Enters one address: its city and street, linked to each other; an empty name is left out.
  void AddAddress(const String& city, const String& street);
  // Forgets every address and the last queries.
  void Clear();

  // The number of cities that begin with the prefix, taken among the cities of the street when
  // the street is in the index and among all cities otherwise; NextCity then gives them in order.
  int CountCities(const String& cityPrefix, const String& streetName);
  int CountStreets(const String& streetPrefix, const String& cityName);
  // The next match of the last count query; the empty text after the last one.
  String NextCity();
  String NextStreet();

 private:
  struct Query {
    String prefix;
    PtrArray matches;  // StringTree::Node*, in tree order
    int next = 0;
  };
  static int Count(const StringTree& own, const StringTree& other, const String& prefix, const String& linkedName,
                   Query& query);
  static String Next(Query& query);

  StringTree cities_;
  StringTree streets_;
  Query cityQuery_;
  Query streetQuery_;
};
