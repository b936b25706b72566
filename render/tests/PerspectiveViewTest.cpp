/*
 * Checks the camera matrices and the point transforms built on them. SetCamera fills float
 * matrices and fixed-point copies in which 256 stands for 1.0, one set per space. ViewGeometry
 * then takes points either through the perspective projection with clipping, in TransformPoints,
 * or through the flat matrices, in MapToScreen and ScreenToMap. Values are compared exactly where
 * float arithmetic allows it and with a tolerance at large map coordinates.
 */
#include <gtest/gtest.h>

#include <random>

#include "render/PerspectiveView.h"
#include "render/ViewGeometry.h"

namespace {

// Keeps the camera arguments that these tests do not vary in one place. Tilt is passed on, so the
// perspective tests use it with 45 as well.
void SetFlatCamera(PerspectiveView& view, int width, int height, std::int16_t tilt, std::int16_t heading, float scale,
                   MapIntPair centre = {}) {
  view.SetCamera(centre, MapIntPair{}, MapIntPair{}, tilt, heading, width, height, 1, 200, scale);
}

}  // namespace

TEST(PerspectiveViewTest, ConstructionGivesIdentitiesAndTheFixedPlanes) {
  PerspectiveView view;
  // A new view counts as invalid until SetCamera has run, though its matrices can already be read
  // as identities.
  EXPECT_FALSE(view.IsValid());
  EXPECT_EQ(view.CameraDistance(), 100);
  for (int space = 0; space < PerspectiveView::kSpaces; ++space) {
    EXPECT_EQ(view.ProjectionFixed(space).m[0][0], 256);
    EXPECT_EQ(view.ProjectionFixed(space).m[3][3], 256);
    EXPECT_EQ(view.FlatFixed(space).m[2][2], 256);
    EXPECT_EQ(view.Projection(space).m[1][1], 1.0f);
  }
  // The fixed planes are the float ones times 256: 5, 200, -250 and 250.
  EXPECT_EQ(view.Clipper().NearFixed(), 1280);
  EXPECT_EQ(view.Clipper().FarFixed(), 51200);
  EXPECT_EQ(view.Clipper().LeftFixed(), -64000);
  EXPECT_EQ(view.Clipper().RightFixed(), 64000);
}

TEST(PerspectiveViewTest, ProjectionOfTheViewSizes) {
  struct Case {
    int width, height, halfWidth, halfHeight, scale;
    float ratio;  // min(h / v, v / h)
  };
  // Halves are whole numbers rounded down, so 481 x 273 gives the same 240 and 136 as 480 x 272.
  // The scale on both axes is the smaller half.
  const Case cases[] = {
      {480, 272, 240, 136, 136, 136.0f / 240.0f},
      {240, 320, 120, 160, 120, 0.75f},
      {481, 273, 240, 136, 136, 136.0f / 240.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    PerspectiveView view;
    SetFlatCamera(view, c.width, c.height, 0, 0, 1.0f);
    EXPECT_TRUE(view.IsValid());
    EXPECT_EQ(view.HalfWidth(), c.halfWidth);
    EXPECT_EQ(view.HalfHeight(), c.halfHeight);
    EXPECT_EQ(view.ScaleX(), c.scale);
    EXPECT_EQ(view.ScaleY(), c.scale);
    // Tilt and heading 0: the projection is P x Translate(0, 0, 100) x Scale(1, -1, 1).
    const Matrix4& p = view.Projection(PerspectiveView::kScreenSpace);
    const float p00 = 1.0f / (c.ratio * 1.39f);
    EXPECT_EQ(p.m[0][0], p00);
    EXPECT_EQ(p.m[1][1], -0.7194244861602783f);
    EXPECT_EQ(p.m[2][2], 1.0f);
    // The z and w rows are equal, so a point at height 0 gets 100, the camera distance, in both.
    EXPECT_EQ(p.m[2][3], 100.0f);
    EXPECT_EQ(p.m[3][2], 1.0f);
    EXPECT_EQ(p.m[3][3], 100.0f);
    const FixedMatrix4& f = view.ProjectionFixed(PerspectiveView::kScreenSpace);
    // The cast cuts off the fraction: for 240 x 320, p00 is about 0.9592, times 256 is 245.56, and
    // 245 is stored. In the same way -184.17 becomes -184.
    EXPECT_EQ(f.m[0][0], static_cast<int>(p00 * 256.0f));
    EXPECT_EQ(f.m[1][1], -184);
    EXPECT_EQ(f.m[3][3], 25600);
    // Space 2 stays the identity.
    EXPECT_EQ(view.ProjectionFixed(2).m[0][0], 256);
    EXPECT_EQ(view.Projection(2).m[2][3], 0.0f);
  }
}

TEST(PerspectiveViewTest, HeadingZeroLeavesTheFlatMatricesUnrotated) {
  PerspectiveView view;
  SetFlatCamera(view, 480, 272, 45, 0, 4.0f, MapIntPair{1000, -2000});
  const Matrix3& flat = view.Flat(PerspectiveView::kMapSpace);
  EXPECT_EQ(flat.m[0][0], 0.25f);
  EXPECT_EQ(flat.m[0][1], 0.0f);
  EXPECT_EQ(flat.m[1][0], 0.0f);
  EXPECT_EQ(flat.m[1][1], -0.25f);
  // The offsets bring the centre to 0, 0 at a quarter pixel per unit: 1000 * 0.25 - 250 = 0, and
  // -2000 * -0.25 - 500 = 0. The tilt of 45 has no effect on the flat matrices.
  EXPECT_EQ(flat.m[0][2], -250.0f);
  EXPECT_EQ(flat.m[1][2], -500.0f);
  const Matrix3& inverse = view.InverseFlat(PerspectiveView::kMapSpace);
  EXPECT_EQ(inverse.m[0][0], 4.0f);
  EXPECT_EQ(inverse.m[1][1], -4.0f);
  EXPECT_EQ(inverse.m[0][2], 1000.0f);
  EXPECT_EQ(view.FlatFixed(PerspectiveView::kScreenSpace).m[1][1], -256);
  EXPECT_EQ(view.FlatFixed(PerspectiveView::kScreenSpace).m[0][1], 0);

  // A heading of 90 turns east to the top of the screen.
  SetFlatCamera(view, 480, 272, 0, 90, 1.0f);
  const FixedMatrix3& turned = view.FlatFixed(PerspectiveView::kScreenSpace);
  EXPECT_EQ(turned.m[0][0], 0);
  // A step of one to the east changes y by -1, which is upwards because screen y grows downwards.
  EXPECT_EQ(turned.m[1][0], -256);
}

TEST(PerspectiveViewTest, TiltOf45PutsTheCentreOnTheViewAxis) {
  PerspectiveView view;
  SetFlatCamera(view, 480, 272, 45, 0, 1.0f);
  const float centre[4] = {0, 0, 0, 1};
  float clip[4];
  view.Projection(PerspectiveView::kMapSpace).TransformPoint(clip, centre);
  EXPECT_EQ(clip[0], 0.0f);
  EXPECT_EQ(clip[1], 0.0f);
  EXPECT_EQ(clip[2], 100.0f);
  EXPECT_EQ(clip[3], 100.0f);

  // Away from the origin the centre still lands there, and on the view centre in pixels.
  SetFlatCamera(view, 480, 272, 45, 30, 3.0f, MapIntPair{52000, 640000});
  const float off[4] = {52000, 640000, 0, 1};
  view.Projection(PerspectiveView::kMapSpace).TransformPoint(clip, off);
  EXPECT_NEAR(clip[0], 0.0f, 0.05f);
  EXPECT_NEAR(clip[1], 0.0f, 0.05f);
  EXPECT_NEAR(clip[2], 100.0f, 0.05f);
  EXPECT_NEAR(clip[3], 100.0f, 0.05f);
  FloatPoint points[2] = {{52000, 640000}, {}};
  // Capacity goes in as the room in points and comes back as the number of points left. One point
  // needs room for two.
  int capacity = 2;
  ASSERT_EQ(ViewGeometry::TransformPoints(view, PerspectiveView::kMapSpace, points, points, 1, capacity), 1);
  ASSERT_EQ(capacity, 1);
  EXPECT_NEAR(points[0].x, 240.0f, 0.5f);
  EXPECT_NEAR(points[0].y, 136.0f, 0.5f);
}

TEST(PerspectiveViewTest, TransformPointsAsksForTwoPointsOfRoomPerPoint) {
  PerspectiveView view;
  SetFlatCamera(view, 480, 272, 45, 0, 1.0f);
  FloatPoint points[6] = {{0, 0}, {10, 0}, {0, 10}};
  int capacity = 5;
  // Five places are too few for three points: the call returns 0 and puts the needed 6 into
  // capacity, so the same variable serves for the second try.
  EXPECT_EQ(ViewGeometry::TransformPoints(view, PerspectiveView::kMapSpace, points, points, 3, capacity), 0);
  EXPECT_EQ(capacity, 6);
  EXPECT_EQ(ViewGeometry::TransformPoints(view, PerspectiveView::kMapSpace, points, points, 3, capacity), 1);
  EXPECT_EQ(capacity, 3);
  EXPECT_GE(view.PointBufferBytes(), 3 * 32);
  // Points behind the camera leave nothing.
  FloatPoint behind[2] = {{0, -100000}, {}};
  capacity = 2;
  // Success with nothing left is a result of 1 and a capacity of 0, unlike the result of 0 for too
  // little room.
  EXPECT_EQ(ViewGeometry::TransformPoints(view, PerspectiveView::kMapSpace, behind, behind, 1, capacity), 1);
  EXPECT_EQ(capacity, 0);
  // Releasing has to reach the clipper's scratch memory too, not only the view's point buffer.
  view.ReleaseBuffers();
  EXPECT_EQ(view.PointBufferBytes(), 0);
  EXPECT_EQ(view.Clipper().ScratchBytes(), 0);
}

TEST(PerspectiveViewTest, MapToScreenAndBackAtScaleTwo) {
  PerspectiveView view;
  const MapIntPair centre{1000, 2000};
  SetFlatCamera(view, 480, 272, 0, 0, 2.0f, centre);
  FloatPoint p{1020, 2010};
  ViewGeometry::MapToScreen(view, PerspectiveView::kMapSpace, p);
  // By hand: x is 240 + (1020 - 1000) / 2 = 250, and y is 136 - (2010 - 2000) / 2 = 131, since
  // north is up.
  EXPECT_EQ(p.x, 250.0f);
  EXPECT_EQ(p.y, 131.0f);
  ViewGeometry::ScreenToMap(view, PerspectiveView::kMapSpace, p);
  EXPECT_EQ(p.x, 1020.0f);
  EXPECT_EQ(p.y, 2010.0f);
}

TEST(PerspectiveViewTest, MapToScreenRoundTripsForAnyHeading) {
  // The fixed seed repeats the same points in each run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> offset(-20000.0f, 20000.0f);
  for (const int heading : {0, 17, 90, 135, 180, 271, -45, -170}) {
    SCOPED_TRACE(heading);
    PerspectiveView view;
    const MapIntPair centre{123456, 654321};
    SetFlatCamera(view, 480, 272, 0, static_cast<std::int16_t>(heading), 3.0f, centre);
    for (int i = 0; i < 200; ++i) {
      const FloatPoint original{centre.x + offset(random), centre.y + offset(random)};
      // Both transforms overwrite their argument, so the original is kept apart for the
      // comparison.
      FloatPoint p = original;
      ViewGeometry::MapToScreen(view, PerspectiveView::kMapSpace, p);
      ViewGeometry::ScreenToMap(view, PerspectiveView::kMapSpace, p);
      // At these coordinates a float step is up to 1/16, so the tolerance allows a few steps of
      // rounding over the two transforms.
      EXPECT_NEAR(p.x, original.x, 0.25f);
      EXPECT_NEAR(p.y, original.y, 0.25f);
    }
  }
}
