/*
 * Collects nodes, ways and relations as finished XML text, each paired with its id, and turns them
 * into a file only when Write is called. Grid positions become degrees by the same formula in Node
 * and Point, so a test can compare what it wrote with the map point it expects. The constructor
 * makes a temporary folder for the files, and the destructor deletes it with everything inside.
 */
#include "support/OsmFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/GeoCoord.h"

namespace {

// Values end up inside double-quoted attributes, so an apostrophe can stay as it is.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string TagLines(const OsmFixture::Tags& tags) {
  std::string out;
  for (const auto& [k, v] : tags) out += "    <tag k=\"" + Escape(k) + "\" v=\"" + Escape(v) + "\"/>\n";
  return out;
}

std::string Number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.7f", v);
  return buffer;
}

}  // namespace

OsmFixture::OsmFixture() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mapc-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern then holds the real folder name; on failure
  // folder_ stays empty and the destructor removes nothing.
  folder_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

OsmFixture::~OsmFixture() {
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

void OsmFixture::Node(std::int64_t id, double row, double column, const Tags& tags) {
  std::string xml = "  <node id=\"" + std::to_string(id) + "\" version=\"1\" lat=\"" + Number(kLat + row * kStep) +
                    "\" lon=\"" + Number(kLon + column * kStep) + "\"";
  xml += tags.empty() ? "/>\n" : ">\n" + TagLines(tags) + "  </node>\n";
  nodes_.emplace_back(id, xml);
}

void OsmFixture::Way(std::int64_t id, const std::vector<std::int64_t>& nodes, const Tags& tags) {
  std::string xml = "  <way id=\"" + std::to_string(id) + "\" version=\"1\">\n";
  // Ids are not looked up among the nodes, so a way may name a node that was never added.
  for (std::int64_t n : nodes) xml += "    <nd ref=\"" + std::to_string(n) + "\"/>\n";
  ways_.emplace_back(id, xml + TagLines(tags) + "  </way>\n");
}

void OsmFixture::Relation(std::int64_t id, const std::vector<std::pair<std::int64_t, std::string>>& ways,
                          const Tags& tags) {
  std::string xml = "  <relation id=\"" + std::to_string(id) + "\" version=\"1\">\n";
  for (const auto& [way, role] : ways) {
    xml += "    <member type=\"way\" ref=\"" + std::to_string(way) + "\" role=\"" + role + "\"/>\n";
  }
  relations_.emplace_back(id, xml + TagLines(tags) + "  </relation>\n");
}

void OsmFixture::RelationOf(std::int64_t id, const std::vector<Member>& members, const Tags& tags) {
  std::string xml = "  <relation id=\"" + std::to_string(id) + "\" version=\"1\">\n";
  for (const Member& m : members) {
    xml += "    <member type=\"" + m.type + "\" ref=\"" + std::to_string(m.ref) + "\" role=\"" + m.role + "\"/>\n";
  }
  relations_.emplace_back(id, xml + TagLines(tags) + "  </relation>\n");
}

void OsmFixture::Bounds(double minLat, double minLon, double maxLat, double maxLon) {
  // A second call replaces the first; without any, Write puts out no bounds element.
  bounds_ = "  <bounds minlat=\"" + Number(minLat) + "\" minlon=\"" + Number(minLon) + "\" maxlat=\"" +
            Number(maxLat) + "\" maxlon=\"" + Number(maxLon) + "\"/>\n";
}

std::string OsmFixture::Write(const std::string& name) const {
  // Takes the list by value, so the stored order stays untouched and Write can run again. Pairs
  // compare by number first: id 9 comes before 10, which text order would reverse.
  auto sorted = [](std::vector<std::pair<std::int64_t, std::string>> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  const std::string path = folder_ + "/" + name;
  std::ofstream out(path);
  out << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\" generator=\"test\">\n" << bounds_;
  for (const auto* list : {&nodes_, &ways_, &relations_}) {
    for (const auto& [id, xml] : sorted(*list)) out << xml;
  }
  out << "</osm>\n";
  return path;
}

MapPoint OsmFixture::Point(double row, double column) {
  MapPoint p;
  p.SetFromGeoCoord(GeoCoord(kLat + row * kStep, kLon + column * kStep));
  return p;
}
