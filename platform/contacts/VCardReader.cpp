#include "platform/contacts/VCardReader.h"

#include <optional>
#include <string>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Utf8.h"
#include "platform/contacts/VCardText.h"

namespace ce {

namespace {

using vcard::SameNoCase;
using vcard::Trimmed;
using vcard::Upper;

// One property line of a card, unfolded: its name without group, its parameters and its value.
struct Property {
  std::string name;
  bool quotedPrintable = false;
  enum class Charset { kUtf8, kLatin1, kWindows1252 } charset = Charset::kUtf8;
  std::string value;
};

void TakeParameter(std::string_view parameter, Property& property) {
  const std::size_t equals = parameter.find('=');
  const std::string_view key = Trimmed(equals == std::string_view::npos ? std::string_view() : parameter.substr(0, equals));
  std::string_view value = Trimmed(equals == std::string_view::npos ? parameter : parameter.substr(equals + 1));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  // Version 2.1 writes bare values ("QUOTED-PRINTABLE"); later versions key=value.
  if ((key.empty() || SameNoCase(key, "ENCODING")) && SameNoCase(value, "QUOTED-PRINTABLE")) property.quotedPrintable = true;
  if (SameNoCase(key, "CHARSET")) {
    if (SameNoCase(value, "ISO-8859-1") || SameNoCase(value, "ISO-8859-15") || SameNoCase(value, "LATIN1")) {
      property.charset = Property::Charset::kLatin1;
    } else if (SameNoCase(value, "WINDOWS-1252") || SameNoCase(value, "CP1252")) {
      property.charset = Property::Charset::kWindows1252;
    }
  }
}

// "group.NAME;PARAM;PARAM=VALUE:value"; nullopt for a line without a colon.
std::optional<Property> SplitLine(std::string_view line) {
  bool quoted = false;
  std::size_t colon = std::string_view::npos;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon == std::string_view::npos) return std::nullopt;
  Property property;
  std::string_view head = line.substr(0, colon);
  property.value = std::string(line.substr(colon + 1));
  std::size_t semicolon = head.find(';');
  std::string_view name = head.substr(0, semicolon);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  property.name = std::string(Trimmed(name));
  while (semicolon != std::string_view::npos) {
    head.remove_prefix(semicolon + 1);
    semicolon = head.find(';');
    TakeParameter(head.substr(0, semicolon), property);
  }
  return property;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Upper(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string DecodeQuotedPrintable(std::string_view value) {
  std::string bytes;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '=' && i + 2 < value.size()) {
      const int high = HexDigit(value[i + 1]);
      const int low = HexDigit(value[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(value[i]);
  }
  return bytes;
}

std::u16string ToText(std::string_view bytes, Property::Charset charset) {
  if (charset == Property::Charset::kUtf8) return FromUtf8(bytes);
  const WCHAR* high = charset == Property::Charset::kWindows1252 ? FindCodePageHighHalf(kCodePageWesternEurope) : nullptr;
  std::u16string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text.push_back(byte >= 0x80 && high != nullptr ? high[byte - 0x80] : static_cast<char16_t>(byte));
  }
  return text;
}

// The value's components (split at unescaped ';'), unescaped; line breaks within a component
// become blanks and the blanks around it go. A value that claims UTF-8 (or no character set) but
// is not UTF-8 is read as Windows-1252, whose letters are Latin-1's: old phones export their own
// 8-bit text under a UTF-8 header, and every umlaut would otherwise read as a replacement mark.
// *readAsLatin1 tells the caller so.
std::vector<std::u16string> Components(const Property& property, bool* readAsLatin1 = nullptr) {
  const std::string raw = property.quotedPrintable ? DecodeQuotedPrintable(property.value) : property.value;
  Property::Charset charset = property.charset;
  if (charset == Property::Charset::kUtf8 && !IsUtf8(raw)) {
    charset = Property::Charset::kWindows1252;
    if (readAsLatin1 != nullptr) *readAsLatin1 = true;
  }
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\\' && i + 1 < raw.size()) {
      const char next = raw[++i];
      parts.back().push_back(next == 'n' || next == 'N' ? ' ' : next);
    } else if (c == ';') {
      parts.emplace_back();
    } else {
      parts.back().push_back(c == '\r' || c == '\n' ? ' ' : c);
    }
  }
  std::vector<std::u16string> components;
  for (const std::string& part : parts) {
    std::u16string text = ToText(part, charset);
    // Blanks collapse, so that a street of two lines reads as one.
    std::u16string tidy;
    for (const char16_t ch : text) {
      const bool blank = ch == u' ' || ch == u'\t';
      if (blank && (tidy.empty() || tidy.back() == u' ')) continue;
      tidy.push_back(blank ? u' ' : ch);
    }
    while (!tidy.empty() && tidy.back() == u' ') tidy.pop_back();
    components.push_back(std::move(tidy));
  }
  return components;
}

std::u16string Component(const std::vector<std::u16string>& components, std::size_t index) {
  return index < components.size() ? components[index] : std::u16string();
}

std::u16string JoinedWithBlank(std::u16string a, const std::u16string& b) {
  if (!a.empty() && !b.empty()) a.push_back(u' ');
  return a + b;
}

// The card being read.
class Card {
 public:
  void Take(const Property& property) {
    if (SameNoCase(property.name, "FN")) {
      // FN is one text: an unescaped ';' in it is part of the name.
      const std::vector<std::u16string> parts = Components(property, &readAsLatin1_);
      fullName_ = parts[0];
      for (std::size_t i = 1; i < parts.size(); ++i) fullName_ += u";" + parts[i];
    } else if (SameNoCase(property.name, "N")) {
      // family; given; additional; prefix; suffix
      const std::vector<std::u16string> c = Components(property, &readAsLatin1_);
      structuredName_ = JoinedWithBlank(JoinedWithBlank(Component(c, 1), Component(c, 2)), Component(c, 0));
    } else if (SameNoCase(property.name, "ORG")) {
      organisation_ = Component(Components(property, &readAsLatin1_), 0);
    } else if (SameNoCase(property.name, "ADR")) {
      // post office box; extended address; street; locality; region; postal code; country
      const std::vector<std::u16string> c = Components(property, &readAsLatin1_);
      ContactAddress address{Component(c, 2), Component(c, 3), Component(c, 5), Component(c, 4), Component(c, 6)};
      if (!address.IsEmpty() && addresses_.size() < static_cast<std::size_t>(contacts::kMaxAddresses)) {
        addresses_.push_back(std::move(address));
      }
    }
  }

  // A value of the card was not the UTF-8 it claimed and was read as 8-bit text.
  bool ReadAsLatin1() const { return readAsLatin1_; }

  Contact Finish() const {
    Contact contact;
    contact.name = !fullName_.empty() ? fullName_ : !structuredName_.empty() ? structuredName_ : organisation_;
    contact.addresses = addresses_;
    return contact;
  }

 private:
  std::u16string fullName_;
  std::u16string structuredName_;
  std::u16string organisation_;
  std::vector<ContactAddress> addresses_;
  bool readAsLatin1_ = false;
};

// A card of the file: its place, its first line, and why it is refused (empty while it is not).
struct OpenCard {
  Card card;
  int number = 0;
  std::size_t line = 0;
  std::string refusal;
};

void Refuse(OpenCard& open, std::string_view reason) {
  if (open.refusal.empty()) open.refusal = reason;
}

}  // namespace

VCardReadResult ReadVCards(std::string_view text) {
  VCardReadResult result;
  if (text.size() > kMaxVCardBytes) {
    text = text.substr(0, kMaxVCardBytes);
    result.truncated = true;
  }
  VCardLineUnfolder unfolder(text);
  std::optional<OpenCard> open;
  int begun = 0;
  int depth = 0;             // cards within a card (version 2.1's AGENT) are skipped
  bool afterAgent = false;   // the card's last property was an AGENT, whose card may follow
  const auto finish = [&] {
    if (!open->refusal.empty()) {
      result.refused.push_back({open->number, open->line, open->card.Finish().name, open->refusal});
    } else {
      ++result.cards;
      Contact contact = open->card.Finish();
      if (open->card.ReadAsLatin1()) result.readAsLatin1.push_back({open->number, open->line, contact.name});
      if (contact.name.empty()) {
        ++result.withoutName;
      } else {
        result.contacts.push_back(std::move(contact));
      }
    }
    open.reset();
  };
  VCardLineUnfolder::Line line;
  while (unfolder.Next(line)) {
    if (open && line.tooLong) Refuse(*open, "a line longer than " + std::to_string(kMaxVCardLineBytes) + " bytes");
    if (open && line.softBreakAtCardEnd) Refuse(*open, "a quoted-printable value ends in '=' before the card's end");
    const std::optional<Property> property = SplitLine(line.text);
    if (!property) continue;
    const std::string_view value = Trimmed(property->value);
    if (SameNoCase(property->name, "BEGIN") && SameNoCase(value, "VCARD")) {
      if (depth > 0 && afterAgent) {
        ++depth;
      } else {
        if (open) {
          // Only an AGENT's card may stand inside a card: this one begins after a card that
          // never ended.
          Refuse(*open, "no END:VCARD before the next card");
          finish();
        }
        if (begun >= kMaxVCards) {
          result.truncated = true;
          break;
        }
        depth = 1;
        open.emplace();
        open->number = ++begun;
        open->line = line.number;
      }
    } else if (SameNoCase(property->name, "END") && SameNoCase(value, "VCARD")) {
      if (depth == 0) continue;
      if (--depth == 0 && open) finish();
    } else if (depth == 1 && open) {
      open->card.Take(*property);
    }
    afterAgent = depth > 0 && SameNoCase(property->name, "AGENT");
  }
  if (open && !result.truncated) {
    Refuse(*open, "no END:VCARD before the end of the file");
    finish();
  }
  return result;
}

}  // namespace ce
