/*
 * Checks that points compare on all three axes, that displace3D returns a new point, and that
 * offset3D changes the point in place.
 */
#include "lib/math/Point3D.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Point3D, ConstructsWithZeroDefaults) {
  const Point3D origin;
  const Point3D flat(3, 4);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.z, 0);
  EXPECT_EQ(flat.y, 4);
  EXPECT_EQ(flat.z, 0);
}

TEST(Point3D, ComparesMovesAndCopies) {
  Point3D p(1, 2, 3);
  EXPECT_TRUE(p.isEqual3D(Point3D(1, 2, 3)));
  EXPECT_FALSE(p.isEqual3D(Point3D(1, 2, 4)));   // depth counts

  const Point3D moved = p.displace3D(1, -1, 10);
  EXPECT_TRUE(moved.isEqual3D(Point3D(2, 1, 13)));
  EXPECT_TRUE(p.isEqual3D(Point3D(1, 2, 3)));   // displace leaves the point alone

  Point3D copy = p.clone3D();
  p.offset3D(-1, -2, -3);
  EXPECT_TRUE(p.isEqual3D(Point3D(0, 0, 0)));
  EXPECT_TRUE(copy.isEqual3D(Point3D(1, 2, 3)));   // the clone is independent

  // moved has z 13 and copy still has z 3, so the distance along the depth axis is 13 - 3 = 10.
  EXPECT_DOUBLE_EQ(moved.getZDistance(copy), 10);
}

}   // namespace
