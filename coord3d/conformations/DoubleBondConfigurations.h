// The configurations of the fragment's stereo double bonds, checked on the
// built coordinates: the torsion of a double bond between two trigonal ends
// has a fixed profile (its configuration, from the input or from formal
// stereochemistry), whose other side the generator may still take at a
// high weight when the configuration does not fit the rest (an E bond in a
// ring too small for the ring closure to build it). Such a build is the
// other isomer.
#pragma once

#include <cstdint>
#include <vector>

#include "FragmentManagement.h"
#include "RingSearch.h"

namespace tavrel {

// The built dihedral about a bond between the reference neighbours of its
// ends (the atoms its torsion value is measured from), tenths of a degree.
int32_t BuiltDihedral(const BOND *h);

// The torsions of the fragment's double bonds that have a configuration:
// one double bond between trigonal ends, each end with two substituents of
// different classes, or with one beside a lone pair, outside rings of up
// to seven atoms (cis in them) and conjugated rings (flat).
std::vector<int16_t> StereoDoubleBonds(const FRAG &frag, const RINGS &rings, const TORS *tor);

// The first of the torsions whose built dihedral lies on the other side of
// 90 degrees from its profile's angle, or -1 when every one is kept.
int16_t DoubleBondConfigurationLost(const TORS *tor, const std::vector<int16_t> &bonds);

}  // namespace tavrel
