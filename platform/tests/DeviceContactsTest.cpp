// Contacts onto the device: vCard files as phones export them read into contacts, and the
// device's contacts database written and read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Utf8.h"
#include "platform/contacts/DeviceContacts.h"
#include "platform/contacts/VCardReader.h"

namespace {

using ce::Contact;
using ce::ContactAddress;

// A contact as one readable line: "name | street, postcode city, region, country | ...".
std::string Describe(const Contact& contact) {
  std::string line = ce::ToUtf8(contact.name);
  for (const ContactAddress& a : contact.addresses) {
    line += " | " + ce::ToUtf8(a.street) + ", " + ce::ToUtf8(a.postcode) + " " + ce::ToUtf8(a.city) + ", " +
            ce::ToUtf8(a.region) + ", " + ce::ToUtf8(a.country);
  }
  return line;
}

std::vector<std::string> Describe(const std::vector<Contact>& contacts) {
  std::vector<std::string> lines;
  for (const Contact& c : contacts) lines.push_back(Describe(c));
  return lines;
}

using Lines = std::vector<std::string>;

TEST(VCardReaderTest, ReadsNamesAndPostalAddressesOfEachVersion) {
  const struct {
    const char* label;
    const char* text;
    Lines expected;
  } cases[] = {
      {"3.0 with a work and a home address, CRLF",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Schulz;Anna;;;\r\nFN:Anna Schulz\r\nTEL;TYPE=CELL:+49 170 1234567\r\n"
       "ADR;TYPE=WORK:;;Greifstra\xc3\x9f" "e 12;Neubrandenburg;;17033;Germany\r\n"
       "ADR;TYPE=HOME:;;Markt 1;Bonn;NRW;53111;Deutschland\r\nEND:VCARD\r\n",
       {"Anna Schulz | Greifstra\xc3\x9f" "e 12, 17033 Neubrandenburg, , Germany | Markt 1, 53111 Bonn, NRW, Deutschland"}},
      {"2.1 quoted-printable in Latin-1 with a soft line break, no FN",
       "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=FCrgen\n"
       "ADR;HOME;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:;;Gro=DFe Stra=\n=DFe 3;K=F6ln;;50667;\nEND:VCARD\n",
       {"J\xc3\xbcrgen M\xc3\xbcller | Gro\xc3\x9f" "e Stra\xc3\x9f" "e 3, 50667 K\xc3\xb6ln, , "}},
      {"4.0 folded lines, escapes, grouped property, two-line street",
       "BEGIN:VCARD\nVERSION:4.0\nFN:Bauer\\, Klaus\nitem1.ADR;TYPE=home;LABEL=\"Am Ring 5\\nBerlin\":;;Am Ring 5\\nHinterhaus;Ber\n lin;;10115;\nEND:VCARD\n",
       {"Bauer, Klaus | Am Ring 5 Hinterhaus, 10115 Berlin, , "}},
      {"a name only from the organisation; a card without any name; an empty address",
       "BEGIN:VCARD\nORG:Stadtwerke;Kasse\nADR:;;;;;;\nEND:VCARD\nBEGIN:VCARD\nTEL:110\nEND:VCARD\n",
       {"Stadtwerke"}},
      {"a card inside a card is skipped; lines outside cards and without colon ignored",
       "noise\nBEGIN:VCARD\nFN:Outer\nAGENT:BEGIN:VCARD\nBEGIN:VCARD\nFN:Inner\nEND:VCARD\nno colon here\nEND:VCARD\nEND:VCARD\n",
       {"Outer"}},
      {"more than three addresses keep the first three; a card cut short is dropped",
       "BEGIN:VCARD\nFN:Many\nADR:;;A;X;;;\nADR:;;B;X;;;\nADR:;;C;X;;;\nADR:;;D;X;;;\nEND:VCARD\nBEGIN:VCARD\nFN:Cut",
       {"Many | A,  X, ,  | B,  X, ,  | C,  X, , "}},
      {"Windows-1252 text", "BEGIN:VCARD\nFN;CHARSET=WINDOWS-1252:Caf\xe9 \x80uro\nEND:VCARD\n", {"Caf\xc3\xa9 \xe2\x82\xac" "uro"}},
      {"Latin-1 bytes under a UTF-8 header, as old phones export them",
       "BEGIN:VCARD\nVERSION:3.0\nFN;CHARSET=UTF-8:J\xfcrgen M\xfcller\n"
       "ADR;CHARSET=UTF-8:;;Zauberfl\xf6tenallee 7;Neubrandenburg;;17033;\nEND:VCARD\n",
       {"J\xc3\xbcrgen M\xc3\xbcller | Zauberfl\xc3\xb6tenallee 7, 17033 Neubrandenburg, , "}},
      {"Latin-1 bytes without a character set; quoted-printable",
       "BEGIN:VCARD\nVERSION:2.1\nFN;ENCODING=QUOTED-PRINTABLE:Stra=DFe\nEND:VCARD\n", {"Stra\xc3\x9f" "e"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Describe(ce::ReadVCards(c.text).contacts), c.expected);
  }
}

// A value that is not the UTF-8 it claims names its card, so that the import can say which
// cards were read as Latin-1; UTF-8 of every length, a replacement character among it, is not
// taken for Latin-1, and neither are Latin-1 values that say so.
TEST(VCardReaderTest, NamesTheCardsReadAsLatin1) {
  const struct {
    const char* label;
    const char* value;
    bool latin1;
  } cases[] = {
      {"ASCII", "Markt 1", false},
      {"two-, three- and four-byte UTF-8", "Stra\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x9a\x97 \xef\xbf\xbd", false},
      {"a Latin-1 umlaut", "K\xf6ln", true},
      {"a lead byte cut short at the value's end", "K\xc3", true},
      {"an overlong form", "\xc0\xaf", true},
      {"an encoded surrogate", "\xed\xa0\x80", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string text = std::string("BEGIN:VCARD\nFN:First\nEND:VCARD\n\nBEGIN:VCARD\nFN:Second\nADR:;;") + c.value +
                             ";Bonn;;53111;\nEND:VCARD\nBEGIN:VCARD\nFN;CHARSET=ISO-8859-1:Dritte \xdf\nEND:VCARD\n";
    const ce::VCardReadResult read = ce::ReadVCards(text);
    EXPECT_EQ(read.contacts.size(), 3u);
    if (!c.latin1) {
      EXPECT_TRUE(read.readAsLatin1.empty());
      continue;
    }
    ASSERT_EQ(read.readAsLatin1.size(), 1u);
    EXPECT_EQ(read.readAsLatin1[0].number, 2);
    EXPECT_EQ(read.readAsLatin1[0].line, 5u);
    EXPECT_EQ(ce::ToUtf8(read.readAsLatin1[0].name), "Second");
  }
}

TEST(VCardReaderTest, CountsCardsAndThoseWithoutAName) {
  const ce::VCardReadResult read =
      ce::ReadVCards("BEGIN:VCARD\nFN:A\nEND:VCARD\nBEGIN:VCARD\nTEL:1\nEND:VCARD\nbegin:vcard\nfn:b\nend:vcard\n");
  EXPECT_EQ(read.cards, 3);
  EXPECT_EQ(read.withoutName, 1);
  EXPECT_EQ(Describe(read.contacts), (Lines{"A", "b"}));
  EXPECT_FALSE(read.truncated);
}

TEST(VCardReaderTest, StopsAtTheCardLimit) {
  std::string text;
  for (int i = 0; i <= ce::kMaxVCards; ++i) text += "BEGIN:VCARD\nFN:P" + std::to_string(i) + "\nEND:VCARD\n";
  const ce::VCardReadResult read = ce::ReadVCards(text);
  EXPECT_EQ(read.cards, ce::kMaxVCards);
  EXPECT_TRUE(read.truncated);
}

// "number@line name: reason" for each refused card.
Lines Refused(const ce::VCardReadResult& read) {
  Lines lines;
  for (const ce::RefusedVCard& r : read.refused) {
    lines.push_back(std::to_string(r.number) + "@" + std::to_string(r.line) + " " + ce::ToUtf8(r.name) + ": " + r.reason);
  }
  return lines;
}

// A malformed card is refused and named, and every other card of the file is read: it used to
// take the cards after it along (a card without END made the next BEGIN a card inside it, and a
// soft line break at a value's end took in the END line).
TEST(VCardReaderTest, AMalformedCardIsRefusedAndTheOthersRead) {
  const std::string good = "BEGIN:VCARD\nFN:Good\nEND:VCARD\n";
  const std::string overLong = "BEGIN:VCARD\nFN:Long\nNOTE:" + std::string(ce::kMaxVCardLineBytes, 'x') + "\nEND:VCARD\n";
  const struct {
    const char* label;
    std::string text;
    Lines contacts;
    Lines refused;
  } cases[] = {
      {"a card without END before the next card",
       "BEGIN:VCARD\nFN:Anna\nBEGIN:VCARD\nFN:Bert\nEND:VCARD\n" + good,
       {"Bert", "Good"}, {"1@1 Anna: no END:VCARD before the next card"}},
      {"a quoted-printable value that ends in '=' before END",
       "BEGIN:VCARD\nFN:Carl\nNOTE;ENCODING=QUOTED-PRINTABLE:abc=\nEND:VCARD\n" + good + good,
       {"Good", "Good"}, {"1@1 Carl: a quoted-printable value ends in '=' before the card's end"}},
      {"the same in version 2.1 writing, before the next card's BEGIN",
       good + "BEGIN:VCARD\r\nN;QUOTED-PRINTABLE:D=C3=BCrr=\r\nbegin:vcard\r\nFN:Emil\r\nEND:VCARD\r\n",
       {"Good", "Emil"}, {"2@4 D\xc3\xbcrr: a quoted-printable value ends in '=' before the card's end"}},
      {"a card without END at the file's end", good + "BEGIN:VCARD\nFN:Fritz\n", {"Good"},
       {"2@4 Fritz: no END:VCARD before the end of the file"}},
      {"a line longer than the bound", overLong + good, {"Good"},
       {"1@1 Long: a line longer than " + std::to_string(ce::kMaxVCardLineBytes) + " bytes"}},
      {"an AGENT's card inside a card is no fault",
       "BEGIN:VCARD\nFN:Outer\nAGENT:\nBEGIN:VCARD\nFN:Inner\nEND:VCARD\nEND:VCARD\n" + good, {"Outer", "Good"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ce::VCardReadResult read = ce::ReadVCards(c.text);
    EXPECT_EQ(Describe(read.contacts), c.contacts);
    EXPECT_EQ(Refused(read), c.refused);
    EXPECT_EQ(read.cards, static_cast<int>(c.contacts.size()));
  }
}

// A value with a long parameter head and many soft line breaks: each byte is looked at a bounded
// number of times (the head used to be searched again at every soft break, some 10^10 bytes here).
TEST(VCardReaderTest, ALongHeadWithManySoftBreaksCostsTimeInItsLength) {
  const std::size_t kHead = 200 * 1024;
  const int kBreaks = 50000;
  std::string text = "BEGIN:VCARD\nFN;X-PAD=" + std::string(kHead, 'p') + ";ENCODING=QUOTED-PRINTABLE:";
  for (int i = 0; i < kBreaks; ++i) text += "=41=\n";
  text += "B\nEND:VCARD\n";
  ce::VCardLineUnfolder unfolder(text);
  ce::VCardLineUnfolder::Line line;
  int lines = 0;
  while (unfolder.Next(line)) ++lines;
  EXPECT_EQ(lines, 3);
  EXPECT_LE(unfolder.HeadBytesExamined(), 2 * text.size());

  const ce::VCardReadResult read = ce::ReadVCards(text);
  ASSERT_EQ(read.contacts.size(), 1u);
  EXPECT_EQ(read.contacts[0].name, std::u16string(kBreaks, u'A') + u"B");
}

TEST(DeviceContactsTest, StoresInNameOrderAndRefreshesAContactOfTheSameName) {
  ce::TestDeviceRoot root;
  EXPECT_TRUE(ce::ReadDeviceContacts().empty());  // no store yet, and reading makes none
  EXPECT_FALSE(std::filesystem::exists(ce::MapDevicePath(ce::contacts::kVolumePath)));

  std::vector<Contact> first = {
      {u"Zander", {{u"Markt 1", u"Bonn", u"53111", u"", u"Germany"}, {u"Ring 2", u"Köln", u"", u"", u""}}},
      {u"anna", {}},
      {u"", {{u"Nowhere 1", u"X", u"", u"", u""}}},
      {std::u16string(200, u'M'), {}},
  };
  EXPECT_EQ(ce::AddDeviceContacts(first), 3);
  // The same name again replaces that contact, addresses and all; another case is another contact.
  const std::vector<Contact> second = {{u"Zander", {{u"Neu 3", u"Berlin", u"10115", u"", u""}}}, {u"ANNA", {}}};
  EXPECT_EQ(ce::AddDeviceContacts(second), 2);
  EXPECT_EQ(Describe(ce::ReadDeviceContacts()),
            (Lines{"anna", "ANNA", std::string(ce::contacts::kMaxTextChars, 'M'), "Zander | Neu 3, 10115 Berlin, , "}));
}

TEST(DeviceContactsTest, AStoreThatCannotBeOpenedWritesNothing) {
  ce::TestDeviceRoot root;
  // A folder where the volume file belongs.
  std::filesystem::create_directories(ce::MapDevicePath(ce::contacts::kVolumePath));
  EXPECT_EQ(ce::AddDeviceContacts({{u"Anna", {}}}), -1);
  EXPECT_TRUE(ce::ReadDeviceContacts().empty());
}

}  // namespace
