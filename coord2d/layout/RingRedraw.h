/* Mending of drawings that came out broken: ring systems whose bonds are off
   length, cross each other or leave a substituent no room are drawn again
   (small rings as near-regular polygons, large rings as arcs round them),
   and the whole fragment is tidied after the overlap repair (crossing bonds
   untangled, stretched bonds shortened again). */
#ifndef ORMUND_RINGREDRAW_H
#define ORMUND_RINGREDRAW_H

#include <stdbool.h>
#include <stdint.h>

#include "RingLayout.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SMALLRING 8 /* cycles up to this size are drawn as polygons; longer ones as arcs */

/* ------------------------------------------------------- configurations */

/* The cis/trans configurations a fragment's layout is to draw: per bond,
   +1 when its reference neighbours refA (at bondA) and refB (at bondB) lie
   on one side of the bond (cis), -1 when on either side (trans), 0 when the
   bond has none to draw. */
typedef struct Wanted {
  int32_t count; /* bonds with a configuration */
  int8_t config[MAXBONDS + 1];
  int32_t refA[MAXBONDS + 1], refB[MAXBONDS + 1];
} Wanted;

/* The configuration drawn of double bond A=B with the atoms sa at A and sb
   at B: +1 on one side, -1 on either side, 0 when one lies on the bond
   line (then the other substituent of its atom, if any, decides). */
int8_t DrawnRelation(const CTBlk *ct, int32_t A, int32_t B, int32_t sa, int32_t sb, const double *x,
                     const double *y);

/* Bonds with a configuration that the drawing x, y does not show; ring
   bonds only (with ringOnly) or every one. */
int32_t WrongConfigurations(const CTBlk *ct, const Wanted *w, const double *x, const double *y, bool ringOnly);

/* ------------------------------------------------------------- geometry */

/* True when the segments AB and CD meet: they cross, or an end of one lies
   on the other, or they overlap on one line. */
bool SegmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

/* Squared distance from (px, py) to the segment AB. */
double PointToSegment2(double px, double py, double ax, double ay, double bx, double by);

/* The pairs of the n bonds from[k]-to[k] (k from 0) that cross or touch in
   the drawing x, y (SegmentsCross), pairs that share an atom left out.
   Counting stops at the first count above limit. */
int32_t CrossingBonds(const int32_t *from, const int32_t *to, int32_t n, const double *x, const double *y,
                      int32_t limit);

/* True when (px, py) lies strictly inside the polygon of the n atoms listed
   (positions x, y indexed by atom). */
bool InsidePolygon(double px, double py, const double *x, const double *y, const int32_t *atoms, int32_t n);

/* Direction that halves the widest angle left free by the bonds from atom a
   to its k listed neighbours; *gap receives that angle (2 pi when k is 0). */
double GapDirection(const double *x, const double *y, int32_t a, const int32_t *nbrs, int32_t k, double *gap);

/* Radius and total angle of a circular arc whose m chords have the given
   lengths and whose ends lie d apart (d 0: a closed circle). False when no
   such arc exists (the chords are too short to span d). */
bool SolveArc(const double *chord, int32_t m, double d, double *radius, double *angle);

/* Vertices 0..m of that arc from P to Q, bulging to the left of P -> Q when
   side is 1 and to the right when it is -1; for a closed circle (P = Q) the
   centre lies in direction centreDir from P. *cx, *cy receive the centre. */
bool PlaceArc(double px, double py, double qx, double qy, const double *chord, int32_t m, int side,
              double centreDir, double *X, double *Y, double *cx, double *cy);
/* The same with radius and total angle already solved by SolveArc. */
void PlaceSolvedArc(double px, double py, double qx, double qy, const double *chord, int32_t m, int side,
                    double centreDir, double radius, double angle, double *X, double *Y, double *cx, double *cy);

/* A path of m chords whose turns (radians, left positive) at the vertices
   flagged fixed keep the values given in turn[], the others being changed
   as little as they can be for the path to close. Open (closed false): the
   path runs from vertex 0 at P to vertex m at Q, turn[1..m-1] are the turns
   at its inner vertices, X, Y hold a first guess on entry (its first chord
   gives the start direction) and the path on return. Closed: the chords go
   round from vertex 0 back to it, turn[0..m-1] (turn[0] fixed) adding up
   to the whole turn of sense 'sense' (+1 or -1), vertex 0 at P and the
   first chord in direction dir0. False when the turns cannot close the
   path, or only with a free turn sharper than about 110 degrees. */
bool TurnedPath(double px, double py, double qx, double qy, const double *chord, int32_t m, bool closed, int sense,
                double dir0, double *turn, const uint8_t *fixed, double *X, double *Y);

/* ------------------------------------------------------------- small rings */

/* Every ring of at most SMALLRING atoms that has no chord, over a ring
   graph (neighbour lists, columns 1..count): the faces a drawing shows. */
#define MAXSMALLRINGS 400
typedef struct SmallRings {
  int32_t count;
  int32_t len[MAXSMALLRINGS];
  int32_t atom[MAXSMALLRINGS][SMALLRING];
} SmallRings;
void FindSmallRings(const Graph *g, int32_t natoms, SmallRings *out);
/* The same over a fragment's ring graph (ringNbr, empty columns skipped). */
void FragmentFaces(const CTBlk *ct, SmallRings *out);

/* ------------------------------------------------------------ ring systems */

/* Ring systems drawn again, held apart from the fragment: for each
   alternative, the positions and substituent directions of the atoms of
   every system drawn again (changed flags them). Alternative 0 takes each
   system's best drawing; alternative 1 its best drawing with no more
   crossings, substituents without room and ring double bonds in another
   configuration than drsm's (or drsm's own); further alternatives the next
   best drawings (or the best one, for a system that has no more). */
#define REDRAWN_ALTERNATIVES 4
typedef struct Redrawn {
  int32_t count; /* alternatives that differ from drsm's drawing and from each other, 0 to REDRAWN_ALTERNATIVES */
  uint8_t changed[REDRAWN_ALTERNATIVES][MAXATOMS + 1];
  double x[REDRAWN_ALTERNATIVES][MAXATOMS + 1], y[REDRAWN_ALTERNATIVES][MAXATOMS + 1];
  double dir[REDRAWN_ALTERNATIVES][MAXATOMS + 1];
} Redrawn;

/* Checks every ring system of the fragment as drsm drew it (each in its own
   frame) and draws again those that are broken: bonds off length, crossing
   bonds, atoms on top of each other, a substituent without room, a ring
   double bond in another configuration than the one wanted. faces are the
   fragment's small rings (FragmentFaces). Result 0 or COORDI_NO_MEMORY. */
int RedrawRingSystems(const CTBlk *ct, const Rings *r, const SmallRings *faces, const Wanted *want, Redrawn *out);
void ApplyRedrawn(CTBlk *ct, const Redrawn *rd, int32_t alternative);

/* Faults of a finished drawing, for the choice between drawings: bonds
   that cross or touch, atoms and bond middles inside a small ring of
   another ring system (or of none), ring double bonds drawn in another
   configuration than the one wanted, and the spread of the bond lengths
   (standard deviation over mean). */
typedef struct DrawingFaults {
  int32_t crossings, inside, wrong;
  double spread;
} DrawingFaults;
DrawingFaults MeasureDrawing(const CTBlk *ct, const Rings *r, const SmallRings *faces, const Wanted *want);

/* What no layout of the fragment can better whose ring systems (ringSys
   per atom) are drawn as x, y: the crossings among the bonds of each ring
   system, and the spread of bond lengths when every bond outside the ring
   systems takes the best length for it (inside and wrong are 0). It holds
   when RigidRingSystems: every chain bond cuts the fragment in two, so
   that the layout moves each ring system as a whole. */
bool RigidRingSystems(const CTBlk *ct);
DrawingFaults LeastFaults(const CTBlk *ct, const int32_t *ringSys, const double *x, const double *y);

/* With plain set, the redraw and the choice between its alternatives take
   none of their shortcuts (every layout is made, every growth measured in
   full), for the tests that hold the search with its shortcuts to the
   drawings of the plain one. Off unless set. */
void SetPlainSearch(bool plain);
bool PlainSearch(void);

/* The same counts for a whole table of several fragments, whose ring
   systems (per atom, 0 for none) and ring bonds are given: crossings and
   atoms or bonds inside the small rings, of any drawing x, y of it.
   BeginFaultCheck finds the small rings once (NULL when memory runs out). */
typedef struct FaultCount {
  int32_t crossings, inside;
} FaultCount;
typedef struct FaultCheck FaultCheck;
FaultCheck *BeginFaultCheck(const CTBlk *ct, const int32_t *ringSys, const bool *ringBond);
FaultCount CountFaults(const FaultCheck *f, const double *x, const double *y);
void EndFaultCheck(FaultCheck *f);

/* ---------------------------------------------------------------- clean-up */

/* After the overlap repair: stretched chain bonds shortened and crossing
   bonds untangled by rigid moves of branches, each move kept only when the
   drawing gets worse in no respect (crossings, atoms inside small rings,
   clashes, stretched bonds, configurations not drawn) and better in one.
   faces: the fragment's small rings, or NULL to find them here. */
void CleanUpLayout(CTBlk *ct, const Rings *r, const SmallRings *faces, const Wanted *want);

#ifdef __cplusplus
}
#endif

#endif
