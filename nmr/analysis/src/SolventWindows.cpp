// The residual signals of the solvents (and of TMS in 1H spectra), as windows
// of point positions and of group shift ranges.
#include "nmr/analysis/SignalGroups.h"

#include <span>

namespace nmr::analysis {

namespace {

struct Window {
    double low;
    double high;
};

// The windows of one solvent.
struct Windows {
    int count;
    Window window[2];
};

// Point windows in analysis units (1H 0.001 ppm, 13C 0.01 ppm), inclusive,
// by solvent: DMSO, CDCl3, CD3OD.
constexpr Window kProtonTms{-100, 100};
constexpr Windows kProtonPoints[] = {{2, {{2490, 2530}, {3300, 3360}}},
                                     {2, {{7250, 7300}, {1550, 1600}}},
                                     {1, {{4790, 4850}}}};
constexpr Windows kCarbonPoints[] = {{1, {{3890, 4010}}}, {1, {{7670, 7740}}}, {1, {{4860, 4960}}}};

// Group windows in group units (1H 0.01 ppm, 13C 0.1 ppm).
constexpr Window kProtonTmsGroup{0, 0};
constexpr Windows kProtonGroups[] = {{2, {{250, 250}, {332, 338}}}, {2, {{725, 728}, {155, 155}}}, {1, {{484, 484}}}};
constexpr Windows kCarbonGroups[] = {{1, {{390, 400}}}, {1, {{766, 774}}}, {1, {{485, 496}}}};

std::span<const Window> SolventWindows(bool proton, Solvent solvent, bool groups)
{
    int index = static_cast<int>(solvent);
    if (index < 0 || index > 2) return {};
    const Windows& w = proton ? (groups ? kProtonGroups : kProtonPoints)[index]
                              : (groups ? kCarbonGroups : kCarbonPoints)[index];
    return {w.window, static_cast<std::size_t>(w.count)};
}

bool InWindow(const Window& w, double position) { return position >= w.low && position <= w.high; }

// The range [endShift, startShift] meets the window.
bool Touches(const Window& w, double startShift, double endShift) { return startShift >= w.low && endShift <= w.high; }

}  // namespace

bool IsSolventPoint(bool proton, Solvent solvent, double position)
{
    if (proton && InWindow(kProtonTms, position)) return true;
    for (const Window& w : SolventWindows(proton, solvent, false))
        if (InWindow(w, position)) return true;
    return false;
}

bool IsSolventGroup(bool proton, Solvent solvent, double startShift, double endShift)
{
    if (proton && Touches(kProtonTmsGroup, startShift, endShift)) return true;
    for (const Window& w : SolventWindows(proton, solvent, true))
        if (Touches(w, startShift, endShift)) return true;
    return false;
}

}  // namespace nmr::analysis
