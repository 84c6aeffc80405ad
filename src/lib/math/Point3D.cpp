/*
 * Compares, moves and measures points with plain floating-point arithmetic. Equality has no
 * tolerance: 0.1 + 0.2 does not equal 0.3, and NaN equals nothing.
 */
#include "lib/math/Point3D.hpp"

#include "lib/math/MathUtils.hpp"

bool Point3D::isEqual3D(const Point3D& other) const { return x == other.x && y == other.y && z == other.z; }

double Point3D::getZDistance(const Point3D& other) const { return MathUtils::getZDistance(*this, other); }

Point3D Point3D::displace3D(double dx, double dy, double dz) const { return {x + dx, y + dy, z + dz}; }

void Point3D::offset3D(double dx, double dy, double dz) {
  x += dx;
  y += dy;
  z += dz;
}
