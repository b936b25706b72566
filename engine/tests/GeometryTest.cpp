#include <gtest/gtest.h>

#include <cmath>

#include "engine/GeoCoord.h"
#include "engine/GeoMath.h"
#include "engine/LinkId.h"
#include "engine/MapPoint.h"

namespace {

struct GeoCase {
  double lat;
  double lon;
  int x;
  int y;
};

// Expected values computed on the sphere of radius 6371000 m with the map format's constants.
const GeoCase kGeoCases[] = {
    {0.0, 0.0, 0, 0},
    {0.0, 1.0, 111194, 0},
    {0.0, -1.0, -111194, 0},
    {52.5, 13.4, 1490012, 6883330},
    {-33.9, 18.4, 2045986, -4010889},
    {60.0, -180.0, -20015086, 8390338},
};

TEST(MapPointTest, ConvertsGeoCoordinatesOnTheSphere) {
  for (const GeoCase& c : kGeoCases) {
    SCOPED_TRACE(::testing::Message() << c.lat << ", " << c.lon);
    MapPoint p;
    EXPECT_EQ(p.SetFromGeoCoord(GeoCoord(c.lat, c.lon)), 1);
    EXPECT_NEAR(p.x, c.x, 1);
    EXPECT_NEAR(p.y, c.y, 1);
    EXPECT_EQ(p.cosValid, 1);
    EXPECT_NEAR(p.cosLat, std::cos(c.lat * geo::kPi / 180.0), 1e-9);

    GeoCoord back;
    EXPECT_EQ(back.SetFromMapPoint(p), 1);
    EXPECT_NEAR(back.latitude, c.lat, 1e-4);
    EXPECT_NEAR(back.longitude, c.lon, 1e-4);
    // The cosine computed back from y agrees with the cached one.
    MapPoint fresh(p.x, p.y);
    EXPECT_NEAR(fresh.GetCosLat(), p.cosLat, 1e-6);
  }
}

TEST(MapPointTest, TruncatesTowardsZero) {
  MapPoint p;
  p.SetFromGeoCoord(GeoCoord(-0.000001, -0.000001));
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
}

TEST(MapPointTest, DegenerateLatitudeDoesNotOverflow) {
  MapPoint p;
  p.SetFromGeoCoord(GeoCoord(95.0, 0.0));  // beyond the pole: the logarithm has no value
  EXPECT_EQ(p.y, 0);
  p.SetFromGeoCoord(GeoCoord(90.0, 0.0));
  EXPECT_GT(p.y, 0);
}

TEST(MapPointTest, EqualityIgnoresTheCachedCosine) {
  MapPoint a(5, 7);
  MapPoint b(5, 7);
  b.GetCosLat();
  EXPECT_EQ(a, b);
  EXPECT_NE(a, MapPoint(5, 8));
}

TEST(MapPointTest, DistanceCm) {
  MapPoint a;
  a.SetFromGeoCoord(GeoCoord(52.5, 13.4));
  MapPoint self = a;
  EXPECT_EQ(a.DistanceCm(self), 0);
  // One kilometre east at the equator is 1000 Mercator metres.
  MapPoint e0(0, 0);
  MapPoint e1(1000, 0);
  EXPECT_EQ(e0.DistanceCm(e1), 100000);
  // At 60 degrees north, Mercator metres are worth half a metre on the ground.
  MapPoint n0;
  n0.SetFromGeoCoord(GeoCoord(60.0, 0.0));
  MapPoint n1(n0.x + 2000, n0.y);
  EXPECT_NEAR(n0.DistanceCm(n1), 100000, 5);
  // Across the whole map the centimetres do not fit an int: clamped, not undefined.
  MapPoint w0(-20015086, 0);
  MapPoint w1(20015086, 0);
  EXPECT_EQ(w0.DistanceCm(w1), 0x7FFFFFFF);
}

TEST(GeoCoordTest, GreatCircleDistanceCm) {
  const GeoCoord berlin(52.5, 13.4);
  // Identical and very close points: rounding pushes the cosine above 1, which must not give NaN.
  EXPECT_EQ(berlin.GreatCircleDistanceCm(berlin), 0);
  const GeoCoord close(52.5, 13.4 + 1e-9);
  EXPECT_GE(close.GreatCircleDistanceCm(berlin), 0);
  EXPECT_LT(close.GreatCircleDistanceCm(berlin), 10);
  // One degree of longitude on the equator: R * pi / 180.
  EXPECT_NEAR(GeoCoord(0, 0).GreatCircleDistanceCm(GeoCoord(0, 1)), 11119493, 2);
  // Antipodes: half the circumference.
  EXPECT_NEAR(GeoCoord(0, 0).GreatCircleDistanceCm(GeoCoord(0, 180)), 2001508679, 50);
}

TEST(GeoMathTest, IntPointHeading) {
  struct Case {
    int x2, y2;
    int heading;
  } cases[] = {{0, 10, 0}, {10, 0, 90}, {-10, 0, 270}, {0, -10, 180}, {10, 10, 45}, {-10, 10, 315}, {0, 0, 0},
               {-10, -10, 225}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "to " << c.x2 << ", " << c.y2);
    EXPECT_EQ(IntPointHeading(0, 0, c.x2, c.y2), c.heading);
  }
  // Extreme coordinates do not overflow.
  EXPECT_EQ(IntPointHeading(-2000000000, 0, 2000000000, 0), 90);
}

TEST(GeoMathTest, HeadingToMeasuresCounterClockwiseFromEast) {
  struct Case {
    MapPoint from;
    MapPoint to;
    int heading;
  } cases[] = {
      {MapPoint(0, 0), MapPoint(-10, -10), 45},   // this - other = (10, 10)
      {MapPoint(0, 0), MapPoint(0, -10), 90},
      {MapPoint(0, 0), MapPoint(10, -10), 135},
      // The angle is rounded to single precision before it is truncated: just below 225 and 270.
      {MapPoint(0, 0), MapPoint(10, 10), 224},
      {MapPoint(0, 0), MapPoint(0, 10), 269},
      {MapPoint(0, 0), MapPoint(5, 0), 270},      // equal y: this.x smaller
      {MapPoint(5, 0), MapPoint(0, 0), 90},       // equal y: this.x larger
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    EXPECT_EQ(c.from.HeadingTo(c.to), c.heading);
  }
}

TEST(GeoMathTest, FastSqrt) {
  EXPECT_EQ(FastSqrt(0.0f), 0.0f);
  EXPECT_NEAR(FastSqrt(4.0f), 2.0f, 0.01f);
  EXPECT_NEAR(FastSqrt(-4.0f), 2.0f, 0.01f);
  EXPECT_NEAR(FastSqrt(1e6f), 1000.0f, 1.0f);
}

TEST(GeoMathTest, NormalizeDegrees) {
  struct Case {
    int a, b, result;
  } cases[] = {{0, 0, 0}, {350, 20, 10}, {10, -20, 350}, {-720, -10, 350}, {360, 0, 0}, {359, 1, 0}, {32767, 1, 352}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " + " << c.b);
    EXPECT_EQ(NormalizeDegrees(static_cast<std::int16_t>(c.a), static_cast<std::int16_t>(c.b)), c.result);
  }
}

TEST(GeoMathTest, IsAngleBetween) {
  struct Case {
    int from, to, angle;
    bool inside;
  } cases[] = {{350, 10, 355, true}, {350, 10, 5, true},  {350, 10, 180, false}, {350, 10, 350, true},
               {350, 10, 10, true},  {10, 90, 45, true},  {10, 90, 9, false},    {10, 90, 90, true},
               {10, 90, 91, false},  {0, 359, 200, true}, {350, 10, 349, false}, {350, 10, 11, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to << " holds " << c.angle);
    EXPECT_EQ(IsAngleBetween(static_cast<std::int16_t>(c.from), static_cast<std::int16_t>(c.to),
                             static_cast<std::int16_t>(c.angle)),
              c.inside);
  }
}

TEST(GeoMathTest, RoundingAndTables) {
  EXPECT_EQ(RoundDoubleToInt(2.5), 3);
  EXPECT_EQ(RoundDoubleToInt(-2.5), -3);
  EXPECT_EQ(RoundDoubleToInt(2.49), 2);
  EXPECT_EQ(RoundDoubleToInt(0.0), 0);
  EXPECT_EQ(CosDegreesTable(0), 1.0);
  EXPECT_EQ(CosDegreesTable(1), 0.9998477);
  EXPECT_EQ(CosDegreesTable(90), 0.0);
  EXPECT_EQ(CosDegreesTable(180), -1.0);
  EXPECT_EQ(CosDegreesTable(360), 1.0);
  EXPECT_EQ(CosDegreesTable(60), 0.5);
  EXPECT_EQ(CosDegreesTable(-60), 0.5);   // outside the table: never read out of bounds
  EXPECT_EQ(CosDegreesTable(420), 0.5);
  EXPECT_DOUBLE_EQ(MercatorLatitudeCosine(0.0), 1.0);
}

TEST(GeoMathTest, ScaleAndOffset) {
  EXPECT_EQ(ScaleByInverseCosLat(0.0, 1000), 1000u);
  MapPoint n60;
  n60.SetFromGeoCoord(GeoCoord(60.0, 0.0));
  EXPECT_NEAR(ScaleByInverseCosLat(n60.y, 1000), 2000u, 1);

  MapPoint dst;
  MapPoint::OffsetBy(MapPoint(100, 200), 10, 20, dst, 0.0);
  EXPECT_EQ(dst, MapPoint(110, 220));
  EXPECT_EQ(dst.cosValid, 1);
  MapPoint src(0, 0);
  src.cosLat = 0.5;
  MapPoint::OffsetBy(src, 10, -10, dst, 0.0);
  EXPECT_EQ(dst, MapPoint(20, -20));
}

TEST(LinkIdTest, FieldsOfALinkId) {
  const std::uint32_t id = (3u << 29) | (1u << 28) | (1u << 27) | (0x12345u << 8) | 0x7F;
  EXPECT_EQ(link_id::RoadLevel(id), 3u);
  EXPECT_TRUE(link_id::IsReversed(id));
  EXPECT_EQ(link_id::BlockId(id), (id >> 8) & 0xE7FFFFu);
  EXPECT_EQ(link_id::BlockId(id) & (3u << 19), 0u);
  EXPECT_EQ(link_id::ElementId(id), id & 0xE7FFFFFFu);
  EXPECT_EQ(link_id::IndexInBlock(id), 0x7Fu);
  EXPECT_EQ(link_id::DirectedIndex(id), 256u + 0x7F);
  EXPECT_EQ(link_id::DirectedIndex(id & ~link_id::kDirectionBit), 0x7Fu);
}

}  // namespace
