// Vectors in the drawing plane of the molfile, for the steps that read the
// 2D coordinates: chairs, double-bond configurations, axial bonds.
#pragma once

#include <cmath>

#include "nmr/engine/EngineMolecule.h"

namespace nmr {

struct Vec {
    double x;
    double y;
};

inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
inline double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
inline double Length(Vec a) { return std::sqrt(Dot(a, a)); }

// The cosine of the angle between two vectors; 0 when one has no length.
inline double Cosine(Vec a, Vec b)
{
    const double lengths = Length(a) * Length(b);
    return lengths > 0.0 ? Dot(a, b) / lengths : 0.0;
}

inline Vec Position(const EngineAtom& atom) { return {atom.x, atom.y}; }
inline Vec AxialPoint(const EngineAtom& atom) { return {atom.axialX, atom.axialY}; }

// The molecule is drawn: its atoms have coordinates (x is not 5000.0) and
// not all of them stand on one point, as in the generator's records, whose
// coordinates are all zero.
inline bool HasDrawing(const EngineMolecule& molecule)
{
    if (molecule.nAtoms < 1 || molecule.atoms[0].x == kNoDrawingPosition) return false;
    for (int16_t i = 1; i < molecule.nAtoms; ++i) {
        const EngineAtom& atom = molecule.atoms[static_cast<std::size_t>(i)];
        if (atom.x != molecule.atoms[0].x || atom.y != molecule.atoms[0].y) return true;
    }
    return false;
}

}  // namespace nmr
