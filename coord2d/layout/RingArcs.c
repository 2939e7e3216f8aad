/* Plane geometry of the ring mending: crossing segments, points inside
   polygons, the free angle at an atom, and circular arcs of given chords
   between two fixed points (how a long ring is closed round what is already
   drawn). */
#include <math.h>

#include "RingRedraw.h"

#define TWO_PI (2.0 * LAYOUT_PI)
/* Plain comparisons: the coordinates are finite, and these run often. */
#define MIN2(a, b) ((a) < (b) ? (a) : (b))
#define MAX2(a, b) ((a) > (b) ? (a) : (b))

static double Cross(double ax, double ay, double bx, double by, double cx, double cy)
{
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

double PointToSegment2(double px, double py, double ax, double ay, double bx, double by)
{
  double ux = bx - ax, uy = by - ay, len2 = ux * ux + uy * uy;
  double t = len2 > 0.0 ? ((px - ax) * ux + (py - ay) * uy) / len2 : 0.0;
  t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
  double ex = px - ax - t * ux, ey = py - ay - t * uy;
  return ex * ex + ey * ey;
}

bool SegmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
  const double touch = 1e-4; /* ends this near the other segment meet it */
  if (MAX2(ax, bx) < MIN2(cx, dx) - touch || MAX2(cx, dx) < MIN2(ax, bx) - touch ||
      MAX2(ay, by) < MIN2(cy, dy) - touch || MAX2(cy, dy) < MIN2(ay, by) - touch)
    return false;
  double d1 = Cross(cx, cy, dx, dy, ax, ay), d2 = Cross(cx, cy, dx, dy, bx, by);
  double d3 = Cross(ax, ay, bx, by, cx, cy), d4 = Cross(ax, ay, bx, by, dx, dy);
  if (((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) && ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0)))
    return true;
  const double t2 = touch * touch;
  return PointToSegment2(ax, ay, cx, cy, dx, dy) < t2 || PointToSegment2(bx, by, cx, cy, dx, dy) < t2 ||
         PointToSegment2(cx, cy, ax, ay, bx, by) < t2 || PointToSegment2(dx, dy, ax, ay, bx, by) < t2;
}

int32_t CrossingBonds(const int32_t *from, const int32_t *to, int32_t n, const double *x, const double *y,
                      int32_t limit)
{
  /* Bonds whose boxes lie apart (by more than SegmentsCross lets touch)
     are passed over first. */
  double lox[MAXBONDS + 1], hix[MAXBONDS + 1], loy[MAXBONDS + 1], hiy[MAXBONDS + 1];
  for (int32_t k = 0; k < n; k++) {
    double ax = x[from[k]], bx = x[to[k]], ay = y[from[k]], by = y[to[k]];
    lox[k] = MIN2(ax, bx) - 1e-4, hix[k] = MAX2(ax, bx);
    loy[k] = MIN2(ay, by) - 1e-4, hiy[k] = MAX2(ay, by);
  }
  int32_t count = 0;
  for (int32_t i = 0; i < n; i++) {
    int32_t a = from[i], b = to[i];
    for (int32_t j = i + 1; j < n; j++) {
      if (hix[i] < lox[j] || hix[j] < lox[i] || hiy[i] < loy[j] || hiy[j] < loy[i]) continue;
      int32_t c = from[j], e = to[j];
      if (a == c || a == e || b == c || b == e) continue;
      count += SegmentsCross(x[a], y[a], x[b], y[b], x[c], y[c], x[e], y[e]);
    }
    if (count > limit) return count;
  }
  return count;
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
   so an arc costs one arcsine per distinct length besides the longest. */
typedef struct Chords {
  double len[MAXATOMS + 2];
  int32_t count[MAXATOMS + 2];
  int32_t n;
  double longest, total;
} Chords;

static void Group(const double *chord, int32_t m, Chords *g)
{
  g->n = 0;
  g->longest = g->total = 0.0;
  for (int32_t i = 0; i < m; i++) {
    int32_t k = 0;
    while (k < g->n && g->len[k] != chord[i]) k++;
    if (k == g->n) g->len[g->n] = chord[i], g->count[g->n++] = 0;
    g->count[k]++;
    g->total += chord[i];
    if (chord[i] > g->longest) g->longest = chord[i];
  }
}

/* The arc is parametrised by the half angle a (0 to pi/2) that the longest
   chord takes at the centre: radius longest / (2 sin a), and each chord c
   takes the half angle asin(c sin a / longest). Total angle of the chords,
   and its derivative by a in *slope. */
static double TotalAngle(const Chords *g, double a, double *slope)
{
  double t = 0.0, dt = 0.0, s = sin(a), c = cos(a);
  for (int32_t i = 0; i < g->n; i++) {
    if (g->len[i] == g->longest) {
      t += 2.0 * g->count[i] * a, dt += 2.0 * g->count[i];
      continue;
    }
    double r = g->len[i] / g->longest, u = r * s;
    t += 2.0 * g->count[i] * asin(u);
    dt += 2.0 * g->count[i] * r * c / sqrt(1.0 - u * u);
  }
  *slope = dt;
  return t;
}

/* Distance between the ends of the arc of half angle a, and its
   derivative by a in *slope. */
static double Span(const Chords *g, double a, double *slope)
{
  double dt, t = TotalAngle(g, a, &dt), s = sin(a), c = cos(a), h = sin(0.5 * t);
  *slope = g->longest * (cos(0.5 * t) * 0.5 * dt * s - h * c) / (s * s);
  return g->longest / s * h;
}

#define ROOT_STEPS 60 /* Newton steps, each kept inside the bracket by halving it */

/* The half angle in (lo, hi) at which f (TotalAngle or Span) takes the
   value goal, f falling (falling true) or rising over the bracket:
   Newton's method, a step that leaves the bracket replaced by halving. */
static double Root(const Chords *g, double (*f)(const Chords *, double, double *), double goal, bool falling,
                   double lo, double hi)
{
  double a = 0.5 * (lo + hi);
  for (int it = 0; it < ROOT_STEPS && hi - lo > 1e-15; it++) {
    double slope, v = f(g, a, &slope) - goal;
    if (v == 0.0) return a;
    if ((v > 0.0) == falling)
      lo = a;
    else
      hi = a;
    double next = slope != 0.0 ? a - v / slope : lo - 1.0;
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (fabs(next - a) < 1e-15) return next;
    a = next;
  }
  return a;
}

static double TotalOf(const Chords *g, double a, double *slope) { return TotalAngle(g, a, slope); }

/* The half angle at which the chords go once round (the total angle grows
   with the half angle). */
static double RoundAngle(const Chords *g) { return Root(g, TotalOf, TWO_PI, false, 0.0, 0.5 * LAYOUT_PI); }

bool SolveArc(const double *chord, int32_t m, double d, double *radius, double *angle)
{
  for (int32_t i = 0; i < m; i++)
    if (chord[i] <= 0.0) return false;
  if (m == 0) return false;
  Chords g;
  Group(chord, m, &g);
  if (g.total <= d + 1e-9) return false;
  double slope;
  bool round = TotalAngle(&g, 0.5 * LAYOUT_PI, &slope) >= TWO_PI;
  double top = round ? RoundAngle(&g) : 0.5 * LAYOUT_PI;
  if (d < 1e-9) {
    /* A closed circle: the chords go once round. */
    if (!round) return false;
    *radius = g.longest / (2.0 * sin(top));
    *angle = TWO_PI;
    return true;
  }
  /* The span falls from the total length of the chords (a near 0) to 0
     when they go once round. */
  if (Span(&g, top, &slope) > d) return false;
  double a = Root(&g, Span, d, true, 0.0, top);
  *radius = g.longest / (2.0 * sin(a));
  *angle = TotalAngle(&g, a, &slope);
  return true;
}

bool PlaceArc(double px, double py, double qx, double qy, const double *chord, int32_t m, int side,
              double centreDir, double *X, double *Y, double *cx, double *cy)
{
  double d = hypot(qx - px, qy - py), R, theta;
  if (!SolveArc(chord, m, d < 1e-9 ? 0.0 : d, &R, &theta)) return false;
  PlaceSolvedArc(px, py, qx, qy, chord, m, side, centreDir, R, theta, X, Y, cx, cy);
  return true;
}

void PlaceSolvedArc(double px, double py, double qx, double qy, const double *chord, int32_t m, int side,
                    double centreDir, double R, double theta, double *X, double *Y, double *cx, double *cy)
{
  double d = hypot(qx - px, qy - py);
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
  X[0] = px, Y[0] = py;
  /* Each vertex is the one before turned about the centre; chords of one
     length turn it by one angle (computed once). */
  double last = -1.0, c = 1.0, sn = 0.0;
  for (int32_t i = 0; i < m; i++) {
    if (chord[i] != last) {
      double s = chord[i] / (2.0 * R), step = turnSense * 2.0 * asin(s < 1.0 ? s : 1.0);
      c = cos(step), sn = sin(step), last = chord[i];
    }
    double ux = X[i] - *cx, uy = Y[i] - *cy;
    X[i + 1] = *cx + c * ux - sn * uy, Y[i + 1] = *cy + sn * ux + c * uy;
  }
  if (d >= 1e-9) X[m] = qx, Y[m] = qy;
}

/* ------------------------------------------------------------ turned paths */

#define PATH_ITERATIONS 60
#define PATH_CLOSED 1e-9   /* how near the end must come to its goal */
#define PATH_STEP 0.25     /* largest change of one turn in one iteration */
#define PATH_TURN_LIMIT 1.92 /* about 110 degrees: no sharper turn is drawn */

/* Vertices of the path from vertex 0, its first chord's direction and the
   turns at vertices 1..m-1. */
static void Trace(double x0, double y0, double dir, const double *chord, int32_t m, const double *turn, double *X,
                  double *Y)
{
  double phi = dir;
  X[0] = x0, Y[0] = y0;
  for (int32_t k = 0; k < m; k++) {
    if (k > 0) phi += turn[k];
    X[k + 1] = X[k] + chord[k] * cos(phi), Y[k + 1] = Y[k] + chord[k] * sin(phi);
  }
}

/* Solves the n x n system (n at most 3) in place; false when singular. */
static bool Solve(double a[3][3], double *b, int n)
{
  for (int c = 0; c < n; c++) {
    int piv = c;
    for (int r = c + 1; r < n; r++)
      if (fabs(a[r][c]) > fabs(a[piv][c])) piv = r;
    if (fabs(a[piv][c]) < 1e-12) return false;
    for (int k = 0; k < n; k++) {
      double t = a[c][k];
      a[c][k] = a[piv][k], a[piv][k] = t;
    }
    double t = b[c];
    b[c] = b[piv], b[piv] = t;
    for (int r = 0; r < n; r++) {
      if (r == c) continue;
      double f = a[r][c] / a[c][c];
      for (int k = c; k < n; k++) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  for (int c = 0; c < n; c++) b[c] /= a[c][c];
  return true;
}

/* The path is closed by the least change of its free turns (and, when open,
   of its start direction) that brings its end to the goal: Gauss-Newton
   steps of least norm, each turn changed by at most PATH_STEP at a time. */
bool TurnedPath(double px, double py, double qx, double qy, const double *chord, int32_t m, bool closed, int sense,
                double dir0, double *turn, const uint8_t *fixed, double *X, double *Y)
{
  if (m < 2) return false;
  double dir = closed ? dir0 : atan2(Y[1] - Y[0], X[1] - X[0]);
  if (closed) {
    qx = px, qy = py;
  } else {
    /* Start in the direction that points the path's end at its goal. */
    Trace(px, py, dir, chord, m, turn, X, Y);
    if (hypot(X[m] - px, Y[m] - py) > 1e-9 && hypot(qx - px, qy - py) > 1e-9)
      dir += atan2(qy - py, qx - px) - atan2(Y[m] - py, X[m] - px);
  }
  int32_t free = 0;
  for (int32_t i = 1; i < m; i++) free += !fixed[i];
  if (free + (closed ? 0 : 1) < (closed ? 3 : 2)) return false;
  int nr = closed ? 3 : 2;
  for (int it = 0; it <= PATH_ITERATIONS; it++) {
    Trace(px, py, dir, chord, m, turn, X, Y);
    double r[3] = {X[m] - qx, Y[m] - qy, 0.0};
    if (closed) {
      double total = 0.0;
      for (int32_t i = 0; i < m; i++) total += turn[i];
      r[2] = total - 2.0 * LAYOUT_PI * sense;
    }
    if (fabs(r[0]) + fabs(r[1]) + fabs(r[2]) < PATH_CLOSED) {
      for (int32_t i = 1; i < m; i++)
        if (!fixed[i] && fabs(turn[i]) > PATH_TURN_LIMIT) return false;
      return true;
    }
    if (it == PATH_ITERATIONS) break;
    /* Columns of the Jacobian: a turn at vertex i swings the rest of the
       path about it; the start direction swings all of it about vertex 0. */
    double jj[3][3] = {{0.0}}, lam[3] = {-r[0], -r[1], -r[2]};
    for (int32_t i = closed ? 1 : 0; i < m; i++) {
      if (i > 0 && fixed[i]) continue;
      double col[3] = {-(Y[m] - Y[i]), X[m] - X[i], 1.0};
      for (int a = 0; a < nr; a++)
        for (int b = 0; b < nr; b++) jj[a][b] += col[a] * col[b];
    }
    if (!Solve(jj, lam, nr)) return false;
    double step[MAXATOMS + 2], largest = 0.0;
    for (int32_t i = closed ? 1 : 0; i < m; i++) {
      step[i] = 0.0;
      if (i > 0 && fixed[i]) continue;
      double col[3] = {-(Y[m] - Y[i]), X[m] - X[i], 1.0};
      for (int a = 0; a < nr; a++) step[i] += col[a] * lam[a];
      if (fabs(step[i]) > largest) largest = fabs(step[i]);
    }
    double scale = largest > PATH_STEP ? PATH_STEP / largest : 1.0;
    for (int32_t i = closed ? 1 : 0; i < m; i++) {
      if (i > 0 && fixed[i]) continue;
      if (i == 0)
        dir += scale * step[0];
      else
        turn[i] += scale * step[i];
    }
  }
  return false;
}
