/*
 * Checks the lookup that turns the key names of a skin into key codes. A table of expected pairs
 * drives it through every name in three spellings, made with the two case helpers. A second list
 * holds near misses that must give 0, the answer for an unknown name, and the last test ties the
 * named constants to the same lookup.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "skin/KeyNames.h"

namespace {

struct KeyCase {
  const char* name;
  int code;
};

// Every name of the skin language with its code, written out independently of the table.
const KeyCase kAllNames[] = {
    {"hk1", 192}, {"hk2", 193}, {"hk3", 194}, {"hk4", 195}, {"hk5", 196}, {"left", 17},
    {"up", 18}, {"right", 19}, {"down", 20}, {"enter", 6}, {"back", 3}, {"esc", 11},
    {"pgup", 13}, {"pgdn", 14}, {"home", 16}, {"select", 21}, {"k0", 48}, {"k1", 49},
    {"k2", 50}, {"k3", 51}, {"k4", 52}, {"k5", 53}, {"k6", 54}, {"k7", 55},
    {"k8", 56}, {"k9", 57}, {"multiply", 101}, {"k*", 101}, {"add", 102}, {"k+", 102},
    {"divide", 106}, {"k/", 106}, {"play", 111}, {"lmenu", 123}, {"rmenu", 124}, {"f1", 138},
    {"f2", 139}, {"f3", 140}, {"f4", 141}, {"f5", 142}, {"f6", 143}, {"f7", 144},
    {"f8", 145}, {"f9", 146}, {"f10", 147}, {"f11", 148}, {"f12", 149}, {"f13", 150},
    {"f14", 151}, {"f15", 152}, {"f16", 153}, {"f17", 154}, {"f18", 155}, {"f19", 156},
    {"f20", 157}, {"f21", 158}, {"f22", 159}, {"f23", 160}, {"f24", 161}, {"lbracket", 174},
    {"rbracket", 175}, {"apostrophe", 176}, {"off", 177}, {"hash", 179}, {"k#", 179},
    {"dayNight", 180}, {"northDirection", 181}, {"repeat", 182}, {"traffic", 183}, {"sc_in", 184},
    {"sc_out", 185}, {"vol+", 186}, {"vol-", 187}, {"map_left", 188}, {"map_right", 189},
    {"map_down", 190}, {"map_up", 191},
};
// Guards against a pair being lost or added unnoticed. The number counts names, not codes, since
// aliases such as "multiply" and "k*" share a code. It has to change together with the table.
static_assert(sizeof(kAllNames) / sizeof(kAllNames[0]) == 77);

std::string Upper(const char* text) {
  std::string out(text);
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which a plain char can hold.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Lower(const char* text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

TEST(KeyNames, EveryNameInAnyCase) {
  for (const KeyCase& key : kAllNames) {
    SCOPED_TRACE(key.name);
    // The name as written matters for mixed spellings such as "dayNight", which neither helper
    // produces.
    EXPECT_EQ(KeyNameToCode(key.name), key.code);
    EXPECT_EQ(KeyNameToCode(Upper(key.name).c_str()), key.code);
    EXPECT_EQ(KeyNameToCode(Lower(key.name).c_str()), key.code);
  }
}

// Only a whole name matches: a blank on either side, a bare prefix such as "hk" or a longer word
// such as "enterx" gives 0. "k10" must not be taken for "k1", and "f25" lies just past the last
// function key.
TEST(KeyNames, EdgeCases) {
  const KeyCase cases[] = {
      {"F1", 138},  {"f25", 0},     {"", 0},        {"k#", 179},   {"hash", 179}, {"k/", 106},
      {"divide", 106}, {"DaYnIgHt", 180}, {"hk1 ", 0}, {" hk1", 0}, {"hk", 0},     {"f", 0},
      {"enterx", 0}, {"k10", 0},    {"map_up", 191}, {"map_down", 190},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeyNameToCode(c.name), c.code);
  }
  // A null name is allowed and counts as unknown.
  EXPECT_EQ(KeyNameToCode(nullptr), 0);
}

// Other code can use the constants without a lookup, so they must not drift from the codes that
// the names give.
TEST(KeyNames, NamedConstantsMatchTheTable) {
  EXPECT_EQ(KeyNameToCode("enter"), skinkey::kEnter);
  EXPECT_EQ(KeyNameToCode("back"), skinkey::kBack);
  EXPECT_EQ(KeyNameToCode("esc"), skinkey::kEscape);
  EXPECT_EQ(KeyNameToCode("select"), skinkey::kSelect);
  EXPECT_EQ(KeyNameToCode("left"), skinkey::kLeft);
  EXPECT_EQ(KeyNameToCode("down"), skinkey::kDown);
  EXPECT_EQ(KeyNameToCode("pgup"), skinkey::kPageUp);
  EXPECT_EQ(KeyNameToCode("pgdn"), skinkey::kPageDown);
  EXPECT_EQ(KeyNameToCode("home"), skinkey::kHome);
  EXPECT_EQ(KeyNameToCode("hk1"), skinkey::kHotKey1);
  EXPECT_EQ(KeyNameToCode("hk5"), skinkey::kHotKey5);
}

}  // namespace
