// The POI category file read over a small skin on a private device: what each element gives a
// type, the version and section rules, the search trees and their paths, the code ranges a
// category collects and their merging, look-ups by code, and files that nest, break off or
// carry oversized numbers or ask for more memory than the device has. Engine threads look types up
// while the host empties and reloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "mapview/IconRegistryImpl.h"
#include "mapview/PoiCategoryFileHandler.h"
#include "mapview/PoiLayerManager.h"
#include "platform/DebugOutput.h"
#include "support/DeviceMemory.h"
#include "support/SkinOnDevice.h"

namespace {

// The string opens poicategories but leaves it open, so text built on it needs kFooter at the end;
// the cases about files that break off leave it out or cut the text short.
constexpr const char* kHeader = R"(<?xml version="1.0"?><poicategories version="01000000">)";
constexpr const char* kFooter = "</poicategories>";

// A file of one types section.
std::string TypesFile(const std::string& types) { return std::string(kHeader) + "<types>" + types + "</types>" + kFooter; }

// Packs an agent and a number the way the model's keys do, so expected values never repeat the
// layout by hand. The agent lies above a 24-bit number: the code after Code(3, 0xFFFFFF) is
// Code(4, 0), which the merge cases depend on.
std::uint32_t Code(int agent, std::uint32_t number) { return PoiKey::Of(static_cast<std::uint8_t>(agent), number).code; }

// Keeps the order in which the type holds its keys, so a comparison also pins the order of the
// agents a code was copied to. Only the code of each key is taken; its second word is not
// compared.
std::vector<std::uint32_t> Codes(const PoiType& type) {
  std::vector<std::uint32_t> codes;
  for (const PoiKey& key : type.GetCodes()) codes.push_back(key.code);
  return codes;
}

// Reduces each range to its two codes, in list order. Anything else a range carries is lost here,
// so a test that cares about it has to compare Ranges() itself.
std::vector<std::pair<std::uint32_t, std::uint32_t>> SpansOf(const PoiTypeRangeList& list) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
  for (const PoiTypeRange& r : list.Ranges()) spans.emplace_back(r.LowerCode(), r.UpperCode());
  return spans;
}

// The members are public because the checks in the case tables are lambdas that reach them through
// a reference to this base class, which protected access would not allow from the derived test
// classes.
class PoiLayerManagerTest : public ::testing::Test {
 public:
  // A fatal failure in SetUp makes gtest leave out the test body, so no test runs over a skin that
  // did not come up.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(skin_.Ready(&error)) << error;
  }
  // The manager goes first: its types and categories hold icon numbers that are looked up in the
  // registry, so the registry is emptied only once nothing refers to them.
  void TearDown() override {
    manager_.Clear();
    registry_.Clear();
  }
  // May be called repeatedly in one test, since each load replaces the model of the previous one.
  // A failed write ends only this function, not the caller: the test is marked failed, but the
  // checks after it still run on the old model.
  void Load(const std::string& text) {
    ASSERT_TRUE(skin_.WritePoiFile(text));
    manager_.Load();
  }
  PoiTypeTable& Types() { return manager_.GetTypeTable(); }
  PoiCategoryTree& Tree() { return manager_.GetTree(); }

  // The order of these three matters. The initializer of manager_ takes the address of registry_
  // and asks skin_ for its manager, and members are built in the order of declaration and
  // destroyed in reverse, so manager_ has to stay last.
  SkinOnDevice skin_;
  IconRegistryImpl registry_;
  PoiLayerManager manager_{&registry_, skin_.Manager()};
};

// A whole file, and what the model read from it must show.
struct FileCase {
  const char* what;
  std::string file;
  // Gets the fixture as an argument, so the lambdas need no capture. An ASSERT that fails in a
  // check returns from that check alone, and the remaining cases of the table still run.
  std::function<void(PoiLayerManagerTest&)> check;
};

// Runs all cases on one fixture, one load after the other, so a case would also fail if something
// of the file before it survived the load.
TEST_F(PoiLayerManagerTest, WhatTheFileGivesTheModel) {
  // The file holds exactly one type, so the type count tells whether the version was accepted: 1
  // when the content was read, 0 when it was ignored.
  auto one = [](const char* version) {
    return std::string(R"(<poicategories version=")") + version + R"("><types><type id="1"/></types></poicategories>)";
  };
  const FileCase cases[] = {
      {"version 01000000 is read", one("01000000"), [](PoiLayerManagerTest& t) { EXPECT_EQ(t.Types().GetCount(), 1); }},
      {"version 1.0 reads as 0x1E0 and is read", one("1.0"), [](PoiLayerManagerTest& t) { EXPECT_EQ(t.Types().GetCount(), 1); }},
      {"version 02000000 is ignored", one("02000000"), [](PoiLayerManagerTest& t) { EXPECT_EQ(t.Types().GetCount(), 0); }},
      {"version 2.0.0.0 is ignored", one("2.0.0.0"), [](PoiLayerManagerTest& t) { EXPECT_EQ(t.Types().GetCount(), 0); }},
      {"a file without poicategories is read", R"(<types><type id="4"><name>Fuel</name></type></types>)",
       [](PoiLayerManagerTest& t) {
         ASSERT_EQ(t.Types().GetCount(), 1);
         EXPECT_STREQ(t.Types().GetTypeAt(0)->GetName(), "Fuel");
       }},
      {"a fresh type keeps its initial values", TypesFile(R"(<type id="1"></type>)"),
       [](PoiLayerManagerTest& t) {
         const PoiType* type = t.Types().GetTypeAt(0);
         ASSERT_NE(type, nullptr);
         EXPECT_EQ(type->GetIcon(), -1);
         EXPECT_EQ(type->GetName(), nullptr);
         EXPECT_EQ(type->GetAudio(), nullptr);
         EXPECT_EQ(type->GetPriority(), 128);
         EXPECT_EQ(type->GetZoomMin(), 1);
         EXPECT_EQ(type->GetZoomMax(), 6);
         EXPECT_EQ(type->GetDrawFlag(), 1);
         EXPECT_TRUE(type->IsVisible());
         EXPECT_EQ(type->GetTextColour()->set, 0);
         // The 9s differ from every expected value, so an offset that GetLabelOffsets fails to
         // write shows up. In the result right and bottom lie one below left and top, a box
         // without extent.
         int l = 9, tp = 9, r = 9, b = 9;
         type->GetLabelOffsets(l, tp, r, b);
         EXPECT_EQ(std::vector<int>({l, tp, r, b}), std::vector<int>({0, 0, -1, -1}));
       }},
      {"name, audio, priority and zoom take their low bits",
       TypesFile(R"(<type id="1"><name>Fuel</name><audio>fuel.wav</audio><priority>300</priority>)"
                 R"(<zoomlevel min="65538" max="20"/><draw type="x"/></type>)"),
       [](PoiLayerManagerTest& t) {
         const PoiType* type = t.Types().GetTypeAt(0);
         EXPECT_STREQ(type->GetName(), "Fuel");
         EXPECT_STREQ(type->GetAudio(), "fuel.wav");
         // 300 is 0x12C, whose low eight bits are 0x2C, so the priority becomes 44.
         EXPECT_EQ(type->GetPriority(), 300 & 0xFF);
         // 65538 is 0x10002; the bit above the low sixteen is dropped and 2 remains. The maximum
         // of 20 fits and passes unchanged.
         EXPECT_EQ(type->GetZoomMin(), 2);
         EXPECT_EQ(type->GetZoomMax(), 20);
       }},
      {"a PSF code goes to agents 3, 6, 7, 4 and 5; ZAM to 0, none to 255",
       TypesFile(R"(<type id="1"><code agent="PSF">12</code></type><type id="2"><code agent="ZAM">12</code></type>)"
                 R"(<type id="3"><code>12</code><code agent="psf">13</code></type>)"),
       [](PoiLayerManagerTest& t) {
         // One code element becomes five keys. The vectors are compared in order, so the sequence
         // 3, 6, 7, 4, 5 is part of what is checked, not just the set of agents.
         EXPECT_EQ(Codes(*t.Types().GetTypeAt(0)),
                   std::vector<std::uint32_t>({Code(3, 12), Code(6, 12), Code(7, 12), Code(4, 12), Code(5, 12)}));
         EXPECT_EQ(Codes(*t.Types().GetTypeAt(1)), std::vector<std::uint32_t>({Code(0, 12)}));
         // The agent name is matched with its case: "psf" is not PSF, so 13 ends up under 255 just
         // like the 12 that names no agent, and gets no copies for the map agents.
         EXPECT_EQ(Codes(*t.Types().GetTypeAt(2)), std::vector<std::uint32_t>({Code(255, 12), Code(255, 13)}));
       }},
      {"a number above 0xFFFFFF keeps its low 24 bits; begin above end holds no code",
       TypesFile(R"(<type id="1"><code agent="ZAM">16777228</code><codes agent="ZAM" begin="20" end="10"/></type>)"),
       [](PoiLayerManagerTest& t) {
         // 16777228 is 0x100000C. Bit 24 would run into the agent's part of the code; cut to 24
         // bits the number is 12.
         EXPECT_EQ(Codes(*t.Types().GetTypeAt(0)), std::vector<std::uint32_t>({Code(0, 12)}));
         // Covers the reversed range 20 to 10 with one number to spare on either side. 12 lies
         // inside it and is left out because the single code above makes it resolve.
         for (std::uint32_t n = 9; n <= 21; ++n) {
           if (n == 12) continue;  // the single code
           EXPECT_EQ(t.Types().FindByCode(Code(0, n), 0), nullptr) << n;
         }
       }},
      {"a range of PSF goes to five agents, without begin or end nothing",
       TypesFile(R"(<type id="1"><codes agent="PSF" begin="10" end="20"/><codes agent="ZAM" begin="5"/></type>)"),
       [](PoiLayerManagerTest& t) {
         const PoiTypeRangeList& ranges = t.Types().GetTypeAt(0)->GetRanges();
         // Five ranges, all from the first element. The second has a begin but no end; had it been
         // taken as open or as a single code, there would be a sixth for agent 0.
         ASSERT_EQ(ranges.GetSize(), 5);
         const int agents[] = {3, 6, 7, 4, 5};
         for (int i = 0; i < 5; ++i) {
           EXPECT_EQ(ranges.GetAt(i).LowerCode(), Code(agents[i], 10));
           EXPECT_EQ(ranges.GetAt(i).UpperCode(), Code(agents[i], 20));
         }
       }},
      {"rect 10,20 gives 10, 20, 9, 19; rect 5 leaves the box; a colour is kept",
       TypesFile(R"(<type id="1"><text rect="10,20" color="1,2,3"/></type><type id="2"><text rect="5" color="1,2"/></type>)"),
       [](PoiLayerManagerTest& t) {
         const PoiType::TextRect* a = t.Types().GetTypeAt(0)->GetTextRect();
         // With two of four values given, right and bottom come out one less than left and top: 10
         // - 1 = 9 and 20 - 1 = 19. That is the same empty shape as the initial 0, 0, -1, -1.
         EXPECT_EQ(std::vector<int>({a->left, a->top, a->right, a->bottom}), std::vector<int>({10, 20, 9, 19}));
         const Colour* colour = t.Types().GetTypeAt(0)->GetTextColour();
         // Three components are enough for a colour: alpha is filled in as 255 and the set flag
         // raised. The second type gives only two, and its colour stays unset.
         EXPECT_EQ(std::vector<int>({colour->red, colour->green, colour->blue, colour->alpha, colour->set}),
                   std::vector<int>({1, 2, 3, 255, 1}));
         const PoiType::TextRect* b = t.Types().GetTypeAt(1)->GetTextRect();
         EXPECT_EQ(std::vector<int>({b->left, b->top, b->right, b->bottom}), std::vector<int>({0, 0, -1, -1}));
         EXPECT_EQ(t.Types().GetTypeAt(1)->GetTextColour()->set, 0);
       }},
      {"of two types with one id the first stays, with its codes only",
       TypesFile(R"(<type id="1"><name>A</name><code>1</code></type><type id="1"><name>B</name><code>2</code></type>)"),
       [](PoiLayerManagerTest& t) {
         ASSERT_EQ(t.Types().GetCount(), 1);
         EXPECT_STREQ(t.Types().FindById(1)->GetName(), "A");
         // The refused type takes its code with it: 2 resolves to nothing, neither to a second
         // type nor to the first one that shares the id.
         EXPECT_EQ(t.Types().FindByCode(Code(255, 2), 0), nullptr);
       }},
      {"of two types naming one code the later wins, of two naming one range the first",
       TypesFile(R"(<type id="1"><name>A</name><code>7</code><codes begin="10" end="20"/></type>)"
                 R"(<type id="2"><name>B</name><code>7</code><codes begin="10" end="20"/></type>)"),
       [](PoiLayerManagerTest& t) {
         // Each type has its own single code 7 and its own range 10 to 20, so the file order alone
         // decides. 15 is reached only through the ranges, 7 only through the single codes.
         EXPECT_STREQ(t.Types().FindByCode(Code(255, 7), 0)->GetName(), "B");
         EXPECT_STREQ(t.Types().FindByCode(Code(255, 15), 0)->GetName(), "A");
       }},
      {"a type without an id is kept and its codes work",
       TypesFile(R"(<type><name>Anon</name><code agent="PSF">3</code></type><type><name>Other</name></type>)"),
       [](PoiLayerManagerTest& t) {
         // Neither type has an id, yet both are stored. A missing id is therefore not treated as
         // one id shared by both, which would drop the second as a duplicate.
         EXPECT_EQ(t.Types().GetCount(), 2);
         EXPECT_STREQ(t.Types().FindByCode(Code(3, 3), 0)->GetName(), "Anon");
       }},
      {"a known bitmap gives an icon, an unknown one -1",
       TypesFile(R"(<type id="1"><bitmap>shields.png,0,0,16,16</bitmap></type><type id="2"><bitmap>none.png,0,0,16,16</bitmap></type>)"),
       [](PoiLayerManagerTest& t) {
         EXPECT_GT(t.Types().FindById(1)->GetIcon(), 0);
         // The number on the type has to resolve in the registry, so this checks the link between
         // the two and not merely that the number is positive.
         EXPECT_NE(t.registry_.FindIcon(t.Types().FindById(1)->GetIcon()), nullptr);
         EXPECT_EQ(t.Types().FindById(2)->GetIcon(), -1);
       }},
      {"a type inside a type is skipped with its content; the outer one is stored once",
       TypesFile(R"(<type id="1"><type id="2"><name>Inner</name><code>5</code></type><name>Outer</name><code>6</code></type>)"),
       [](PoiLayerManagerTest& t) {
         // The name and code of the outer type come after the inner end tag. They arrive only if
         // that end tag closes the skipped element and not the outer type, and code 5 must not
         // leak outwards.
         ASSERT_EQ(t.Types().GetCount(), 1);
         EXPECT_STREQ(t.Types().GetTypeAt(0)->GetName(), "Outer");
         EXPECT_EQ(Codes(*t.Types().GetTypeAt(0)), std::vector<std::uint32_t>({Code(255, 6)}));
       }},
      {"categories: an empty name gives -1, a later item replaces, no id or name gives none",
       std::string(kHeader) + R"(<categories><category id="5" name="" bitmap="shields.png,0,0,8,8"/>)" +
           R"(<category id="6" name="52000"/><category id="6" name="52001"/><category id="7"/><category name="1"/>)" +
           R"(<category id="" name="1"/></categories>)" + kFooter,
       [](PoiLayerManagerTest& t) {
         const PoiCategoryItem* five = t.Tree().FindCategoryItem(5);
         ASSERT_NE(five, nullptr);
         // An empty name is still a name: the item is stored with text id -1. Item 7 has no name
         // attribute at all and is not stored.
         EXPECT_EQ(five->GetTextId(), -1);
         EXPECT_EQ(five->GetText(), nullptr);
         EXPECT_GT(five->GetIcon(), 0);
         ASSERT_NE(t.Tree().FindCategoryItem(6), nullptr);
         // The later of the two items with id 6 wins, 52001 over 52000. Types go the other way,
         // where the first of one id stays.
         EXPECT_EQ(t.Tree().FindCategoryItem(6)->GetTextId(), 52001);
         EXPECT_EQ(t.Tree().FindCategoryItem(6)->GetIcon(), -1);
         EXPECT_EQ(t.Tree().FindCategoryItem(7), nullptr);
         // Two items come with an absent or an empty id. Looking up 0 makes sure that neither was
         // stored under a number read from nothing.
         EXPECT_EQ(t.Tree().FindCategoryItem(0), nullptr);
       }},
      {"two search sections of one type append; a type directly in a search names the root",
       std::string(kHeader) + R"(<search type="name"><category id="1"/></search>)" +
           R"(<search type="name"><type id="9"/><category id="2"/></search>)" + kFooter,
       [](PoiLayerManagerTest& t) {
         PoiCategoryNode* root = t.Tree().FindCategory(1);
         ASSERT_NE(root, nullptr);
         // A root has no category id of its own and reports -1. Its search type is the key passed
         // to FindCategory, not its id.
         EXPECT_EQ(root->GetId(), -1);
         ASSERT_EQ(root->GetChildCount(), 2);
         EXPECT_EQ(root->GetChild(0)->GetId(), 1);
         EXPECT_EQ(root->GetChild(1)->GetId(), 2);
         EXPECT_EQ(root->GetTypeIds(), std::vector<std::int32_t>({9}));
         // FindCategory takes a search type, here 2 for proximity, and the file has no such
         // section. The category with id 2 below the name root must not be mistaken for it.
         EXPECT_EQ(t.Tree().FindCategory(2), nullptr);
       }},
      {"a search category without a usable id is skipped with its content, the descent stays balanced",
       std::string(kHeader) + R"(<search type="proximity"><category id="1"><category><category id="3"/><type id="4"/>)" +
           R"(</category><category id=""/><type id="5"/></category><category id="2"/></search>)" + kFooter,
       [](PoiLayerManagerTest& t) {
         PoiCategoryNode* root = t.Tree().FindCategory(2);
         ASSERT_NE(root, nullptr);
         ASSERT_EQ(root->GetChildCount(), 2);
         PoiCategoryNode* one = root->GetChild(0);
         // Category 3 and type 4 sit inside the element without an id and vanish with it, while
         // type 5 follows two skipped elements and still belongs to category 1. One end tag too
         // many or too few would put type 5 or category 2 under the wrong parent.
         EXPECT_EQ(one->GetChildCount(), 0);
         EXPECT_EQ(one->GetTypeIds(), std::vector<std::int32_t>({5}));
         EXPECT_EQ(root->GetChild(1)->GetId(), 2);
       }},
      {"an unknown search type ignores the rest of the document",
       std::string(kHeader) + R"(<types><type id="1"/></types><search type="Name"><category id="1"/></search>)" +
           R"(<types><type id="2"/></types>)" + kFooter,
       [](PoiLayerManagerTest& t) {
         // The search type is matched with its case, so "Name" is unknown. Type 1 stands before it
         // and is kept; type 2 stands after it and is never read, although its own section is well
         // formed.
         EXPECT_EQ(t.Types().GetCount(), 1);
         EXPECT_EQ(t.Tree().FindCategory(1), nullptr);
       }},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.file);
    c.check(*this);
  }
}

// The tree of the path and range cases:
//   proximity (2): [0] id 10 types 1, 2 + children [0] id 11 (type 3)
//                  [1] id 20 children [0] id 21 (type 1) [1] id 22 (type 3) [2] id 23 (type 99)
//   name (1):      [0] id 30
// Types: 1 PSF 10-20 and ZAM 5; 2 PSF 21-30 and code PSF 12; 3 ZAM 100-110.
const char* kTreeFile = R"(<poicategories version="01000000"><types>
  <type id="1"><codes agent="PSF" begin="10" end="20"/><code agent="ZAM">5</code></type>
  <type id="2"><codes agent="PSF" begin="21" end="30"/><code agent="PSF">12</code></type>
  <type id="3"><codes agent="ZAM" begin="100" end="110"/></type>
</types><search type="proximity">
  <category id="10"><type id="1"/><type id="2"/><category id="11"><type id="3"/></category></category>
  <category id="20"><category id="21"><type id="1"/></category><category id="22"><type id="3"/></category>
    <category id="23"><type id="99"/></category></category>
</search><search type="name"><category id="30"/></search></poicategories>)";

// Builds a path as four bytes a value: first the search type, then the index of a child at each
// level. Path({2, 1, 2}) is twelve bytes and leads from the proximity root to its second child, id
// 20, and on to that one's third, id 23.
ByteBlob Path(std::initializer_list<std::int32_t> values) {
  ByteBlob blob;
  for (const std::int32_t v : values) blob.AppendInt32(v);
  return blob;
}

TEST_F(PoiLayerManagerTest, PathsNameNodesAndRoundTrip) {
  Load(kTreeFile);
  PoiCategoryNode* proximity = Tree().FindCategory(2);
  ASSERT_NE(proximity, nullptr);
  ASSERT_EQ(proximity->GetChildCount(), 2);
  struct PathCase {
    const char* what;
    ByteBlob path;
    std::int32_t id;  // of the node named; 0: none
  };
  ByteBlob six;
  // Read with the low byte first, the first four bytes are a whole 2, the proximity root, followed
  // by half a value. The path must be refused as a whole, not answered with the root its complete
  // part names.
  const std::uint8_t bytes[6] = {2, 0, 0, 0, 1, 0};
  six.Assign(bytes, sizeof bytes);
  const PathCase cases[] = {
      {"no bytes", ByteBlob(), 0},
      {"6 bytes", six, 0},
      {"a root", Path({2}), -1},
      {"an unknown search type", Path({3}), 0},
      {"a child", Path({2, 1}), 20},
      {"a grandchild", Path({2, 1, 2}), 23},
      {"an index equal to the child count", Path({2, 2}), 0},
      {"a negative index reads as a large one", Path({2, -1}), 0},
      {"below a leaf", Path({2, 1, 0, 0}), 0},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    PoiCategoryNode* node = Tree().FindByPath(c.path);
    // 0 can stand for "no node" because no category of the tree file has that id and a root
    // reports -1.
    if (c.id == 0) {
      EXPECT_EQ(node, nullptr);
    } else {
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->GetId(), c.id);
    }
  }
  // Every node's path names it again; a root's path is its search type alone.
  std::function<void(PoiCategoryNode*, std::size_t)> walk = [&](PoiCategoryNode* node, std::size_t depth) {
    ByteBlob path;
    node->BuildPath(path);
    // The root is at depth 0 and its path is one value of four bytes; a grandchild at depth 2 has
    // three values, twelve bytes. The lengths show that no level is left out or written twice.
    EXPECT_EQ(path.Length(), 4 * (depth + 1)) << node->GetId();
    EXPECT_EQ(Tree().FindByPath(path), node) << node->GetId();
    for (std::int32_t i = 0; i < node->GetChildCount(); ++i) {
      EXPECT_EQ(node->IndexInParent(node->GetChild(i)), i);
      walk(node->GetChild(i), depth + 1);
    }
  };
  walk(proximity, 0);
  walk(Tree().FindCategory(1), 0);
  EXPECT_EQ(proximity->GetChild(5), nullptr);
  // A node that is no child of this one gives 0, the same answer as the first child. The result of
  // IndexInParent therefore means something only for a node known to be a child.
  EXPECT_EQ(proximity->IndexInParent(Tree().FindCategory(1)), 0);
  EXPECT_EQ(proximity->GetCategoryItem(), nullptr);
}

// A node with types of its own uses just those; only a node without any goes down to its children.
// Path 2, 1 has none, so for agent 0 it gets 5 from child 21 and 100 to 110 from child 22, and
// child 23 adds nothing.
TEST_F(PoiLayerManagerTest, ACategoryCollectsTheRangesOfItsTypesOrElseOfItsChildren) {
  Load(kTreeFile);
  PoiCategoryNode* proximity = Tree().FindCategory(2);
  ASSERT_NE(proximity, nullptr);
  using Spans = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  struct RangeCase {
    const char* what;
    ByteBlob path;
    int agent;  // -1: every agent
    Spans expected;
  };
  // Types 1 and 2 touch (20, 21) and the code 12 lies inside: one range per agent.
  const Spans every{{Code(3, 10), Code(3, 30)}, {Code(6, 10), Code(6, 30)}, {Code(7, 10), Code(7, 30)},
                    {Code(4, 10), Code(4, 30)}, {Code(5, 10), Code(5, 30)}, {Code(0, 5), Code(0, 5)}};
  const RangeCase cases[] = {
      {"types of their own; child 11's ZAM 100-110 is not visited", Path({2, 0}), -1, every},
      {"for agent 0 only the partner's code", Path({2, 0}), 0, Spans{{Code(0, 5), Code(0, 5)}}},
      {"for agent 3 only the map's", Path({2, 0}), 3, Spans{{Code(3, 10), Code(3, 30)}}},
      {"no types: from the children, an unknown type id adds nothing", Path({2, 1}), 0,
       Spans{{Code(0, 5), Code(0, 5)}, {Code(0, 100), Code(0, 110)}}},
      {"neither types nor children: empty", Path({1, 0}), -1, Spans{}},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    PoiCategoryNode* node = Tree().FindByPath(c.path);
    ASSERT_NE(node, nullptr);
    PoiTypeRangeList list;
    list.Add(PoiTypeRange::Of(9, 9));  // emptied first
    // 0 is a real agent, the one ZAM codes go to, so the choice of the unfiltered collection has
    // to be a negative number.
    if (c.agent < 0) {
      node->CollectTypeRanges(list);
    } else {
      node->CollectTypeRangesForAgent(c.agent, list);
    }
    EXPECT_EQ(SpansOf(list), c.expected);
  }
}

// The lines of the log that refuse something for want of memory.
int MemoryRefusals(const ce::DebugOutputCapture& log) {
  int lines = 0;
  for (const std::u16string& text : log.Texts(ce::DebugOutputCapture::kDebugger)) {
    // Adds 0 or 1 per captured text, so a text counts once even if the phrase occurs in it twice.
    lines += text.find(u"more memory than the device has") != std::u16string::npos;
  }
  return lines;
}

TEST_F(PoiLayerManagerTest, ATypeNamedManyTimesIsCollectedOnce) {
  // Type 1 holds 200 codes apart from each other; a category names it 5000 times, or has 5000
  // children that name it. Taken once a mention, its codes would fill a list of a million ranges
  // (16 MB), more than a device with blocks of at most 256 KB has; taken once, 200 ranges.
  std::string codes;
  // The codes are the even numbers 0 to 398. No two are neighbours, so merging cannot join them
  // and cannot hide a type that was collected more than once or in part: exactly 200 ranges must
  // remain.
  for (int i = 0; i < 200; ++i) codes += "<code agent=\"ZAM\">" + std::to_string(2 * i) + "</code>";
  std::string mentions, children;
  for (int i = 0; i < 5000; ++i) {
    mentions += R"(<type id="1"/>)";
    children += R"(<category id="7"><type id="1"/></category>)";
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> expected;
  for (std::uint32_t i = 0; i < 200; ++i) expected.emplace_back(Code(0, 2 * i), Code(0, 2 * i));
  auto file = [&codes](const std::string& category) {
    return std::string(kHeader) + R"(<types><type id="1">)" + codes + R"(</type><type id="2"/></types>)" +
           R"(<search type="name"><category id="3">)" + category + "</category></search>" + kFooter;
  };
  // The two shapes reach the type by different ways, one through the type ids of a single node,
  // the other by going down into 5000 children. Taking a type once has to hold across both.
  const std::pair<const char*, std::string> shapes[] = {
      {"one category names it again and again", file(mentions)},
      {"its children name it once each", file(children)},
  };
  for (const auto& [what, text] : shapes) {
    SCOPED_TRACE(what);
    ce::DebugOutputCapture log;
    // The limit covers the load as well as the collection, so reading 5000 mentions or children
    // also has to do without a larger block.
    DeviceMemoryLimit device(256 << 10);
    Load(text);
    PoiCategoryNode* node = Tree().FindByPath(Path({1, 0}));
    ASSERT_NE(node, nullptr);
    PoiTypeRangeList list;
    node->CollectTypeRanges(list);
    EXPECT_EQ(SpansOf(list), expected);
    // No refused block at all, so the right result was not reached by failing on a large request
    // and falling back.
    EXPECT_EQ(DeviceMemoryLimit::Refused(), 0);
    EXPECT_EQ(MemoryRefusals(log), 0);
  }
}

TEST_F(PoiLayerManagerTest, WhatNeedsMoreMemoryThanTheDeviceHasIsRefusedAndWhatCameBeforeStays) {
  // Type 2's 1700 map codes are 8500 keys with their copies: their list asks for a block of
  // 128 KB, twice what the device gives.
  std::string many;
  // The numbers are three apart, so no two touch, neither within an agent nor between the five
  // copies. That keeps the count at 5 * 1700 = 8500 through any merging.
  for (int i = 0; i < 1700; ++i) many += "<code agent=\"PSF\">" + std::to_string(3 * i) + "</code>";
  // The sections are placed around type 2 on purpose: an item, a name search and type 1 before it,
  // type 3 and a proximity search after it. What is found afterwards shows where the reading
  // ended.
  const std::string file = std::string(kHeader) +
                           R"(<categories><category id="30" name="4"/></categories>)"
                           R"(<search type="name"><category id="30"><type id="1"/></category></search>)"
                           R"(<types><type id="1"><code agent="ZAM">5</code></type><type id="2">)" +
                           many + R"(</type><type id="3"/></types><search type="proximity"><category id="40"/></search>)" +
                           kFooter;
  {
    ce::DebugOutputCapture log;
    {
      // The limit ends with this inner block, so the checks that follow, which build strings and
      // lists of their own, do not run under it.
      DeviceMemoryLimit device(64 << 10);
      Load(file);
      EXPECT_GT(DeviceMemoryLimit::Refused(), 0);
    }
    EXPECT_EQ(MemoryRefusals(log), 1) << "the log names the refusal once";
    // The device goes on with what came before: the item, the name search and type 1.
    EXPECT_EQ(Types().GetCount(), 1);
    // Type 2 is missing altogether, not stored with the part of its codes that still fitted. With
    // the count of 1 this also shows that type 3 after it was not read.
    EXPECT_EQ(Types().FindById(2), nullptr);
    ASSERT_NE(Tree().FindCategoryItem(30), nullptr);
    EXPECT_EQ(Tree().FindCategory(PoiCategoryTree::kProximitySearch), nullptr);
    PoiCategoryNode* named = Tree().FindByPath(Path({1, 0}));
    ASSERT_NE(named, nullptr);
    PoiTypeRangeList list;
    named->CollectTypeRanges(list);
    EXPECT_EQ(SpansOf(list), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{Code(0, 5), Code(0, 5)}}));
  }
  {
    // With the memory the same file is read whole; a search of type 2's category then collects
    // 8500 ranges, which a device of 64 KB blocks cannot hold: the search gets none, and the log
    // says why.
    ce::DebugOutputCapture log;
    Load(file);
    EXPECT_EQ(Types().GetCount(), 3);
    ASSERT_NE(Tree().FindCategory(PoiCategoryTree::kProximitySearch), nullptr);
    PoiCategoryNode* node = Tree().FindByPath(Path({1, 0}));
    ASSERT_NE(node, nullptr);
    // The file gives category 30 only type 1. Adding type 2 by hand makes its collection large
    // without needing another file.
    node->AddTypeId(2);
    PoiTypeRangeList list;
    {
      DeviceMemoryLimit device(64 << 10);
      node->CollectTypeRanges(list);
    }
    // The list is left empty, not cut off at what fitted; a caller could not tell a partial list
    // from a complete one.
    EXPECT_EQ(list.GetSize(), 0);
    EXPECT_EQ(MemoryRefusals(log), 1);
    node->CollectTypeRanges(list);
    // The same node and list work again once the limit is gone, so the refusal left nothing behind
    // in either. 8500 ranges come from type 2 and one from type 1's partner code, 8501 together.
    EXPECT_EQ(list.GetSize(), 5 * 1700 + 1);
  }
}

TEST(PoiTypeRangeListTest, MergeJoinsTouchingRangesOnly) {
  using Spans = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  struct MergeCase {
    const char* what;
    Spans in;
    Spans out;
  };
  // In the chain, 40-50 takes in 30-39 and then 51-60 and stays first as 30-60, while 1-5 remains
  // apart. For agent 255 the code after 0xFFFFFFFF would be 0 in 32 bits; a touch test that adds
  // one without regard to this would join the top of the code space to its bottom.
  const MergeCase cases[] = {
      {"adjacent", {{10, 20}, {21, 30}}, {{10, 30}}},
      {"overlapping", {{10, 20}, {15, 40}}, {{10, 40}}},
      {"a gap keeps them apart", {{10, 20}, {22, 30}}, {{10, 20}, {22, 30}}},
      {"a single code inside disappears", {{12, 12}, {10, 20}}, {{10, 20}}},
      {"adjacent the other way round", {{21, 30}, {10, 20}}, {{10, 30}}},
      {"a chain joins at the lowest position", {{40, 50}, {1, 5}, {30, 39}, {51, 60}}, {{30, 60}, {1, 5}}},
      {"agent 3's last number touches agent 4's first", {{Code(3, 0xFFF000), Code(3, 0xFFFFFF)}, {Code(4, 0), Code(4, 9)}},
       {{Code(3, 0xFFF000), Code(4, 9)}}},
      {"the last code of agent 255 does not wrap onto agent 0's first",
       {{Code(255, 0xFFFFF0), 0xFFFFFFFFu}, {0, Code(0, 5)}},
       {{Code(255, 0xFFFFF0), 0xFFFFFFFFu}, {0, Code(0, 5)}}},
      {"empty", {}, {}},
      // Codes the wrong way round hold none: such a range joins nothing and stays in its place,
      // whichever ranges border or cover its two codes.
      {"a range the wrong way round stays as it is", {{40, 50}, {5, 1}, {30, 39}, {2, 3}},
       {{30, 50}, {5, 1}, {2, 3}}},
      {"one inside a stretch stays too", {{10, 20}, {15, 12}, {21, 30}}, {{10, 30}, {15, 12}}},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.what);
    PoiTypeRangeList list;
    for (const auto& [lower, upper] : c.in) list.Add(PoiTypeRange::Of(lower, upper));
    list.Merge();
    EXPECT_EQ(SpansOf(list), c.out);
  }
}

TEST(PoiTypeRangeListTest, MergeOfRandomListsFollowsThePairByPairRule) {
  // Codes close together, so that ranges touch and chain often; some at the top of the code space;
  // in every fourth list now and then one whose codes are the wrong way round or that carries an
  // extra word (which Merge hands to the pairwise scan). Both paths keep one rule: ranges the wrong
  // way round stay as they are, in their order, and the others merge as the pairwise rule merges
  // them without those.
  std::mt19937 random(217);
  for (int round = 0; round < 2000; ++round) {
    const bool odd = round % 4 == 0;
    std::vector<PoiTypeRange> in(random() % 40);
    for (PoiTypeRange& range : in) {
      // About one range in eight is moved to the top of the code space. The codes thus lie between
      // 0 and 126 or between 0xFFFFFF80 and 0xFFFFFFFE, dense enough in both places for forty
      // short ranges to touch.
      const std::uint32_t base = random() % 8 == 0 ? 0xFFFFFF80u : 0;
      const std::uint32_t lower = base + random() % 120;
      const std::uint32_t upper = std::max(lower, lower + static_cast<std::uint32_t>(random() % 8));
      // Adding 2 rather than swapping the ends keeps the range reversed even when lower and upper
      // are equal: 10 to 10 becomes 12 to 10, where a swap would change nothing.
      range = odd && random() % 30 == 0 ? PoiTypeRange::Of(upper + 2, lower) : PoiTypeRange::Of(lower, upper);
      // The bit lies just above the 32 bits of the code, so the range carries an extra word while
      // the code below it stays the same.
      if (odd && random() % 30 == 0) range.upper |= std::uint64_t{1} << 32;
    }
    // Decides by the codes themselves, not by how the range was made, and is used both for
    // splitting the input and for splitting the result.
    auto wrongWay = [](const PoiTypeRange& r) { return r.LowerCode() > r.UpperCode(); };
    // Three lists from one input: list goes through Merge, whole through the pairwise scan, and
    // ordered through the pairwise scan without the reversed ranges. The first two must agree
    // entirely; the third tells what the other ranges must become when the reversed ones are left
    // out of account.
    PoiTypeRangeList list, whole, ordered;
    std::vector<PoiTypeRange> empty;
    for (const PoiTypeRange& range : in) {
      list.Add(range);
      whole.Add(range);
      if (!wrongWay(range)) {
        ordered.Add(range);
      } else {
        empty.push_back(range);
      }
    }
    list.Merge();
    whole.MergePairByPair();
    ordered.MergePairByPair();
    ASSERT_EQ(list.Ranges(), whole.Ranges()) << "round " << round;
    std::vector<PoiTypeRange> merged, stayed;
    // Splits the result without changing the order within either part, so the two comparisons
    // below check positions as well as contents.
    for (const PoiTypeRange& range : list.Ranges()) (wrongWay(range) ? stayed : merged).push_back(range);
    ASSERT_EQ(merged, ordered.Ranges()) << "round " << round;
    ASSERT_EQ(stayed, empty) << "round " << round;
  }
}

TEST(PoiTypeTableTest, IdsAndCodesChosenForOneBucketAreFoundInAFewSteps) {
  // 30,000 keys of one bucket: multiples of 42043 share one of a prime table of that many buckets
  // (the size a table of the integers' own hash reaches at some 21,000 keys); keys whose bits
  // above the low four are multiples of 17749 or 25941 share bucket 0 of the growing tables
  // (17 or 101 buckets at first) once they hold 30,000 keys.
  constexpr std::uint32_t kKeys = 30000;
  const std::uint32_t buckets[] = {42043, 17749, 25941};
  for (const std::uint32_t bucketCount : buckets) {
    SCOPED_TRACE(bucketCount);
    std::vector<std::uint32_t> keys;
    for (std::uint32_t i = 1; keys.size() < kKeys; ++i) {
      if (bucketCount == 42043) {
        keys.push_back(42043 * i);
      } else {
        // Sixteen keys share each multiple and differ only in the low four bits. For 17749 and i =
        // 1 they are 283984 to 283999.
        for (std::uint32_t low = 0; low < 16; ++low) keys.push_back((i * bucketCount) << 4 | low);
      }
    }
    keys.resize(kKeys);
    PoiTypeTable table;
    auto type = std::make_unique<PoiType>();
    for (const std::uint32_t key : keys) {
      type->AddCode(PoiKey{key, 0});
      // Every range starts at 0 and differs only in its upper code, so the ranges get the same
      // chosen keys as the single codes.
      type->AddRange(PoiTypeRange::Of(0, key));
    }
    EXPECT_EQ(type->GetCodes().size(), kKeys);
    // The bound is what the test is about: with all keys chained in one bucket, the worst look-up
    // would take on the order of 30,000 steps instead of at most 64.
    EXPECT_LE(type->GetWorstLookup(), 64);
    table.AddType(std::move(type));
    for (const std::uint32_t key : keys) {
      auto named = std::make_unique<PoiType>();
      // The largest key is 42043 * 30000 = 1,261,290,000, below 2^31, so the cast keeps every id
      // positive and distinct and AddType has no duplicate to refuse.
      named->SetId(static_cast<std::int32_t>(key));
      ASSERT_TRUE(table.AddType(std::move(named)));
    }
    EXPECT_LE(table.GetWorstLookup(), 64);
    // The type with all the codes was added first and has index 0, so the type named by keys[n] is
    // at n + 1: keys[500] belongs to index 501.
    EXPECT_EQ(table.FindById(static_cast<std::int32_t>(keys[500])), table.GetTypeAt(501));
    EXPECT_EQ(table.FindByCode(keys[7], 0), table.GetTypeAt(0));
  }
}

TEST_F(PoiLayerManagerTest, ASingleCodeBeatsARangeWhateverTheOrder) {
  for (const bool rangeFirst : {true, false}) {
    SCOPED_TRACE(rangeFirst ? "range first" : "single code first");
    const std::string range = R"(<type id="1"><name>Range</name><codes agent="PSF" begin="1" end="30"/></type>)";
    const std::string single = R"(<type id="2"><name>Single</name><code agent="PSF">7</code></type>)";
    Load(TypesFile(rangeFirst ? range + single : single + range));
    EXPECT_STREQ(Types().FindByCode(Code(3, 7), 0)->GetName(), "Single");
    // Agent 6 holds another copy of the PSF code. The second argument is not 0 here, and the
    // single code must still be found ahead of the range that also covers 7.
    EXPECT_STREQ(Types().FindByCode(Code(6, 7), 0x1234)->GetName(), "Single");
    EXPECT_STREQ(Types().FindByCode(Code(3, 8), 0)->GetName(), "Range");
    EXPECT_EQ(Types().FindByCode(Code(3, 31), 0), nullptr);
    // A PSF code is not copied to agent 0, so the same number 7 resolves to nothing there.
    EXPECT_EQ(Types().FindByCode(Code(0, 7), 0), nullptr);
    // -1 and 2 are the indexes just outside the two stored types; both give null and not a
    // neighbouring entry.
    EXPECT_EQ(Types().GetTypeAt(-1), nullptr);
    EXPECT_EQ(Types().GetTypeAt(2), nullptr);
  }
}

TEST_F(PoiLayerManagerTest, FillListListsTheSearchTypes) {
  // Starts with an entry of its own, so that an empty result proves FillList clears the list
  // before filling it.
  std::vector<std::int32_t> list{7};
  Tree().FillList(list);
  EXPECT_TRUE(list.empty());
  // Both keys share the first bucket, the newest first.
  Load(std::string(kHeader) + R"(<search type="name"/><search type="proximity"/>)" + kFooter);
  Tree().FillList(list);
  EXPECT_EQ(list, std::vector<std::int32_t>({2, 1}));
  // A missing file leaves the model empty, a new load replaces the old model.
  skin_.WritePoiFile("");
  manager_.Load();
  // The list still holds 2 and 1 from the call above; it comes back empty only if both the model
  // and the list were emptied.
  Tree().FillList(list);
  EXPECT_TRUE(list.empty());
}

TEST_F(PoiLayerManagerTest, MalformedFilesKeepWhatCameBefore) {
  // 200 levels, each opened and closed properly. The types section after them is read only if the
  // end tags of the skipped levels are matched up as well.
  std::string deep = std::string(kHeader) + R"(<search type="name">)";
  for (int i = 0; i < 200; ++i) deep += R"(<category id="1">)";
  for (int i = 0; i < 200; ++i) deep += "</category>";
  deep += R"(</search><types><type id="8"/></types>)" + std::string(kFooter);
  // The first text is cut at 90 characters, right after the "<" that would open the name of type
  // 2. By then type 1 is complete and type 2 is open, so at most one type may be stored.
  const FileCase cases[] = {
      {"truncated in a type", TypesFile(R"(<type id="1"/><type id="2"><name>Half)").substr(0, 90),
       [](PoiLayerManagerTest& t) { EXPECT_LE(t.Types().GetCount(), 1); }},
      {"truncated in a search", std::string(kHeader) + R"(<types><type id="1"/></types><search type="name"><category id="3"><category id)",
       [](PoiLayerManagerTest& t) {
         EXPECT_EQ(t.Types().GetCount(), 1);
         ASSERT_NE(t.Tree().FindCategory(1), nullptr);
       }},
      {"oversized numbers", TypesFile(R"(<type id="99999999999999999999"><code>99999999999999999999999</code>)"
                                      R"(<codes begin="-99999999999999999" end="99999999999999999999"/>)"
                                      R"(<priority>-99999999999999999999</priority><text rect="2147483647,2147483647,2147483647,2147483647"/></type>)"),
       [](PoiLayerManagerTest& t) { EXPECT_EQ(t.Types().GetCount(), 1); }},
      {"categories nested deeper than the limit are skipped whole", deep,
       [](PoiLayerManagerTest& t) {
         int depth = 0;
         // Every level has a single child, so following the first one reaches the bottom. The root
         // itself is not counted: depth is the number of categories below it.
         for (PoiCategoryNode* node = t.Tree().FindCategory(1); node->HasChildren(); node = node->GetChild(0)) ++depth;
         EXPECT_EQ(depth, PoiCategoryFileHandler::kMaxCategoryDepth);
         EXPECT_EQ(t.Types().GetCount(), 1) << "the types after them are read";
       }},
      {"an end without start, and bare text", "</types>x<types>y</type><type id=\"3\"/></types>",
       [](PoiLayerManagerTest& t) { EXPECT_LE(t.Types().GetCount(), 1); }},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.file);
    c.check(*this);
  }
}

TEST_F(PoiLayerManagerTest, EngineThreadsLookUpWhileTheHostReloads) {
  // Fuel is found by a single code and Shop, at number 25, by a range, so every round of a reader
  // goes through both kinds of look-up.
  const std::string file = TypesFile(R"(<type id="1"><name>Fuel</name><code agent="PSF">1</code></type>)"
                                     R"(<type id="2"><name>Shop</name><codes agent="PSF" begin="20" end="29"/></type>)");
  Load(file);
  std::atomic<bool> stop{false};
  std::atomic<int> found{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    // The threads use the locals and the fixture by reference. They must be joined before this
    // scope ends, so nothing between their start and the join may return early, which is why no
    // ASSERT stands there.
    readers.emplace_back([&] {
      while (!stop) {
        // As the map layers read: the table held while several types and their fields are read.
        Types().Lock();
        // The pointers are good only while the table is locked, since a reload may destroy the
        // types they point to; names are compared and fields read before Unlock.
        const PoiType* fuel = Types().FindByCode(Code(3, 1), 0);
        const PoiType* shop = Types().FindByCode(Code(4, 25), 0);
        // Null is a normal answer here: between Unload and Load the table is empty. Such a round
        // is simply not counted.
        if (fuel != nullptr && shop != nullptr) {
          found += std::string(fuel->GetName()) == "Fuel" && std::string(shop->GetName()) == "Shop";
        }
        for (std::int32_t i = 0; i < Types().GetCount(); ++i) {
          if (const PoiType* type = Types().GetTypeAt(i)) (void)type->GetZoomMax();
        }
        Types().Unlock();
      }
    });
  }
  // The reloads begin once the readers look the types up: a busy machine may start them only after
  // the last reload otherwise, and then no look-up would have met a reload.
  while (found.load() < 3) std::this_thread::yield();
  // The host stops (Unload) and starts again (Load), over and over.
  for (int round = 0; round < 200; ++round) {
    manager_.Unload();
    manager_.Load();
  }
  // Has to come before the joins, as the readers loop until they see it.
  stop = true;
  for (std::thread& t : readers) t.join();
  EXPECT_GT(found.load(), 0);
  EXPECT_EQ(Types().GetCount(), 2);
}

}  // namespace
