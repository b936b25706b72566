// The navigation menu as the map menu's commands reach it: the traffic overview starts the traffic
// list at its top, after the list open before kept its selected message.
#include <gtest/gtest.h>

#include <cstdint>

#include "guidanceui/NavigationMenu.h"
#include "guidanceui/TrafficListPosition.h"
#include "programs/navigator/MapCommandsNavigationAdapter.h"

namespace {

// An open list that writes its place into the unit when asked.
class AdapterTestTrafficList : public TrafficListPosition {
 public:
  explicit AdapterTestTrafficList(NavigationMenu& unit) : unit_(unit) {}
  void StoreSelection() override {
    ++stores;
    unit_.GetSelectedMessage().id = 77;
    unit_.SetTrafficListSelection(9);
    unit_.SetTrafficListTop(8);
  }
  int stores = 0;

 private:
  NavigationMenu& unit_;
};

TEST(MapCommandsNavigationAdapterTest, TheTrafficListStartsAtItsTopAfterTheOpenListKeptItsMessage) {
  NavigationMenu unit;
  MapCommandsNavigationAdapter adapter(&unit);
  // A place left from an earlier visit, no list open.
  unit.SetTrafficListSelection(4);
  unit.SetTrafficListTop(3);
  adapter.StartTrafficListAtTop();
  EXPECT_EQ(unit.GetTrafficListSelection(), 0);
  EXPECT_EQ(unit.GetTrafficListTop(), 0);

  AdapterTestTrafficList list(unit);
  unit.SetTrafficListView(&list);
  adapter.StartTrafficListAtTop();
  EXPECT_EQ(list.stores, 1);
  EXPECT_EQ(unit.GetSelectedMessage().id, 77);
  EXPECT_EQ(unit.GetTrafficListSelection(), 0);
  EXPECT_EQ(unit.GetTrafficListTop(), 0);
  unit.SetTrafficListView(nullptr);

  MapCommandsNavigationAdapter none(nullptr);
  none.StartTrafficListAtTop();
}

}  // namespace
