// Geometry of common groups: where one polyhedron per element and bond
// lengths from end radii miss a group's known shape (sulfonyl, sulfoxide
// and divalent sulfur angles, the Si-O-Si angle of a siloxane, carbonyl
// and N-O lengths, a ring-fusion nitrogen of a four-membered ring or of
// two five-membered rings, an aziridine nitrogen, the C-N of a lactam),
// the group's own values refine them.
#pragma once

#include <cstdint>

#include "MoleculeRecord.h"
#include "PiModule.h"
#include "RingSearch.h"

namespace tavrel {

// Angles of the refined groups, tenths of a degree.
constexpr int16_t kSulfonylOxygens = 1210;   // O=S=O
constexpr int16_t kSulfonylOthers = 1035;    // C-S-N, C-S-C, N-S-O of a sulfonyl
constexpr int16_t kSulfoxideSingles = 975;   // C-S-C of a sulfoxide
constexpr int16_t kSulfoxideDouble = 1066;   // O=S-C of a sulfoxide
constexpr int16_t kDivalentSulfur = 1000;    // C-S-C of a thioether, thioester
constexpr int16_t kSiloxaneAngle = 1420;     // Si-O-Si of an open-chain siloxane

// Lengths of the refined bonds, 0.0001 Angstrom.
constexpr int32_t kSulfoxideBond = 15000;    // S=O of a pyramidal sulfur
constexpr int32_t kCarbonylLongest = 12400;  // C=O longer than this ...
constexpr int32_t kCarbonylBond = 12300;     // ... is built at this
constexpr int32_t kOxygenNitrogenBond = 14000;  // N-O single bond to a two-coordinate O
constexpr int32_t kAmidineDoubleBond = 12900;   // C=N of an amidine or guanidine
constexpr int32_t kAmidineSingleBond = 13600;   // C-N of an amidine or guanidine
constexpr int16_t kAromaticBond = 3000;         // aromaticity index above which a bond is aromatic

// A sulfur with four real neighbours, two of them doubly bonded.
bool IsSulfonyl(const ATOM *a);

// The largest second ring of a strained fusion, and how far its atom is
// flattened toward a plane when that ring has six or five atoms, or when
// both its rings have five (the fraction of the sum of its three places
// taken off each, 0 tetrahedral, 1/3 planar).
constexpr int kLargestStrainedRing = 6;
constexpr double kSixRingFusionFlattening = 0.24;
constexpr double kFiveRingFusionFlattening = 0.08;
constexpr double kFiveFiveFusionFlattening = 0.15;

// A three-coordinate atom at the fusion of a ring of three or four atoms
// with another of at most six (the nitrogen of a penam, penem, carbapenem,
// cephem), or a neutral nitrogen with three single bonds, none aromatic,
// at the fusion of two five-membered rings (mitomycin's): it cannot be
// planar with its ring angles.
bool IsStrainedFusion(const ATOM *a, const RINGS &rings, const PEX &pex);

// A nitrogen of an aziridine with a third neighbour that conjugates with
// it (an N-acyl or N-phosphoryl aziridine): it stays a pyramid.
bool IsThreeRingNitrogen(const ATOM *a, const RINGS &rings);

// Gives a strained fusion atom the directions of its tetrahedral places,
// taken toward a plane by the flattening of its second ring's size, with
// the handedness that closes both rings with the fusion partner's places.
void ShapeStrainedFusion(ATOM *a, const RINGS &rings, const PEX &pex);

// Turns the ideal directions of a refined group's centre (already set
// from its polyhedron) to the group's angles, keeping their handedness.
void ShapeGroupAngles(ATOM *a);

// A carbon outside aromatic rings with a double bond to a nitrogen and a
// single bond to another (an amidine or guanidine carbon).
bool IsAmidineCarbon(const ATOM *c, const PEX &pex);

// The C-N bond of a lactam in a ring of six or seven atoms (an amide
// nitrogen with three neighbours, not at a strained fusion, and a ring
// carbon with its exocyclic C=O, the bond not aromatic) whose pi order the
// pi module leaves below that of a plain amide is raised to it: the ring's
// weights for about eight pi electrons would leave the nitrogen a pyramid
// and the bond free to twist.
constexpr int16_t kLactamAmideOrder = 12000;
void RefineLactamOrders(FRAG &frag, const RINGS &rings, PEX &pex);

// The bond length (0.0001 Angstrom) of the half-edge's bond, refined for
// the groups above; `length` is the sum of the end radii.
int32_t GroupBondLength(const BOND *h, int32_t length, const PEX &pex);

}  // namespace tavrel
