/*
 * Checks a registry that maps integer ids to object pointers and keeps one selected id in the
 * settings. The first tests cover the map: iteration order, look-ups and removal. The others cover
 * ReadSelectedId and WriteSelectedId, which use the section and value name given to the
 * constructor; the map tests can therefore pass arbitrary names. The registry stores bare
 * pointers, so the tests use addresses of a static array as objects.
 */
#include "app/ServiceRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/tests/support/MemorySettings.h"

namespace {

std::vector<std::int32_t> IterationOrder(const ServiceRegistry& registry) {
  std::vector<std::int32_t> ids;
  // GetNext moves the position on by itself, and null marks the end. An empty registry starts with
  // null, so the body never runs.
  for (MapPosition at = registry.GetStartPosition(); at != nullptr;) {
    std::int32_t id = 0;
    void* object = nullptr;
    registry.GetNext(at, id, object);
    EXPECT_EQ(object, registry.Get(id));
    ids.push_back(id);
  }
  return ids;
}

int objects[8];

// Ids 0 to 5 shift to 0, share a bucket and come out reversed, as new entries go to the front. 290
// >> 4 is 18, and 18 mod 17 is 1, the bucket of 16; added later, it comes before 16.
TEST(ServiceRegistryTest, IteratesBucketByBucketNewestFirstWithinABucket) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> registered;
    std::vector<std::int32_t> iterated;
  };
  const Case cases[] = {
      {"equipment ids share bucket 0", {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}},
      // 16 and 290 fall into bucket 1 ((id >> 4) mod 17), 40 into bucket 2.
      {"spread over buckets", {40, 16, 3, 290}, {3, 290, 16, 40}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    ServiceRegistry registry("Section", "Value");
    for (std::size_t i = 0; i < c.registered.size(); ++i) registry.Add(c.registered[i], &objects[i]);
    EXPECT_EQ(IterationOrder(registry), c.iterated) << c.what;
  }
}

TEST(ServiceRegistryTest, GetAndLookupOfMissingAndRemovedIds) {
  ServiceRegistry registry("Section", "Value");
  registry.Add(3, &objects[0]);
  registry.Add(19, &objects[1]);
  registry.Remove(19);

  void* object = &objects[7];
  // Id 0 shares its bucket with 3 and must not match it, 19 was removed, and 35 falls into a
  // bucket that was never used.
  for (std::int32_t missing : {-1, 0, 19, 35}) {
    EXPECT_EQ(registry.Get(missing), nullptr) << missing;
    EXPECT_FALSE(registry.Lookup(missing, object)) << missing;
    EXPECT_EQ(object, &objects[7]) << "a failed look-up leaves the object alone";
  }
  EXPECT_TRUE(registry.Lookup(3, object));
  EXPECT_EQ(object, &objects[0]);
  EXPECT_EQ(registry.Get(3), &objects[0]);
}

TEST(ServiceRegistryTest, ReadSelectedIdFallsBackToTheDefaultAndWritesTheResultBack) {
  struct Case {
    const char* what;
    bool stored;
    std::uint32_t storedValue;
    std::int32_t expected;
  };
  // 0xFFFFFFFF read as a signed number is -1 and counts as missing, while 0 is a real id and must
  // not be replaced by the default.
  const Case cases[] = {
      {"missing", false, 0, 3},
      {"minus one means nothing chosen", true, 0xFFFFFFFFu, 3},
      {"stored", true, 5, 5},
      {"stored zero", true, 0, 0},
  };
  const std::u16string section = u"PosEquipmentConfig";
  const std::u16string name = u"PosEquipment";
  for (const Case& c : cases) {
    MemorySettings settings;
    if (c.stored) settings.numbers[{section, name}] = c.storedValue;
    ServiceRegistry registry("PosEquipmentConfig", "PosEquipment");
    EXPECT_EQ(registry.ReadSelectedId(&settings, 3), c.expected) << c.what;
    // Comes before the operator[] below, which would itself create a missing entry.
    ASSERT_EQ(settings.numbers.count({section, name}), 1u) << c.what;
    EXPECT_EQ(static_cast<std::int32_t>(settings.numbers[{section, name}]), c.expected) << c.what;
  }
}

TEST(ServiceRegistryTest, WriteSelectedIdReportsARefusedWrite) {
  MemorySettings settings;
  ServiceRegistry registry("CommonSettings", "PosDevice");
  EXPECT_TRUE(registry.WriteSelectedId(&settings, 7));
  EXPECT_EQ(registry.ReadSelectedId(&settings, -1), 7);
  // Refuses writes by value name. The earlier 7 must survive, and reading must still return it.
  settings.failing.insert(u"PosDevice");
  EXPECT_FALSE(registry.WriteSelectedId(&settings, 8));
  EXPECT_EQ(registry.ReadSelectedId(&settings, -1), 7);
  // Without settings nothing can be stored: writing reports false and reading gives the default.
  EXPECT_FALSE(registry.WriteSelectedId(nullptr, 8));
  EXPECT_EQ(registry.ReadSelectedId(nullptr, 4), 4);
}

}  // namespace
