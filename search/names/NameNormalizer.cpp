/*
 * Turns a typed name into the spellings to look up, and a stored name into its index key. Both
 * ways start with UpperCaseNameKey and go on to NormalizeForCountry, which needs upper case and
 * blanked punctuation. NormalizeStreetName then hands the tails and finally the whole text to
 * AddNameVariants, while MakeNameIndexKey yields a single text with its blanks tidied.
 */
#include "search/names/NameNormalizer.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation/TextFunctions.h"
#include "search/names/CountryNameRules.h"

namespace {

// Characters that separate words in typed names; each becomes a blank.
constexpr const char kPunctuation[] = "-_()/\\.,;:!?\xB4`'\"\xA7$%&=*+~#|<>[]{}^\xB0";

// Ä Ö Ü Æ Å Ø written out.
std::string Expand(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    switch (static_cast<unsigned char>(c)) {
      case 0xC4:  // Ä
      case 0xC6:  // Æ
        out += "AE";
        break;
      case 0xD6:  // Ö
      case 0xD8:  // Ø
        out += "OE";
        break;
      case 0xDC:  // Ü
        out += "UE";
        break;
      case 0xC5:  // Å
        out += 'A';
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Accented capitals to their base letter (Ì stays as it is).
char FoldChar(unsigned char c) {
  // One character in, one out, so Ä and Æ both give a plain A; the two-letter forms come from
  // Expand.
  switch (c) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC4: case 0xC5: case 0xC6:
      return 'A';
    case 0xC7:
      return 'C';
    case 0xC8: case 0xC9: case 0xCA: case 0xCB:
      return 'E';
    case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD6: case 0xD8:
      return 'O';
    case 0xD9: case 0xDA: case 0xDB: case 0xDC:
      return 'U';
    case 0xD1:
      return 'N';
    case 0xCD: case 0xCE: case 0xCF:
      return 'I';
    default:
      return static_cast<char>(c);
  }
}

std::string Fold(const std::string& text) {
  std::string out(text);
  for (char& c : out) c = FoldChar(static_cast<unsigned char>(c));
  return out;
}

std::string ExpandSharpS(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (const char c : text) {
    if (static_cast<unsigned char>(c) == latin1::kSharpS) {
      out += "SS";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

NavString UpperCaseNameKey(const char* text) {
  const std::size_t length = text != nullptr ? std::strlen(text) : 0;
  // Room for every sharp s to become two letters, so that none is cut to one S.
  std::vector<char> buffer(2 * length + 2, 0);
  // The vector is zero-filled and longer than the text, so the copy is terminated; a null text
  // gives an empty key.
  if (length > 0) std::memcpy(buffer.data(), text, length);
  UpperCaseExpandSharpS(buffer.data(), static_cast<int>(buffer.size()));
  std::string key(buffer.data());
  for (char& c : key) {
    if (c != 0 && std::strchr(kPunctuation, c) != nullptr) c = ' ';
  }
  return NavString(key.c_str());
}

int AddNameVariants(int country, const NavString& word, NavStringArray& variants, bool whole) {
  const std::string t = ExpandSharpS(word.CStr());
  if (!whole && (t.size() <= 2 || !IsUsableTail(t, country))) return 1;
  const std::string expanded = Expand(t);
  const std::string folded = Fold(t);
  int count = 1;
  // MÜLLER gives MUELLER, MÜLLER, MULLER and the answer 3; CAFÉ has nothing to write out and gives
  // CAFÉ, CAFE and 2; BERG gives 1.
  if (expanded == t) {
    variants.AddCStr(t.c_str());
  } else {
    variants.AddCStr(expanded.c_str());
    variants.AddCStr(t.c_str());
    count = 2;
  }
  if (folded != t) {
    variants.AddCStr(folded.c_str());
    ++count;
  }
  return count;
}

int NormalizeStreetName(int country, const char* text, NavStringArray& variants) {
  variants.RemoveAll();
  std::string s = UpperCaseNameKey(text).CStr();
  NormalizeForCountry(s, country);
  // Tails are cut after the country's rules, so a dropped road word starts none. In country 49, AN
  // DER MÜHLE appends three spellings each for DER MÜHLE and MÜHLE, then three for the whole: nine
  // entries, answer 3. The last entries, as many as the answer says, belong to the whole text.
  for (std::size_t p = 1; p < s.size(); ++p) {
    if (s[p] != ' ' && s[p - 1] == ' ') AddNameVariants(country, NavString(s.c_str() + p), variants, false);
  }
  return AddNameVariants(country, NavString(s.c_str()), variants, true);
}

namespace {

std::string CollapseBlanks(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

NavString MakeNameIndexKey(const char* text, int country) {
  // Collapsing first puts the leading word at position 0, where the rules look for it: Rue de la
  // Paix typed after two blanks gives DE LA PAIX in country 33.
  std::string key = CollapseBlanks(UpperCaseNameKey(text).CStr());
  NormalizeForCountry(key, country);
  return NavString(CollapseBlanks(key).c_str());
}
