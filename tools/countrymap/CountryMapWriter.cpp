#include "tools/countrymap/CountryMapWriter.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>
#include <utility>
#include <vector>

#include <osmium/builder/osm_object_builder.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/io/any_output.hpp>
#include <osmium/memory/buffer.hpp>
#include <osmium/osm.hpp>

namespace {

// Roads whose ends at a tile's edge are joined to the next tile: the classes a car drives on
// between places, from the most important down (service roads and tracks stay inside their tile).
// A link road counts as its road's class.
constexpr std::string_view kJoiningClasses[] = {"motorway", "trunk",        "primary",     "secondary",
                                                "tertiary", "unclassified", "residential", "living_street"};

// The class's place in kJoiningClasses, -1 for a road that is not joined.
int JoiningClass(const char* highway) {
  if (highway == nullptr) return -1;
  std::string_view name(highway);
  if (name.ends_with("_link")) name.remove_suffix(5);
  const auto at = std::find(std::begin(kJoiningClasses), std::end(kJoiningClasses), name);
  if (at == std::end(kJoiningClasses)) return -1;
  return static_cast<int>(at - std::begin(kJoiningClasses));
}

// Ids of one kind in ascending order; an object's new id in a tile is its rank there.
class IdRanks {
 public:
  void Add(osmium::object_id_type id) { ids_.push_back(id); }
  void Sort() {
    std::sort(ids_.begin(), ids_.end());
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
  }
  // -1 when the extract does not hold the object.
  std::int64_t Rank(osmium::object_id_type id) const {
    const auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
    return at != ids_.end() && *at == id ? at - ids_.begin() : -1;
  }
  std::int64_t Count() const { return static_cast<std::int64_t>(ids_.size()); }
  // The id of the object of that rank in tile `tile` (ids start at 1).
  osmium::object_id_type NewId(std::int64_t tile, std::int64_t rank) const { return 1 + tile * Count() + rank; }

 private:
  std::vector<osmium::object_id_type> ids_;
};

// A road's end that lies on an edge of the town's box.
struct EdgeEnd {
  std::int64_t node = 0;  // rank
  std::int32_t along = 0; // position along the edge (latitude or longitude, 1e-7 degrees)
  std::string highway;
  int joiningClass = 0;
};

// A join between facing edges: the end in one tile and the end in the next.
struct Join {
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::string highway;
};

// Each end on the first edge joined to an end on the facing edge within `limit`: the nearest of its
// own class, else the nearest of the class above or below, else the nearest of any, so that a main
// road runs on as a main road into the next tile instead of ending in a side street.
std::vector<Join> PairEnds(const std::vector<EdgeEnd>& ends, const std::vector<EdgeEnd>& facing, std::int64_t limit) {
  std::vector<Join> joins;
  for (const EdgeEnd& end : ends) {
    for (const int classGap : {0, 1, static_cast<int>(std::size(kJoiningClasses))}) {
      const EdgeEnd* best = nullptr;
      std::int64_t bestGap = limit + 1;
      for (const EdgeEnd& other : facing) {
        if (std::abs(end.joiningClass - other.joiningClass) > classGap) continue;
        const std::int64_t gap = std::llabs(std::int64_t{end.along} - other.along);
        if (gap < bestGap) {
          bestGap = gap;
          best = &other;
        }
      }
      if (best != nullptr) {
        joins.push_back(Join{end.node, best->node, end.highway});
        break;
      }
    }
  }
  return joins;
}

class GridWriter {
 public:
  GridWriter(osmium::io::Writer& writer) : writer_(writer) {}
  osmium::memory::Buffer& Buffer() { return buffer_; }
  void Committed() {
    buffer_.commit();
    if (buffer_.committed() > kFlushBytes) Flush();
  }
  void Flush() {
    if (buffer_.committed() == 0) return;
    writer_(std::move(buffer_));
    buffer_ = osmium::memory::Buffer(kBufferBytes, osmium::memory::Buffer::auto_grow::yes);
  }

 private:
  static constexpr std::size_t kBufferBytes = 16u << 20;
  static constexpr std::size_t kFlushBytes = 12u << 20;
  osmium::io::Writer& writer_;
  osmium::memory::Buffer buffer_{kBufferBytes, osmium::memory::Buffer::auto_grow::yes};
};

// Each object of type T once per tile, under its id there, with its tags; `fill` adds the rest
// (location, node list, members) for the tile. Answers the count written.
template <typename T, typename TBuilder, typename Fill>
std::uint64_t CopyPerTile(std::int64_t tiles, const std::vector<osmium::memory::Buffer>& buffers, const IdRanks& ids,
                          GridWriter& out, Fill fill) {
  std::uint64_t count = 0;
  for (std::int64_t tile = 0; tile < tiles; ++tile) {
    for (const osmium::memory::Buffer& b : buffers) {
      for (const T& object : b.select<T>()) {
        {
          TBuilder copy(out.Buffer());
          copy.set_id(ids.NewId(tile, ids.Rank(object.id())));
          copy.set_version(1);
          copy.add_item(object.tags());
          fill(copy, object, tile);
        }
        ++count;
        out.Committed();
      }
    }
  }
  return count;
}

}  // namespace

bool CountryMapWriter::Write(const std::string& input, const std::string& output, const CountryMapOptions& options,
                             CountryMapFigures* figures) {
  error_.clear();
  if (options.columns < 1 || options.rows < 1) {
    error_ = "the grid needs at least one tile";
    return false;
  }
  try {
    // The whole town in memory: every tile copies it.
    std::vector<osmium::memory::Buffer> buffers;
    osmium::Box box;
    {
      osmium::io::Reader reader(input, osmium::io::read_meta::no);
      box = reader.header().box();
      while (osmium::memory::Buffer buffer = reader.read()) buffers.push_back(std::move(buffer));
      reader.close();
    }
    IdRanks nodes, ways, relations;
    osmium::Box seen;
    for (const osmium::memory::Buffer& b : buffers) {
      for (const osmium::OSMObject& object : b.select<osmium::OSMObject>()) {
        switch (object.type()) {
          case osmium::item_type::node:
            nodes.Add(object.id());
            seen.extend(static_cast<const osmium::Node&>(object).location());
            break;
          case osmium::item_type::way: ways.Add(object.id()); break;
          case osmium::item_type::relation: relations.Add(object.id()); break;
          default: break;
        }
      }
    }
    nodes.Sort();
    ways.Sort();
    relations.Sort();
    if (!box.valid()) box = seen;
    if (!box.valid() || nodes.Count() == 0) {
      error_ = "no nodes in " + input;
      return false;
    }
    const std::int32_t left = box.bottom_left().x(), bottom = box.bottom_left().y();
    const std::int32_t right = box.top_right().x(), top = box.top_right().y();
    const std::int64_t width = std::int64_t{right} - left, height = std::int64_t{top} - bottom;
    if (width <= 0 || height <= 0) {
      error_ = "the extract's box is empty";
      return false;
    }
    const osmium::Location farCorner(right + (options.columns - 1) * width, top + (options.rows - 1) * height);
    if (!farCorner.valid()) {
      error_ = "the grid leaves the world";
      return false;
    }

    // Node locations by rank, and the road ends on the box's edges.
    std::vector<osmium::Location> locations(static_cast<std::size_t>(nodes.Count()));
    for (const osmium::memory::Buffer& b : buffers) {
      for (const osmium::Node& n : b.select<osmium::Node>()) locations[static_cast<std::size_t>(nodes.Rank(n.id()))] = n.location();
    }
    const std::int64_t marginX = std::llround(options.edgeShare * static_cast<double>(width));
    const std::int64_t marginY = std::llround(options.edgeShare * static_cast<double>(height));
    std::vector<EdgeEnd> east, west, north, south;
    for (const osmium::memory::Buffer& b : buffers) {
      for (const osmium::Way& w : b.select<osmium::Way>()) {
        const char* highway = w.tags()["highway"];
        const int joiningClass = JoiningClass(highway);
        if (joiningClass < 0 || w.nodes().size() < 2) continue;
        for (const osmium::NodeRef* ref : {&w.nodes().front(), &w.nodes().back()}) {
          const std::int64_t rank = nodes.Rank(ref->ref());
          if (rank < 0) continue;
          const osmium::Location at = locations[static_cast<std::size_t>(rank)];
          if (!at.valid()) continue;
          // An extract keeps the ways that cross its box whole, so a road leaving the town often
          // ends beyond the edge: such an end counts as lying on that edge.
          if (at.x() >= right - marginX) east.push_back({rank, at.y(), highway, joiningClass});
          if (at.x() <= left + marginX) west.push_back({rank, at.y(), highway, joiningClass});
          if (at.y() >= top - marginY) north.push_back({rank, at.x(), highway, joiningClass});
          if (at.y() <= bottom + marginY) south.push_back({rank, at.x(), highway, joiningClass});
        }
      }
    }
    const std::vector<Join> eastward = PairEnds(east, west, std::llround(options.joinShare * static_cast<double>(height)));
    const std::vector<Join> northward = PairEnds(north, south, std::llround(options.joinShare * static_cast<double>(width)));

    osmium::io::File file(output);
    file.set("add_metadata", "false");
    osmium::io::Header header;
    header.set("generator", "countrymap");
    header.add_box(osmium::Box(box.bottom_left(), farCorner));
    osmium::io::Writer writer(file, header, osmium::io::overwrite::allow);
    GridWriter out(writer);
    CountryMapFigures counted;
    const std::int64_t tiles = std::int64_t{options.columns} * options.rows;

    const auto columns = options.columns;
    counted.nodes = CopyPerTile<osmium::Node, osmium::builder::NodeBuilder>(
        tiles, buffers, nodes, out, [&](osmium::builder::NodeBuilder& node, const osmium::Node& n, std::int64_t tile) {
          const auto dx = static_cast<std::int32_t>((tile % columns) * width);
          const auto dy = static_cast<std::int32_t>((tile / columns) * height);
          if (n.location().valid()) node.set_location(osmium::Location(n.location().x() + dx, n.location().y() + dy));
        });
    counted.ways = CopyPerTile<osmium::Way, osmium::builder::WayBuilder>(
        tiles, buffers, ways, out, [&](osmium::builder::WayBuilder& way, const osmium::Way& w, std::int64_t tile) {
          osmium::builder::WayNodeListBuilder refs(way);
          // Nodes the extract left out are left out of the copies too.
          for (const osmium::NodeRef& ref : w.nodes()) {
            const std::int64_t rank = nodes.Rank(ref.ref());
            if (rank >= 0) refs.add_node_ref(nodes.NewId(tile, rank));
          }
        });
    // The joins: from each tile to its east and its north neighbour.
    osmium::object_id_type joinId = ways.NewId(tiles, 0);
    for (std::int64_t tile = 0; tile < tiles; ++tile) {
      const bool hasEast = tile % options.columns + 1 < options.columns;
      const bool hasNorth = tile / options.columns + 1 < options.rows;
      for (const auto& [joins, next] : {std::pair(&eastward, hasEast ? tile + 1 : -1),
                                        std::pair(&northward, hasNorth ? tile + options.columns : -1)}) {
        if (next < 0) continue;
        for (const Join& join : *joins) {
          {
            osmium::builder::WayBuilder way(out.Buffer());
            way.set_id(joinId++);
            way.set_version(1);
            {
              osmium::builder::TagListBuilder tags(way);
              tags.add_tag("highway", join.highway);
            }
            osmium::builder::WayNodeListBuilder refs(way);
            refs.add_node_ref(nodes.NewId(tile, join.from));
            refs.add_node_ref(nodes.NewId(next, join.to));
          }
          ++counted.ways;
          ++counted.joins;
          out.Committed();
        }
      }
    }
    counted.relations = CopyPerTile<osmium::Relation, osmium::builder::RelationBuilder>(
        tiles, buffers, relations, out,
        [&](osmium::builder::RelationBuilder& relation, const osmium::Relation& r, std::int64_t tile) {
          osmium::builder::RelationMemberListBuilder members(relation);
          for (const osmium::RelationMember& m : r.members()) {
            const IdRanks* kind = m.type() == osmium::item_type::node  ? &nodes
                                  : m.type() == osmium::item_type::way ? &ways
                                                                       : &relations;
            const std::int64_t rank = kind->Rank(m.ref());
            if (rank >= 0) members.add_member(m.type(), kind->NewId(tile, rank), m.role());
          }
        });
    out.Flush();
    writer.close();
    if (figures != nullptr) *figures = counted;
  } catch (const std::exception& e) {
    error_ = e.what();
    return false;
  }
  return true;
}
