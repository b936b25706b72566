/*
 * Checks how contacts become completions, from the bottom layer up to the whole load. Addresses
 * put into a test device's store are read by Load, which fills the list positions and the index of
 * cities and streets and tells the listener of changes. An entry is read in two steps, SelectEntry
 * and then ReadSelected. Completions are read by a count call, which sets the prefix and the
 * filter, followed by next calls until an empty string comes back. The tree and the index are also
 * tested alone, filled by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "destination/countries/CountryAliasTable.h"
#include "destination/stores/ContactsDatabase.h"
#include "destination/stores/ContactsIndex.h"
#include "destination/stores/StringTree.h"
#include "foundation/String.h"
#include "platform/TestDeviceRoot.h"
#include "platform/contacts/DeviceContacts.h"
#include "destination/stores/ContactsChangeListener.h"
#include "routing/DestinationRecord.h"

namespace {

// The array holds untyped pointers, so it must contain tree nodes and nothing else. Keys come out
// in the array's order as narrow text, which is why an ö is expected as the single byte \xf6.
std::vector<std::string> Keys(const PtrArray& nodes) {
  std::vector<std::string> keys;
  for (int i = 0; i < nodes.GetSize(); ++i)
    keys.emplace_back(String(kEncodingNarrow, static_cast<StringTree::Node*>(nodes[i])->GetKey()).GetNarrow());
  return keys;
}

using Strings = std::vector<std::string>;

TEST(ContactsDatabaseTest, ADeviceWithoutAContactsStoreHoldsNoContacts) {
  ce::TestDeviceRoot root;
  CountryAliasTable countries;
  ContactsDatabase contacts(&countries);
  EXPECT_FALSE(contacts.Load());
  EXPECT_EQ(contacts.GetContactCount(), 0);
  EXPECT_EQ(contacts.GetRecordCount(), 0);
  for (int position : {0, 1, 7, -1}) {
    SCOPED_TRACE(position);
    EXPECT_FALSE(contacts.SelectEntry(position));
    // Filled beforehand so that a failed read is seen to wipe the old city and coordinates rather
    // than leave them standing.
    DestinationRecord record;
    record.SetCity("Bonn");
    record.geocodeType = 1;
    EXPECT_FALSE(contacts.ReadSelected(record));
    EXPECT_STREQ(record.GetCity(), "");
    EXPECT_EQ(record.geocodeType, DestinationRecord::kNoCoordinates);
  }
  // Position 0 is also the answer when no name matches, so it does not prove a hit.
  for (const char16_t* name : {u"", u"Anna", u"zzz"}) EXPECT_EQ(contacts.PositionOfName(String(name)), 0);
  ContactsIndex& index = contacts.GetIndex();
  EXPECT_EQ(index.CountCities(String(u"B"), String(u"")), 0);
  EXPECT_EQ(index.CountStreets(String(u""), String(u"Bonn")), 0);
  EXPECT_TRUE(index.NextCity().IsEmpty());
  EXPECT_TRUE(index.NextStreet().IsEmpty());
  contacts.Close();
  EXPECT_FALSE(contacts.Load());  // a second load is as empty as the first
}

// Three people in the device's store: list positions count addresses, the completions know the
// streets without their house numbers, and the listener hears a load only when it found others.
TEST(ContactsDatabaseTest, ReadsTheDeviceStoreIntoPositionsCompletionsAndChanges) {
  ce::TestDeviceRoot root;
  ASSERT_EQ(ce::AddDeviceContacts({{u"Anna", {{u"Markt 1", u"Bonn", u"", u"", u""}, {u"Greifstraße 12", u"Neubrandenburg", u"", u"", u""}}},
                                   {u"Bob", {}},
                                   {u"Cleo", {{u"Markt 3a", u"Bremen", u"28195", u"", u"Germany"}}}}),
            3);
  struct Counting : ContactsChangeListener {
    void OnContactsChanged() override { ++calls; }
    int calls = 0;
  } listener;
  // The listener and the country table are handed over by address; declared before the database,
  // they are destroyed after it.
  CountryAliasTable countries;
  ContactsDatabase contacts(&countries);
  contacts.SetChangeListener(&listener);
  ASSERT_TRUE(contacts.Load());
  EXPECT_EQ(contacts.GetContactCount(), 3);
  EXPECT_EQ(listener.calls, 1);
  // Anna's two addresses take positions 0 and 1 and Cleo's takes 2. Bob has no address, so his
  // name leads to the next one, Cleo's at 2. "Cleopatra" is longer than the stored name and
  // matches nothing, giving 0.
  for (const auto& [name, position] : std::vector<std::pair<const char16_t*, int>>{
           {u"", 0}, {u"anna", 0}, {u"b", 2}, {u"BOB", 2}, {u"c", 2}, {u"Cleopatra", 0}}) {
    SCOPED_TRACE(String(name));
    EXPECT_EQ(contacts.PositionOfName(String(name)), position);
  }
  // Used again after Close and two further loads, so the database has to refill this same index
  // object, not replace it.
  ContactsIndex& index = contacts.GetIndex();
  // "Markt 1" and "Markt 3a" fall together into one street, which then links to both Bonn and
  // Bremen.
  EXPECT_EQ(index.CountStreets(String(u"M"), String(u"")), 1);
  EXPECT_EQ(index.NextStreet().Compare(String(u"Markt")), 0);
  EXPECT_EQ(index.CountCities(String(u"B"), String(u"Markt")), 2);
  EXPECT_EQ(index.CountCities(String(u""), String(u"Greifstraße")), 1);

  DestinationRecord record;
  ASSERT_TRUE(contacts.SelectEntry(2));
  ASSERT_TRUE(contacts.ReadSelected(record));
  EXPECT_STREQ(record.GetName(), "Cleo");
  EXPECT_STREQ(record.GetStreet(), "Markt");
  EXPECT_STREQ(record.GetHouseNumber(), "3a");
  EXPECT_EQ(record.countryCode, 49);
  // A failed selection also drops the earlier one: the read that follows fails instead of
  // returning Cleo again.
  EXPECT_FALSE(contacts.SelectEntry(3));
  EXPECT_FALSE(contacts.ReadSelected(record));
  EXPECT_STREQ(record.GetName(), "");

  // The same contacts again: no news; one address more: the listener hears it.
  ASSERT_TRUE(contacts.Load());
  EXPECT_EQ(listener.calls, 1);
  contacts.Close();
  ASSERT_EQ(ce::AddDeviceContacts({{u"Bob", {{u"Ring 9", u"Berlin", u"", u"", u""}}}}), 1);
  ASSERT_TRUE(contacts.Load());
  EXPECT_EQ(contacts.GetContactCount(), 4);
  EXPECT_EQ(listener.calls, 2);
  // Only Bonn begins with "Bo"; the new Berlin does not.
  EXPECT_EQ(index.CountCities(String(u"Bo"), String(u"")), 1);
}

TEST(StringTreeTest, FindsWithoutCaseAndListsPrefixesInOrder) {
  StringTree tree;
  EXPECT_TRUE(tree.IsEmpty());
  for (const char16_t* key : {u"Köln", u"Bonn", u"Berlin", u"bochum", u"Aachen", u"KÖLN", u"Bad Honnef"})
    tree.Insert(String(key));
  // Inserting a key that differs only in case returns the existing node, and the first spelling
  // stays: "Köln" is listed below, not "KÖLN".
  EXPECT_EQ(tree.Insert(String(u"BONN")), tree.Find(String(u"bonn")));
  EXPECT_EQ(tree.Find(String(u"Bon")), nullptr);
  EXPECT_NE(tree.Find(String(u"kÖln")), nullptr);
  // Order ignores case too, so "bochum" stands between "Berlin" and "Bonn". A prefix longer than
  // the key, as "Kölner" for "Köln", finds nothing.
  const struct {
    const char16_t* prefix;
    Strings expected;
  } cases[] = {
      {u"b", {"Bad Honnef", "Berlin", "bochum", "Bonn"}},
      {u"BO", {"bochum", "Bonn"}},
      {u"", {"Aachen", "Bad Honnef", "Berlin", "bochum", "Bonn", "K\xf6ln"}},
      {u"köln", {"K\xf6ln"}},
      {u"Kölner", {}},
      {u"X", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(String(c.prefix));
    PtrArray nodes;
    tree.CollectPrefix(String(c.prefix), nodes);
    EXPECT_EQ(Keys(nodes), c.expected);
  }
}

TEST(StringTreeTest, LinksBeyondTheEightInlineOnes) {
  StringTree cities, streets;
  StringTree::Node* city = cities.Insert(String(u"Bonn"));
  // The letters run from A (i = 0) to T (i = 19), so link 19 must be "Street T" if the order of
  // adding is kept.
  for (int i = 0; i < 20; ++i) city->AddLink(streets.Insert(String((u"Street " + std::u16string(1, char16_t(u'A' + i))).c_str())));
  city->AddLink(streets.Find(String(u"Street A")));  // once only
  ASSERT_EQ(city->GetLinkCount(), 20);
  EXPECT_EQ(city->GetLink(19)->GetKey().Compare(String(u"Street T")), 0);
  EXPECT_EQ(city->GetLink(20), nullptr);
}

TEST(ContactsIndexTest, CompletesCitiesAndStreetsOfTheAddresses) {
  ContactsIndex index;
  index.AddAddress(String(u"Bonn"), String(u"Hauptstraße"));
  index.AddAddress(String(u"Bonn"), String(u"Adenauerallee"));
  index.AddAddress(String(u"Berlin"), String(u"Hauptstraße"));
  index.AddAddress(String(u"Bochum"), String(u"Ring"));
  index.AddAddress(String(u"Köln"), String(u"Ring"));

  auto cities = [&](const char16_t* prefix, const char16_t* street) {
    Strings out;
    const int count = index.CountCities(String(prefix), String(street));
    // The empty string marks the end of the list; the number of names walked must equal the count
    // announced before.
    for (String s = index.NextCity(); !s.IsEmpty(); s = index.NextCity())
      out.emplace_back(String(kEncodingNarrow, s).GetNarrow());
    EXPECT_EQ(static_cast<int>(out.size()), count);
    return out;
  };
  auto streets = [&](const char16_t* prefix, const char16_t* city) {
    Strings out;
    const int count = index.CountStreets(String(prefix), String(city));
    for (String s = index.NextStreet(); !s.IsEmpty(); s = index.NextStreet())
      out.emplace_back(String(kEncodingNarrow, s).GetNarrow());
    EXPECT_EQ(static_cast<int>(out.size()), count);
    return out;
  };
  EXPECT_EQ(cities(u"B", u""), (Strings{"Berlin", "Bochum", "Bonn"}));
  // Ignoring case does not turn SS into ß, so this spelling names no known street and the filter
  // falls away, leaving Bochum in the list.
  EXPECT_EQ(cities(u"b", u"HAUPTSTRASSE"), (Strings{"Berlin", "Bochum", "Bonn"}));  // unknown street: all
  EXPECT_EQ(cities(u"B", u"hauptstraße"), (Strings{"Berlin", "Bonn"}));
  EXPECT_EQ(cities(u"", u"Ring"), (Strings{"Bochum", "K\xf6ln"}));
  EXPECT_EQ(cities(u"X", u""), Strings{});
  // The literal is split because a hex escape would otherwise take the following e as another
  // digit.
  EXPECT_EQ(streets(u"", u"Bonn"), (Strings{"Adenauerallee", "Hauptstra\xdf" "e"}));
  // A known city does filter: Köln has only "Ring", so "h" finds nothing, while the unknown city
  // below lets every street through.
  EXPECT_EQ(streets(u"h", u"Köln"), Strings{});
  EXPECT_EQ(streets(u"R", u"Nowhere"), Strings{"Ring"});
}

}  // namespace
