// The molecule record of the 3D library (atoms and half-edge bonds) with the
// routines that create and free it, and the element symbols.
#pragma once

#include <cstdint>
#include <string>

namespace tavrel {

struct ATOM;
struct BOND;
struct BANG;   // bond-angle pair of fragment management, filled per fragment

constexpr double kNotPlaced = -10000.0;  // coordinate of an atom not yet placed
constexpr int kMaxInputAtoms = 255;      // atoms of one molfile entry
constexpr int kMaxFragmentAtoms = 256;   // atoms of one fragment
constexpr int kNameSize = 81;            // rid and comment: a header line of 80 characters and terminator
constexpr int kSuffixSize = 24;          // conformation suffix "  # i/n" and terminator

// Bits of ATOM::flags.
enum AtomFlag : uint16_t {
  ATOM_IN_FRAGMENT = 0x0001,  // member of the current fragment
  ATOM_DONE = 0x0002,         // belongs to a fragment already processed
  ATOM_PI_MARK = 0x0004,      // working mark of the pi module
  ATOM_PLACED = 0x0010,       // placed in the current conformation
  ATOM_AMIDE = 0x0020,        // amide atom (SYBYL writer)
  ATOM_INVERTIBLE = 0x0040,   // the conformation generator may mirror it
  ATOM_MIRRORED = 0x0080,     // polyhedron inverted in this conformation
  ATOM_GENERATOR = 0x0100,    // working mark of the conformation generator
};

struct ATOM {
  int16_t number;         // 0-based index in the current fragment
  ATOM *next;             // next atom of the molecule
  BOND *firstBond;        // head of the half-edge list
  int16_t angleCount;     // n(n-1)/2 for n half-edges
  BANG *firstAngle;       // first BANG entry, null with fewer than two half-edges
  uint8_t element;        // atomic number 1..94; 0 = pseudo-atom (free electron pair)
  int8_t charge;          // formal charge
  int8_t stereo;          // stereo descriptor of the input (parity, CTX/ROSDAL/BRCT codes)
  int8_t freeElectrons;   // non-bonding unpaired electrons, 0..3
  int8_t hydrogens;       // hydrogens given explicitly by the input
  uint8_t polyhedron;     // coordination geometry 0..12
  double x, y, z;         // Angstrom; kNotPlaced when not placed
  int16_t outNumber;      // 1-based number in the input; 0 for added atoms
  uint16_t flags;         // AtomFlag bits
  int16_t mass;           // isotope mass number given by the input; 0 for the natural mixture
};

// One half of a bond: every bond has two, one in each end atom's list.
struct BOND {
  uint8_t order;          // 1 single, 2 double, 3 triple; 0 pseudo-atom bond
  int16_t upDown;         // input mark (+2 wedge, -2 hash, 901..905) or position code
  int16_t halfEdge;       // half-edge number within the fragment
  int16_t bondNumber;     // bond number within the fragment, equal in both halves
  int16_t torsion;        // index into tor, -1 none
  ATOM *from;             // the atom whose list holds this half
  ATOM *to;               // the other end
  BOND *partner;          // the other half
  BOND *next;             // next half-edge of the from-atom
  int16_t ring;           // first ring through this bond, -1 none
  int16_t position;       // position in that ring, -1 none
  BOND *reference;        // half-edge of the from-atom that fixes the torsion zero
  double direction[3];    // unit vector in the from-atom's local frame
  uint16_t length;        // bond length in 0.0001 Angstrom
  bool narrowEnd;         // the from-atom is the narrow end of the input's wedge or hash (molfile)
};

// The current input entry. Atoms and half-edges belong to it and are freed
// only by delabo.
struct MOLECULE {
  ATOM *firstAtom;
  char rid[kNameSize];      // title of the entry, as written in the input
  char comment[kNameSize];  // comment line
  ATOM *lastAtom;
  uint8_t unassigned;       // BRCT: charge or radical for no atom or structure
  // The reader has found the entry's header: its title is read, though it
  // may be empty or blank.
  bool headerRead;
  // The entry's SD data items as read: each item's header line, its value
  // lines and the blank line that closes it. Written after every record of
  // the entry in the molfile dialects.
  std::string data;
  // "  # i/n" of the conformation being written, empty for other records;
  // the writers add it to the title.
  char suffix[kSuffixSize];
};

ATOM *insato(MOLECULE &mol);        // appends a fresh atom; null when out of memory
BOND *insbon(ATOM *a, ATOM *b);     // A's half-edge (partner is B's); null when out of memory
void delabo(MOLECULE &mol);         // frees all atoms and half-edges, empties the record

// Element symbols, index = atomic number 1..94. ElementSymbol gives the
// two-character output form ("C ", "Cl"; "  " for 0 and unknown numbers);
// ElementNumber finds a symbol of one or two characters, 0 when unknown.
const char *ElementSymbol(int element);
int16_t ElementNumber(const char *symbol);
// The mass a molfile's mass difference counts from: the element's standard
// atomic weight rounded to a whole number, or for an element without one
// the mass number of its longest-lived isotope; 0 for unknown numbers.
int16_t StandardMass(int element);

}  // namespace tavrel
