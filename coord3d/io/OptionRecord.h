// The option record of a 3D job: input and output, entry selection,
// restrictions and the settings of the model builder.
#pragma once

#include <cstdint>

namespace tavrel {

// Input types (option file names in InputTypeNames).
enum InputType : int16_t {
  INPUT_NONE = -1,
  INPUT_CTXHF = 0,
  INPUT_CTX = 1,
  INPUT_ROSDAL = 2,
  INPUT_BRCT = 3,
  INPUT_MOLFILE = 4,
  INPUT_VELDRAN = 5,
  INPUT_MDLCLIP = 6,
};

// Output types.
enum OutputType : int16_t {
  OUTPUT_NONE = -1,
  OUTPUT_CTX = 0,
  OUTPUT_ROSDAL = 1,
  OUTPUT_SYBYL = 2,
  OUTPUT_MOLFILE = 3,
  OUTPUT_VELDRAN = 4,
  OUTPUT_BRCT = 5,
  OUTPUT_V2000 = 6,
  OUTPUT_RASMOL = 7,
};

constexpr int kPathSize = 128;       // path fields: 127 characters and terminator
constexpr int kIdentSize = 81;       // IDENT: an entry's title (80 characters) and terminator
constexpr int kMaxRestrictions = 20; // slots; at most 19 are accepted

struct DistanceOption {
  int16_t a, b;        // input atom numbers
  int16_t min, max;    // 0.01 Angstrom
};

struct TorsionOption {
  int16_t a, b, c, d;  // input atom numbers
  int16_t min, max;    // whole degrees
};

struct OptionRecord {
  int16_t hbond;          // 1: hydrogen-bond conditions
  int16_t conform;        // conformations wanted per fragment
  int16_t distanceCount;  // DISTANCE restrictions in use
  int16_t torsionCount;   // TORSION restrictions in use
  int16_t inType;         // InputType
  int16_t outType;        // OutputType
  int16_t hfill;          // 1: writers show added hydrogens
  char input[kPathSize];
  char output[kPathSize];
  char location[kPathSize];  // LOCATION(RASMOL)
  char ident[kIdentSize];    // name of the one entry to read; empty: none
  int16_t posFrom;           // first entry to read; 0 once reached or not given
  int16_t posTo;             // entry after which reading stops; -1 no bound
  DistanceOption distance[kMaxRestrictions];
  TorsionOption torsion[kMaxRestrictions];
  int32_t limit;             // effort limit of the conformation generator
  double contact;            // squared shortest non-bonded distance, square Angstrom
};

}  // namespace tavrel
