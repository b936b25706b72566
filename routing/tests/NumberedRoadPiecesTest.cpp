// Pieces of a road that the map names by the road's number alone take the names of the road around
// them, whatever order the segments' names arrive in; other roads keep their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "routing/Route.h"
#include "routing/leg/NumberedRoadPieces.h"

namespace {

// A segment as the map names it: its sign and the road numbers among its names.
struct NamedPiece {
  const char* sign;  // null: no names at all
  std::vector<const char*> numbers;
};

void Name(RouteSegment& s, const NamedPiece& piece) {
  if (piece.sign != nullptr) s.nameData.AddSign(piece.sign, 0);
  for (const char* number : piece.numbers) s.nameData.AddName(number, 4, nullptr, 0);
  s.flags.SetFlag8000(true);
}

// The segments' first signs after their names arrived in the given order, each arrival followed by
// the join as the route leg makes it.
std::vector<std::string> SignsAfter(const std::vector<NamedPiece>& pieces, const std::vector<int>& order) {
  Route route(1, nullptr, nullptr);
  for (std::size_t i = 0; i < pieces.size(); ++i) route.AddSegment(std::make_unique<RouteSegment>());
  for (int i : order) {
    Name(*route.GetSegmentAt(i), pieces[static_cast<std::size_t>(i)]);
    JoinNumberedRoadPieces(route, i);
  }
  std::vector<std::string> signs;
  for (int i = 0; i < route.GetSegmentCount(); ++i) {
    const char* sign = route.GetSegmentAt(i)->nameData.GetFirstSign();
    signs.push_back(sign != nullptr ? sign : "");
  }
  return signs;
}

TEST(NumberedRoadPiecesTest, APieceNamedByTheNumberOfTheRoadAroundItIsThatRoad) {
  const NamedPiece demminer{"DEMMINER STRASSE", {"L35"}};
  const NamedPiece numberAsName{"L35", {}};  // a link between carriageways named "L35"
  const NamedPiece numberOnly{"L35", {"L35"}};  // a stretch with the number and no name
  const NamedPiece bundes{"B96\\FRIEDRICH-ENGELS-RING", {"B96"}};
  const struct {
    const char* what;
    std::vector<NamedPiece> pieces;
    std::vector<std::string> signs;
  } cases[] = {
      {"the number as the piece's name", {demminer, numberAsName, demminer},
       {"DEMMINER STRASSE", "DEMMINER STRASSE", "DEMMINER STRASSE"}},
      {"the number alone, written with a blank", {demminer, {"L 35", {"L 35"}}, demminer},
       {"DEMMINER STRASSE", "DEMMINER STRASSE", "DEMMINER STRASSE"}},
      {"a piece of several segments", {demminer, numberOnly, numberAsName, demminer, numberOnly, demminer},
       {"DEMMINER STRASSE", "DEMMINER STRASSE", "DEMMINER STRASSE", "DEMMINER STRASSE", "DEMMINER STRASSE",
        "DEMMINER STRASSE"}},
      {"a road shown with its number", {bundes, {"B96", {"B96"}}, bundes},
       {"B96\\FRIEDRICH-ENGELS-RING", "B96\\FRIEDRICH-ENGELS-RING", "B96\\FRIEDRICH-ENGELS-RING"}},
      {"the road left after the piece", {demminer, numberOnly, {"MALZSTRASSE", {}}},
       {"DEMMINER STRASSE", "L35", "MALZSTRASSE"}},
      {"another road's number", {demminer, {"K39", {"K39"}}, demminer},
       {"DEMMINER STRASSE", "K39", "DEMMINER STRASSE"}},
      {"a road of that number without a name on both sides", {numberOnly, {"AUSBAU", {"L35"}}, numberOnly},
       {"L35", "AUSBAU", "L35"}},
      {"a piece with a name of its own", {demminer, {"L35\\BRUECKE", {"L35"}}, demminer},
       {"DEMMINER STRASSE", "L35\\BRUECKE", "DEMMINER STRASSE"}},
      {"the piece at the route's start", {numberOnly, demminer}, {"L35", "DEMMINER STRASSE"}},
      // A name the road around also carries is no road number: the piece keeps its own name.
      {"an alternative name of the road around", {{"JURI-GAGARIN-RING", {"RING"}}, {"RING", {}}, {"JURI-GAGARIN-RING", {"RING"}}},
       {"JURI-GAGARIN-RING", "RING", "JURI-GAGARIN-RING"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> order(c.pieces.size());
    std::iota(order.begin(), order.end(), 0);
    // The names come in any order: every order of arrival gives the same segments.
    do {
      EXPECT_EQ(SignsAfter(c.pieces, order), c.signs);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

TEST(NumberedRoadPiecesTest, APieceWaitsForTheNamesOnBothSides) {
  const NamedPiece demminer{"DEMMINER STRASSE", {"L35"}};
  // The road after the piece has no names yet (its segment is not named).
  EXPECT_EQ(SignsAfter({demminer, {"L35", {}}, demminer}, {0, 1}),
            (std::vector<std::string>{"DEMMINER STRASSE", "L35", ""}));
  // A segment named without any sign ends the road as another road would.
  EXPECT_EQ(SignsAfter({demminer, {"L35", {}}, {nullptr, {}}, demminer}, {0, 1, 2, 3}),
            (std::vector<std::string>{"DEMMINER STRASSE", "L35", "", "DEMMINER STRASSE"}));
}

TEST(NumberedRoadPiecesTest, ThePieceTakesTheRoadsNumbersToo) {
  Route route(1, nullptr, nullptr);
  for (int i = 0; i < 3; ++i) route.AddSegment(std::make_unique<RouteSegment>());
  Name(*route.GetSegmentAt(0), {"DEMMINER STRASSE", {"L35"}});
  Name(*route.GetSegmentAt(1), {"L35", {}});
  Name(*route.GetSegmentAt(2), {"DEMMINER STRASSE", {"L35"}});
  EXPECT_TRUE(JoinNumberedRoadPieces(route, 2));
  EXPECT_EQ(route.GetSegmentAt(1)->nameData.GetSigns(), route.GetSegmentAt(0)->nameData.GetSigns());
  EXPECT_EQ(route.GetSegmentAt(1)->nameData.GetNames(), route.GetSegmentAt(0)->nameData.GetNames());
  EXPECT_FALSE(JoinNumberedRoadPieces(route, 2)) << "joined once";
}

}  // namespace
