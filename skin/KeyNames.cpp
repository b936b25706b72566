/*
 * Translates key names from skin files into toolkit key codes by a linear search through a
 * constant table. The result 0 doubles as "no key", which HardKeyListBox relies on for unset keys,
 * so no entry may use 0 as its code.
 */
#include "skin/KeyNames.h"

#include "foundation/TextFunctions.h"

namespace {

struct KeyName {
  const char* name;
  int code;
};

// Some keys have two names, such as "multiply" and "k*" for 101, so a code does not lead back to a
// single name.
constexpr KeyName kKeyNames[] = {
    {"hk1", 192}, {"hk2", 193}, {"hk3", 194}, {"hk4", 195}, {"hk5", 196},
    {"left", 17}, {"up", 18}, {"right", 19}, {"down", 20},
    {"enter", 6}, {"back", 3}, {"esc", 11}, {"pgup", 13}, {"pgdn", 14}, {"home", 16}, {"select", 21},
    {"k0", 48}, {"k1", 49}, {"k2", 50}, {"k3", 51}, {"k4", 52},
    {"k5", 53}, {"k6", 54}, {"k7", 55}, {"k8", 56}, {"k9", 57},
    {"multiply", 101}, {"k*", 101}, {"add", 102}, {"k+", 102}, {"divide", 106}, {"k/", 106},
    {"play", 111}, {"lmenu", 123}, {"rmenu", 124},
    {"f1", 138}, {"f2", 139}, {"f3", 140}, {"f4", 141}, {"f5", 142}, {"f6", 143},
    {"f7", 144}, {"f8", 145}, {"f9", 146}, {"f10", 147}, {"f11", 148}, {"f12", 149},
    {"f13", 150}, {"f14", 151}, {"f15", 152}, {"f16", 153}, {"f17", 154}, {"f18", 155},
    {"f19", 156}, {"f20", 157}, {"f21", 158}, {"f22", 159}, {"f23", 160}, {"f24", 161},
    {"lbracket", 174}, {"rbracket", 175}, {"apostrophe", 176}, {"off", 177},
    {"hash", 179}, {"k#", 179}, {"dayNight", 180}, {"northDirection", 181}, {"repeat", 182},
    {"traffic", 183}, {"sc_in", 184}, {"sc_out", 185}, {"vol+", 186}, {"vol-", 187},
    {"map_left", 188}, {"map_right", 189}, {"map_down", 190}, {"map_up", 191},
};
// Adding or removing a name stops the build until this count is changed with it.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == 77, "the skin language names 77 keys");

}  // namespace

int KeyNameToCode(const char* name) {
  if (name == nullptr || *name == 0) return 0;
  for (const KeyName& key : kKeyNames) {
    if (CompareTexts(key.name, name) == 0) return key.code;
  }
  return 0;
}
