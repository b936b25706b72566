/*
 * Finds the active serial ports by walking the registry's active driver entries. Refresh empties
 * the list, marks each COM number it finds in a local table, then turns the table into one String
 * per port. The walk order and duplicate entries therefore do not matter. The list owns the
 * strings, so a pointer taken from it dies at the next Refresh.
 */
#include "foundation/PortList.h"

#include <new>

#include "platform/Registry.h"

namespace {

// The port number of a driver name "COM<n>..." (the text after the digits does not matter), or 0.
int ComNumberOf(const char16_t* name) {
  if (name[0] != u'C' || name[1] != u'O' || name[2] != u'M') return 0;
  const char16_t* p = name + 3;
  bool negative = false;
  // A sign is accepted, so "COM-3" gives -3, which the range check in Refresh drops.
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  if (*p < u'0' || *p > u'9') return 0;
  int number = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    // Checked before multiplying, so number stays at or below 1000009 and cannot overflow.
    if (number > 100000) return 0;
    number = number * 10 + (*p - u'0');
  }
  return negative ? -number : number;
}

}  // namespace

PortList::~PortList() { Clear(); }

void PortList::Clear() {
  for (int i = 0; i < ports_.GetSize(); ++i) delete static_cast<String*>(ports_[i]);
  ports_.RemoveAll();
}

PtrArray& PortList::Refresh() {
  Clear();
  // Slot 0 stays unused so that a port number is its own index.
  bool active[kPortCount + 1] = {};
  ce::HKEY drivers = nullptr;
  if (ce::RegOpenKeyEx(ce::HKEY_LOCAL_MACHINE, u"drivers\\active", 0, ce::KEY_ALL_ACCESS, &drivers) ==
      ce::ERROR_SUCCESS) {
    for (ce::DWORD index = 0;; ++index) {
      char16_t subKey[ce::kRegMaxName + 1] = {};
      // The call overwrites the length, so it is set again on each pass.
      ce::DWORD length = ce::kRegMaxName + 1;
      if (ce::RegEnumKeyEx(drivers, index, subKey, &length, nullptr, nullptr, nullptr, nullptr) != ce::ERROR_SUCCESS) {
        break;
      }
      ce::HKEY entry = nullptr;
      if (ce::RegOpenKeyEx(drivers, subKey, 0, ce::KEY_ALL_ACCESS, &entry) != ce::ERROR_SUCCESS) continue;
      // At most 128 bytes of name; a longer or unreadable value counts as an inactive port.
      char16_t name[65] = {};
      // 128 bytes fill 64 of the 65 units; the last stays zero and ends a name stored without a
      // terminator.
      ce::DWORD size = 128;
      ce::DWORD type = 0;
      if (ce::RegQueryValueEx(entry, u"Name", nullptr, &type, reinterpret_cast<ce::BYTE*>(name), &size) ==
              ce::ERROR_SUCCESS &&
          type == ce::REG_SZ) {
        const int number = ComNumberOf(name);
        if (number >= 1 && number <= kPortCount) active[number] = true;
      }
      ce::RegCloseKey(entry);
    }
    ce::RegCloseKey(drivers);
  }
  for (int i = 1; i <= kPortCount; ++i) {
    auto* text = new (std::nothrow) String();
    if (text == nullptr) continue;
    if (active[i]) text->FormatWide(u"COM%d", i);
    ports_.Add(text);
  }
  return ports_;
}
