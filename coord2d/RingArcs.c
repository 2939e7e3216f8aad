/* Plane geometry of the ring mending: crossing segments, points inside
   polygons, the free angle at an atom, and circular arcs of given chords
   between two fixed points (how a long ring is closed round what is already
   drawn). */
#include <math.h>

#include "RingRedraw.h"

#define TWO_PI (2.0 * LAYOUT_PI)

static double Cross(double ax, double ay, double bx, double by, double cx, double cy)
{
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

bool SegmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
  const double eps = 1e-7;
  double d1 = Cross(cx, cy, dx, dy, ax, ay), d2 = Cross(cx, cy, dx, dy, bx, by);
  double d3 = Cross(ax, ay, bx, by, cx, cy), d4 = Cross(ax, ay, bx, by, dx, dy);
  if ((d1 > eps && d2 > eps) || (d1 < -eps && d2 < -eps)) return false;
  if ((d3 > eps && d4 > eps) || (d3 < -eps && d4 < -eps)) return false;
  if (fabs(d1) > eps || fabs(d2) > eps || fabs(d3) > eps || fabs(d4) > eps) return true;
  /* On one line: they meet when their extents along it overlap. */
  double ux = bx - ax, uy = by - ay;
  double t0 = 0.0, t1 = ux * ux + uy * uy;
  double s0 = (cx - ax) * ux + (cy - ay) * uy, s1 = (dx - ax) * ux + (dy - ay) * uy;
  if (s0 > s1) {
    double t = s0;
    s0 = s1;
    s1 = t;
  }
  return s0 < t1 - eps && s1 > t0 + eps;
}

bool InsidePolygon(double px, double py, const double *x, const double *y, const int32_t *atoms, int32_t n)
{
  bool inside = false;
  for (int32_t i = 0, j = n - 1; i < n; j = i++) {
    double xi = x[atoms[i]], yi = y[atoms[i]], xj = x[atoms[j]], yj = y[atoms[j]];
    if ((yi > py) != (yj > py) && px < xi + (py - yi) * (xj - xi) / (yj - yi)) inside = !inside;
  }
  return inside;
}

double GapDirection(const double *x, const double *y, int32_t a, const int32_t *nbrs, int32_t k, double *gap)
{
  double ang[MAXNBRS + 1];
  if (k <= 0) {
    *gap = TWO_PI;
    return 0.0;
  }
  for (int32_t i = 0; i < k; i++) ang[i] = atan2(y[nbrs[i]] - y[a], x[nbrs[i]] - x[a]);
  for (int32_t i = 1; i < k; i++)
    for (int32_t j = i; j > 0 && ang[j - 1] > ang[j]; j--) {
      double t = ang[j];
      ang[j] = ang[j - 1];
      ang[j - 1] = t;
    }
  double best = -1.0, dir = 0.0;
  for (int32_t i = 0; i < k; i++) {
    double from = ang[i], to = i + 1 < k ? ang[i + 1] : ang[0] + TWO_PI;
    if (to - from > best + 1e-9) best = to - from, dir = from + 0.5 * (to - from);
  }
  *gap = best;
  return atan2(sin(dir), cos(dir));
}

/* The chords as distinct lengths with their counts: most are unit bonds,
   so the angle of a radius costs one arcsine per distinct length. */
typedef struct Chords {
  double len[MAXATOMS + 2];
  int32_t count[MAXATOMS + 2];
  int32_t n;
} Chords;

static void Group(const double *chord, int32_t m, Chords *g)
{
  g->n = 0;
  for (int32_t i = 0; i < m; i++) {
    int32_t k = 0;
    while (k < g->n && g->len[k] != chord[i]) k++;
    if (k == g->n) g->len[g->n] = chord[i], g->count[g->n++] = 0;
    g->count[k]++;
  }
}

/* Total angle the chords take on a circle of radius R. */
static double ArcAngle(const Chords *g, double R)
{
  double t = 0.0;
  for (int32_t i = 0; i < g->n; i++) {
    double s = g->len[i] / (2.0 * R);
    t += g->count[i] * 2.0 * asin(s < 1.0 ? s : 1.0);
  }
  return t;
}

/* Bisection to double precision, stopping when the interval no longer
   shrinks. */
#define BISECTION_STEPS 80

/* The radius at which the chords fill the angle 'want' (the angle falls as
   the radius grows). */
static double RadiusForAngle(const Chords *g, double want, double lo, double hi)
{
  for (int it = 0; it < BISECTION_STEPS; it++) {
    double mid = 0.5 * (lo + hi);
    if (mid <= lo || mid >= hi) break;
    if (ArcAngle(g, mid) > want)
      lo = mid;
    else
      hi = mid;
  }
  return 0.5 * (lo + hi);
}

bool SolveArc(const double *chord, int32_t m, double d, double *radius, double *angle)
{
  double total = 0.0, longest = 0.0;
  for (int32_t i = 0; i < m; i++) {
    if (chord[i] <= 0.0) return false;
    total += chord[i];
    if (chord[i] > longest) longest = chord[i];
  }
  if (m == 0 || total <= d + 1e-9) return false;
  Chords g;
  Group(chord, m, &g);
  double lo = 0.5 * longest, hi = total;
  if (d < 1e-9) {
    /* A closed circle: the chords go once round. */
    if (ArcAngle(&g, lo) < TWO_PI) return false;
    *radius = RadiusForAngle(&g, TWO_PI, lo, hi);
    *angle = TWO_PI;
    return true;
  }
  if (ArcAngle(&g, lo) > TWO_PI) lo = RadiusForAngle(&g, TWO_PI, lo, hi);
  /* The span 2 R sin(angle / 2) grows with R from its value at lo towards
     the total length of the chords. */
  hi = total * total / d + total;
  if (2.0 * lo * sin(0.5 * ArcAngle(&g, lo)) > d) return false;
  for (int it = 0; it < BISECTION_STEPS; it++) {
    double mid = 0.5 * (lo + hi);
    if (mid <= lo || mid >= hi) break;
    if (2.0 * mid * sin(0.5 * ArcAngle(&g, mid)) < d)
      lo = mid;
    else
      hi = mid;
  }
  *radius = 0.5 * (lo + hi);
  *angle = ArcAngle(&g, *radius);
  return true;
}

bool PlaceArc(double px, double py, double qx, double qy, const double *chord, int32_t m, int side,
              double centreDir, double *X, double *Y, double *cx, double *cy)
{
  double d = hypot(qx - px, qy - py), R, theta;
  if (!SolveArc(chord, m, d < 1e-9 ? 0.0 : d, &R, &theta)) return false;
  if (d < 1e-9) {
    *cx = px + R * cos(centreDir), *cy = py + R * sin(centreDir);
  } else {
    /* Left normal of P -> Q; the centre lies beyond the chord from the bulge
       for an arc of less than half a turn, on the bulge's side otherwise. */
    double nx = -(qy - py) / d * side, ny = (qx - px) / d * side;
    double h2 = R * R - 0.25 * d * d, h = h2 > 0.0 ? sqrt(h2) : 0.0;
    double mx = 0.5 * (px + qx), my = 0.5 * (py + qy);
    double sign = theta > LAYOUT_PI ? 1.0 : -1.0;
    *cx = mx + sign * h * nx, *cy = my + sign * h * ny;
  }
  /* Bulging left of P -> Q means turning clockwise round the centre. */
  double turnSense = d < 1e-9 ? (side > 0 ? -1.0 : 1.0) : -(double)side;
  double a = atan2(py - *cy, px - *cx);
  X[0] = px, Y[0] = py;
  for (int32_t i = 0; i < m; i++) {
    double s = chord[i] / (2.0 * R);
    a += turnSense * 2.0 * asin(s < 1.0 ? s : 1.0);
    X[i + 1] = *cx + R * cos(a), Y[i + 1] = *cy + R * sin(a);
  }
  if (d >= 1e-9) X[m] = qx, Y[m] = qy;
  return true;
}
