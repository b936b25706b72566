/*
 * Answers completion queries from two trees, one of cities and one of streets, whose nodes link to
 * each other for each address entered. A count query collects the matching nodes into its own
 * Query, and the Next calls then hand out their names one at a time. City and street queries keep
 * separate state, so they can be interleaved.
 */
#include "destination/stores/ContactsIndex.h"

#include <algorithm>

void ContactsIndex::AddAddress(const String& city, const String& street) {
  StringTree::Node* cityNode = city.GetLength() > 0 ? cities_.Insert(city) : nullptr;
  StringTree::Node* streetNode = street.GetLength() > 0 ? streets_.Insert(street) : nullptr;
  // A city or street that comes alone is still entered in its tree, only without a link.
  if (cityNode == nullptr || streetNode == nullptr) return;
  cityNode->AddLink(streetNode);
  streetNode->AddLink(cityNode);
}

void ContactsIndex::Clear() {
  // The matches are pointers to tree nodes, so they are dropped before the trees are cleared.
  for (Query* query : {&cityQuery_, &streetQuery_}) {
    query->prefix = String();
    query->matches.SetSize(0);
    query->next = 0;
  }
  cities_.Clear();
  streets_.Clear();
}

int ContactsIndex::CountCities(const String& cityPrefix, const String& streetName) {
  return Count(cities_, streets_, cityPrefix, streetName, cityQuery_);
}

int ContactsIndex::CountStreets(const String& streetPrefix, const String& cityName) {
  return Count(streets_, cities_, streetPrefix, cityName, streetQuery_);
}

String ContactsIndex::NextCity() { return Next(cityQuery_); }

String ContactsIndex::NextStreet() { return Next(streetQuery_); }

int ContactsIndex::Count(const StringTree& own, const StringTree& other, const String& prefix,
                         const String& linkedName, Query& query) {
  query.prefix = prefix;
  query.matches.SetSize(0);
  query.next = 0;
  const StringTree::Node* linked = linkedName.GetLength() > 0 ? other.Find(linkedName) : nullptr;
  // A linked name that is empty or not in its tree does not narrow the search; the whole tree is
  // used.
  if (linked == nullptr) {
    own.CollectPrefix(prefix, query.matches);
    return query.matches.GetSize();
  }
  for (int i = 0; i < linked->GetLinkCount(); ++i) {
    StringTree::Node* node = linked->GetLink(i);
    // Only the first characters, as many as the prefix has, are compared, ignoring case.
    if (prefix.GetLength() == 0 || prefix.CompareNoCaseN(node->GetKey(), prefix.GetLength()) == 0)
      query.matches.Add(node);
  }
  // In tree order, as the whole-tree query gives them.
  auto* first = query.matches.GetData();
  std::sort(first, first + query.matches.GetSize(), [](void* a, void* b) {
    return static_cast<StringTree::Node*>(a)->GetKey().CompareNoCase(static_cast<StringTree::Node*>(b)->GetKey()) < 0;
  });
  return query.matches.GetSize();
}

String ContactsIndex::Next(Query& query) {
  if (query.next >= query.matches.GetSize()) return String();
  return static_cast<StringTree::Node*>(query.matches[query.next++])->GetKey();
}
