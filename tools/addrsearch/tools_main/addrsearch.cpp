// addrsearch MAP... "COUNTRY|CITY OR POSTCODE|STREET|NUMBER" [--resolve]
//
// Types the address character by character through the address input, level by level (country,
// then the postcode level when the second field starts with a digit, else the city level, then the
// street; the house number is set whole), printing after each character the characters that may
// follow and the first items; the first item of each level is chosen for the next. With --resolve
// the chosen item goes through the route point resolver's address search, whose best route points
// are printed with their coordinates and scores.
//
// The address is typed in UTF-8 and everything printed is UTF-8: the text is turned into the
// device's code page once, here, and the map's names back into UTF-8 as they are printed. A name
// the code page cannot hold is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/RoutePoint.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/AddressInput.h"
#include "support/InputOnResolver.h"
#include "support/MapServerFixture.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/mapc/TerminalText.h"

namespace {

// The country names the country level offers (map country code, name as the user types it).
const std::map<int, std::string> kCountries = {
    {31, "NEDERLAND"}, {32, "BELGIQUE"}, {33, "FRANCE"},  {34, "ESPANA"},         {39, "ITALIA"},
    {41, "SCHWEIZ"},   {43, "\xD6STERREICH"}, {44, "UNITED KINGDOM"}, {45, "DANMARK"}, {48, "POLSKA"},
    {49, "DEUTSCHLAND"}, {75, "LIECHTENSTEIN"}, {352, "LUXEMBOURG"}};

bool Load(const std::string& path, std::vector<std::uint8_t>& bytes) {
  if (path.size() > 4 && path.substr(path.size() - 4) == ".psf") {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !bytes.empty();
  }
  MapCompiler compiler;
  MapCompilerOptions options;
  options.inputs = {path};
  std::unique_ptr<MapCompilation> c;
  if (!compiler.Run(options, c) || !c) {
    std::cerr << path << ": " << TerminalTextFromDevice(compiler.Error()) << "\n";
    return false;
  }
  bytes = c->writer.Build();
  return !bytes.empty();
}

// The map's texts as the terminal shows them.
std::string Utf8(const char* device) { return TerminalTextFromDevice(device); }

std::string Show(const DestinationRecord& r) {
  std::ostringstream out;
  if (*r.GetStreet() != 0) out << Utf8(r.GetStreet()) << (*r.GetHouseNumber() ? " " : "") << Utf8(r.GetHouseNumber()) << ", ";
  out << Utf8(r.GetZip()) << (*r.GetZip() ? " " : "") << Utf8(r.GetCity());
  if (*r.GetCity() == 0 && *r.GetCountry() != 0) out << Utf8(r.GetCountry());
  if (r.geocodeType != DestinationRecord::kNoCoordinates) out << " (" << r.latitude << ", " << r.longitude << ")";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> maps;
  std::string address;
  bool resolve = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--resolve") {
      resolve = true;
    } else if (arg.find('|') != std::string::npos) {
      address = arg;
    } else {
      maps.push_back(arg);
    }
  }
  if (maps.empty() || address.empty()) {
    std::cerr << "usage: addrsearch MAP... \"COUNTRY|CITY OR POSTCODE|STREET|NUMBER\" [--resolve]\n";
    return 2;
  }
  std::string deviceAddress, refusal;
  if (!DeviceTextFromTerminal(address, deviceAddress, refusal)) {
    std::cerr << "addrsearch: cannot type " << refusal << "\n";
    return 2;
  }
  std::vector<std::string> fields;
  std::stringstream split(deviceAddress);
  for (std::string field; std::getline(split, field, '|');) fields.push_back(field);
  fields.resize(4);

  std::vector<std::vector<std::uint8_t>> files(maps.size());
  for (std::size_t i = 0; i < maps.size(); ++i) {
    if (!Load(maps[i], files[i])) return 1;
  }
  ServerHarness harness(files);
  InputOnResolver env(harness);
  if (!env.IsReady()) {
    std::cerr << "the address input could not be made\n";
    return 1;
  }
  AddressInput& input = *env.input;
  input.SetLevelOption(0, kCountries);

  DestinationList chosen;
  const int levels[] = {0, fields[1].empty() || std::isdigit(static_cast<unsigned char>(fields[1][0])) == 0 ? 3 : 2, 4};
  for (int f = 0; f < 3; ++f) {
    if (fields[static_cast<std::size_t>(f)].empty()) break;
    const int level = levels[f];
    std::cout << "== level " << level << "\n";
    DestinationList context;
    context.AssignFrom(chosen);
    if (input.SelectLevel(level, level == 0 ? nullptr : &context) != 0 || !env.Edit(input.SetLevelText(""))) return 1;
    std::string typed;
    for (const char c : fields[static_cast<std::size_t>(f)]) {
      typed += c;
      if (!env.Edit(input.TypeChar(static_cast<std::uint8_t>(c)))) return 1;
      DestinationList items;
      env.Fetch(items, 0, 3);
      std::cout << Utf8(typed.c_str()) << "  next [" << Utf8(env.Next().c_str()) << "]  " << env.Count() << " names:";
      for (int i = 0; i < items.GetCount(); ++i) std::cout << (i ? "; " : " ") << Show(*items.GetAt(i));
      std::cout << "\n";
    }
    DestinationList items;
    env.Fetch(items, 0, 1);
    if (items.GetCount() == 0) {
      std::cout << "nothing found for " << Utf8(fields[static_cast<std::size_t>(f)].c_str()) << "\n";
      return 1;
    }
    chosen.RemoveAll();
    chosen.AddCopy(*items.GetAt(0));
    std::cout << "chosen: " << Show(*items.GetAt(0)) << "\n";
  }
  if (!fields[3].empty()) {
    std::cout << "== level 7\n";
    DestinationList context;
    context.AssignFrom(chosen);
    DestinationList items;
    if (input.SelectLevel(7, &context) != 0 || !env.Edit(input.SetLevelText(fields[3].c_str())) ||
        !env.Fetch(items, 0, 100)) {
      return 1;
    }
    for (int i = 0; i < items.GetCount(); ++i) std::cout << "  " << Show(*items.GetAt(i)) << "\n";
    if (items.GetCount() > 0) {
      chosen.RemoveAll();
      chosen.AddCopy(*items.GetAt(0));
    }
  }
  if (!resolve || chosen.GetCount() == 0) return 0;
  std::cout << "== resolved\n";
  DestinationRecord destination = *chosen.GetAt(0);
  if (*destination.GetHouseNumber() == 0) destination.SetHouseNumber(fields[3].c_str());
  std::vector<RoutePoint*> output;
  if (!env.ResolveByAddress(destination, output)) {
    std::cout << "the resolver refused the destination\n";
    return 1;
  }
  for (std::size_t i = 0; i < output.size() && i < 10; ++i) {
    const RoutePoint& p = *output[i];
    std::cout << "  " << p.rank << "  " << Utf8(p.GetStreet()) << " " << Utf8(p.GetHouseNumber()) << ", "
              << Utf8(p.GetZip()) << " " << Utf8(p.GetCity()) << "  (" << p.latitude << ", " << p.longitude << ")\n";
  }
  for (RoutePoint* p : output) delete p;
  return 0;
}
