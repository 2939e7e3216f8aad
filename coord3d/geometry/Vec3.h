// A small 3-vector with the arithmetic the model builder's geometry steps
// (ring optimisation, overlap relaxation) work with.
#pragma once

#include <cmath>

#include "MoleculeRecord.h"

namespace tavrel {

struct Vec {
  double v[3] = {0.0, 0.0, 0.0};
  Vec() = default;
  Vec(double x, double y, double z) : v{x, y, z} {}
  static Vec Of(const double *d) { return {d[0], d[1], d[2]}; }
  static Vec At(const ATOM *a) { return {a->x, a->y, a->z}; }
  double &operator[](int k) { return v[k]; }
  double operator[](int k) const { return v[k]; }
  Vec operator+(const Vec &o) const { return {v[0] + o[0], v[1] + o[1], v[2] + o[2]}; }
  Vec operator-(const Vec &o) const { return {v[0] - o[0], v[1] - o[1], v[2] - o[2]}; }
  Vec operator*(double s) const { return {v[0] * s, v[1] * s, v[2] * s}; }
};

inline double Dot(const Vec &a, const Vec &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double Norm2(const Vec &a) { return Dot(a, a); }
inline Vec Cross(const Vec &a, const Vec &b)
{
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Vec Unit(const Vec &a)
{
  double length = std::sqrt(Dot(a, a));
  return length > 0.0 ? a * (1.0 / length) : a;
}
inline Vec WithoutAlong(const Vec &a, const Vec &unit) { return a - unit * Dot(a, unit); }
// The signed dihedral angle a-b-c-d (right-handed about b->c), radians:
// atan2(|b2| b1 . (b2 x b3), (b1 x b2) . (b2 x b3)) of the bond vectors.
inline double Dihedral(const Vec &a, const Vec &b, const Vec &c, const Vec &d)
{
  Vec b1 = b - a, b2 = c - b, b3 = d - c;
  return std::atan2(std::sqrt(Norm2(b2)) * Dot(b1, Cross(b2, b3)), Dot(Cross(b1, b2), Cross(b2, b3)));
}

}  // namespace tavrel
