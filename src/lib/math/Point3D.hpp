// Point3D: a two-dimensional point (x, y) with an added depth z.
//
// A plain value: copy it freely. The 3D operations compare, move and copy points;
// getZDistance goes through MathUtils so both give the same answer.
//
//   Point3D p(10, 20, 5);
//   Point3D q = p.displace3D(0, 0, -2);   // p stays as it is
//   double dz = p.getZDistance(q);        // 2
#pragma once

class Point3D {
 public:
  double x = 0;
  double y = 0;
  double z = 0;

  Point3D() = default;
  Point3D(double px, double py, double pz = 0) : x(px), y(py), z(pz) {}

  bool isEqual3D(const Point3D& other) const;                  // all three coordinates equal
  double getZDistance(const Point3D& other) const;             // this z minus the other's z
  Point3D displace3D(double dx, double dy, double dz) const;   // a new point, moved
  void offset3D(double dx, double dy, double dz);              // moves this point
  Point3D clone3D() const { return *this; }
};
