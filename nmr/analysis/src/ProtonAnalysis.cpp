// Analysis of a measured 1H spectrum: integral of one hydrogen, hydrogens
// per signal group, and the nuclei of each group's multiplets.
#include "nmr/analysis/ProtonAnalysis.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "ProtonLines.h"
#include "nmr/analysis/SignalGroups.h"
#include "nmr/analysis/SolventWindows.h"
#include "nmr/engine/NmrCodes.h"

namespace nmr::analysis {

namespace {

constexpr double kNoFit = 1000.0;

// Units whose rounding error lies within this much per signal of the best
// fit equally well.
constexpr double kEqualFitPerSignal = 0.05;

// The widest first-order multiplet of one proton signal, in Hz (a septet of
// 7 Hz spans 42 Hz): a stretch of undetermined lines wider than this holds
// several signals.
constexpr double kOneMultipletHz = 45.0;

struct ProtonContext {
    explicit ProtonContext(const MeasuredSpectrum& s) : spectrum(s), solvent(true, s.solvent, s.frequency) {}

    const MeasuredSpectrum& spectrum;
    SolventWindows solvent;
    NoiseLevels noise;
    std::vector<PeakRun> runs;
    std::vector<SignalGroup> groups;
    double hzPpm = 0.0;  // 20 Hz in ppm
    double unit = 0.0;   // integral of one hydrogen

    bool Solvent(const SignalGroup& g) const { return solvent.Group(g.startShift, g.endShift); }
};

// Whole number of hydrogens for q integrals of one hydrogen; f is the part
// the rounding moved.
int64_t RoundNuclei(double q, double& f)
{
    double r = std::trunc(q);
    f = q - r;
    if (f >= 0.5 || (r == 0.0 && f >= 0.4)) {
        f = 1.0 - f;
        r += 1.0;
    }
    return static_cast<int64_t>(r);
}

// Half the mean integral per hydrogen: a group above it is significant.
double IntegralThreshold(const ProtonContext& c, int nuclei)
{
    double sum = 0.0;
    for (const SignalGroup& g : c.groups)
        if (!g.windowEdge && !c.Solvent(g)) sum += g.integral;
    return sum / (2.0 * nuclei);
}

// Whole number of hydrogens of a group for the integral of one hydrogen, as
// the nuclei are assigned.
int64_t GroupNuclei(double integral, double unit)
{
    double q = integral / unit;
    double r = std::trunc(q);
    double f = q - r;
    if (f >= 0.5) r += 1.0;
    if (r == 0.0 && f >= 0.4) r = 1.0;
    return static_cast<int64_t>(std::min(r, 1e9));
}

// The unit scaled by a whole factor so that the total comes nearest to the
// molecule's count: a unit found on a group of two equivalent protons as one
// is halved, one found as two on a single proton is doubled. Of equally near
// totals the smaller change is kept. (A total of 12 for a molecule of 15,
// whose exchanging OH and NH show no signal, stays 12 rather than doubling
// every signal to 24.)
double ScaledUnit(double unit, int64_t total, int nuclei)
{
    if (total < 1) return unit;
    double factor = 1.0;
    double nearest = std::fabs(static_cast<double>(total - nuclei));
    for (int64_t m = 2; m <= nuclei; ++m) {
        double up = std::fabs(static_cast<double>(total * m - nuclei));
        double down = std::fabs(static_cast<double>(total) / static_cast<double>(m) - nuclei);
        if (up < nearest) {
            nearest = up;
            factor = 1.0 / static_cast<double>(m);
        }
        if (down < nearest) {
            nearest = down;
            factor = static_cast<double>(m);
        }
    }
    return unit * factor;
}

// The hydrogens the signals outside the solvent windows stand for with the
// unit: what the table will hold.
int64_t CompoundHydrogens(const ProtonContext& c, double unit)
{
    int64_t total = 0;
    for (std::size_t g = 1; g < c.groups.size(); ++g) {
        const SignalGroup& group = c.groups[g];
        if (group.windowEdge || c.Solvent(group) || group.integral < 0.4 * unit) continue;
        total += GroupNuclei(group.integral, unit);
    }
    return total;
}

struct UnitCandidate {
    double unit = 0.0;
    double error = kNoFit;
    int64_t total = 0;
};

NmrErrorCode FindIntegralUnit(ProtonContext& c, double b, int nuclei)
{
    // A group at the window's edge is no signal and takes no part.
    int k = 0;
    for (const SignalGroup& g : c.groups)
        if (g.integral > b && !g.windowEdge && !c.Solvent(g)) ++k;
    if (k < 2) return NmrErrorCode::OneSignalOnly;

    std::vector<UnitCandidate> candidates;
    double best = kNoFit;
    for (const SignalGroup& g : c.groups) {
        if (!(g.integral > b) || g.windowEdge || c.Solvent(g)) continue;
        for (int d = 1; d <= 9; ++d) {  // g holds d hydrogens
            UnitCandidate candidate;
            candidate.unit = g.integral / d;
            double error = 0.0;
            int counted = 0;
            for (const SignalGroup& h : c.groups) {
                if (!(h.integral > b) || h.windowEdge) continue;
                double f = 0.0;
                int64_t r = RoundNuclei(h.integral / candidate.unit, f);
                candidate.total += r;
                if (!c.Solvent(h)) {
                    error += f;
                    if (r > 0) ++counted;
                }
            }
            if (counted < k || !(candidate.unit >= b)) continue;
            candidate.error = std::fabs(error);
            best = std::min(best, candidate.error);
            candidates.push_back(candidate);
        }
    }
    if (candidates.empty() || best == kNoFit) return NmrErrorCode::NoIntegral;

    // Integrals measured on a real spectrum are a few per cent off, and a
    // wide line loses more of its wings than a narrow one: a smaller unit
    // can then round the integrals as well as the true one, and stand for
    // more hydrogens than the structure has. Of the units that fit about as
    // well as the best, the one whose table comes nearest to the structure's
    // count is taken (the best fit first among equals).
    const UnitCandidate* chosen = nullptr;
    int64_t chosenDistance = 0;
    for (const UnitCandidate& candidate : candidates) {
        if (candidate.error > best + kEqualFitPerSignal * k) continue;
        int64_t distance = std::llabs(CompoundHydrogens(c, ScaledUnit(candidate.unit, candidate.total, nuclei)) - nuclei);
        if (chosen == nullptr || distance < chosenDistance ||
            (distance == chosenDistance && candidate.error < chosen->error)) {
            chosen = &candidate;
            chosenDistance = distance;
        }
    }
    if (chosen->total < 1 || chosen->total > 4 * static_cast<int64_t>(nuclei)) return NmrErrorCode::NoIntegral;
    c.unit = ScaledUnit(chosen->unit, chosen->total, nuclei);
    return NmrErrorCode::Success;
}

void AssignNuclei(ProtonContext& c)
{
    for (SignalGroup& g : c.groups) {
        if (g.windowEdge) continue;
        g.nNuclei = static_cast<int32_t>(GroupNuclei(g.integral, c.unit));
    }
}

int16_t NodeShift(double ppm) { return static_cast<int16_t>(std::trunc(ppm * kProtonShiftScale + 0.5)); }

bool SolventLine(const ProtonContext& c, const SpectrumLine& line)
{
    return c.solvent.Point(std::trunc(1000.0 * line.position));
}

// The line of a stretch at which its running area passes a fraction of the
// stretch's area.
std::size_t LineAtArea(const std::vector<const SpectrumLine*>& stretch, double area)
{
    double passed = 0.0;
    std::size_t j = 0;
    while (j + 1 < stretch.size() && passed + stretch[j]->area < area) passed += stretch[j++]->area;
    return j;
}

// The nuclei of a stretch of undetermined lines. One multiplet's nuclei sit
// at its area-weighted centre. A stretch wider than one multiplet can be
// (between the lines where its running area passes 5 % and 95 %, so that
// the noise in the tails does not widen it) holds several signals: its area
// is cut into one equal share per nucleus, in order, and each nucleus sits
// at the area-weighted centre of its share.
void EmitStretchNodes(ShiftLists& lists, const ProtonContext& c, const std::vector<const SpectrumLine*>& stretch,
                      int64_t n)
{
    if (n < 1) return;
    double area = 0.0;
    double weighted = 0.0;
    for (const SpectrumLine* line : stretch) {
        area += line->area;
        weighted += line->area * line->position;
    }
    double widthHz = (stretch[LineAtArea(stretch, 0.05 * area)]->position -
                      stretch[LineAtArea(stretch, 0.95 * area)]->position) *
                     c.spectrum.frequency;
    if (widthHz <= kOneMultipletHz) {
        for (int64_t i = 0; i < n; ++i) lists.Insert(kUndeterminedClass, NodeShift(weighted / area));
        return;
    }
    double share = area / static_cast<double>(n);
    for (int64_t i = 0; i < n; ++i) {
        double from = static_cast<double>(i) * share;
        double to = from + share;
        double part = 0.0;
        double partWeighted = 0.0;
        double start = 0.0;  // running area before the line
        for (const SpectrumLine* line : stretch) {
            double overlap = std::min(to, start + line->area) - std::max(from, start);
            if (overlap > 0.0) {
                part += overlap;
                partWeighted += overlap * line->position;
            }
            start += line->area;
        }
        lists.Insert(kUndeterminedClass, NodeShift(part > 0.0 ? partWeighted / part : weighted / area));
    }
}

// One node per hydrogen of the group's lines: type-0 stretches go to class 5
// at their area-weighted centre, singlets, doublets and triplets to their
// classes.
void EmitGroupNodes(ShiftLists& lists, const ProtonContext& c, const SignalGroup& group,
                    const std::vector<SpectrumLine>& lines)
{
    // The group's hydrogens are shared out by its lines' areas: the lines
    // hold the points of the group's runs, the integral also the wings and
    // the points between them.
    double lineArea = 0.0;
    for (const SpectrumLine& line : lines)
        if (!SolventLine(c, line)) lineArea += line.area;
    if (!(lineArea > 0.0)) return;
    double p = lineArea / group.nNuclei;  // line area per hydrogen
    std::size_t k = 0;
    while (k < lines.size()) {
        if (lines[k].type == LineType::None) {
            std::vector<const SpectrumLine*> stretch;
            double area = 0.0;
            for (; k < lines.size() && lines[k].type == LineType::None; ++k) {
                if (SolventLine(c, lines[k])) continue;
                stretch.push_back(&lines[k]);
                area += lines[k].area;
            }
            EmitStretchNodes(lists, c, stretch, static_cast<int64_t>(area / p + 0.5));
            continue;
        }
        const SpectrumLine& first = lines[k];
        double area = 0.0;
        double position = first.position;
        int shiftClass = 0;
        std::size_t next = k + 1;
        switch (first.type) {
        case LineType::Singlet: area = first.area; break;
        case LineType::Doublet:
            area = first.area + lines[first.last].area;
            position = (first.position + lines[first.last].position) / 2.0;
            shiftClass = 1;
            next = first.last + 1;
            break;
        default:  // triplet
            area = first.area + lines[first.centre].area + lines[first.last].area;
            position = lines[first.centre].position;
            shiftClass = 2;
            next = first.last + 1;
            break;
        }
        if (!SolventLine(c, first)) {
            for (; area > 0.5 * p; area -= p) lists.Insert(shiftClass, NodeShift(position));
        }
        k = next;
    }
}

void AnalyzeMultiplets(ShiftLists& lists, const ProtonContext& c)
{
    for (std::size_t g = 1; g < c.groups.size(); ++g) {  // group 0 gives no signal
        const SignalGroup& group = c.groups[g];
        if (group.windowEdge || group.integral < 0.4 * c.unit || group.nNuclei < 1) continue;
        std::vector<SpectrumLine> lines = PickLines(c.spectrum, c.noise, c.runs, group);
        if (lines.empty()) continue;
        ClassifyLines(lines, c.unit, c.hzPpm, c.spectrum.frequency);
        EmitGroupNodes(lists, c, group, lines);
    }
}

}  // namespace

NmrErrorCode AnalyzeProtonSpectrum(ShiftLists& lists, const MeasuredSpectrum& spectrum, int nuclei)
{
    // Without hydrogens in the structure no integral can be explained.
    if (nuclei < 1 || spectrum.nPoints < 1 || spectrum.frequency < 1) return NmrErrorCode::NoIntegral;
    try {
        AnalysisMode mode{true, 0};
        ProtonContext c(spectrum);
        c.hzPpm = 20.0 / spectrum.frequency;
        c.noise = EstimateNoise(spectrum, mode);
        c.runs = FindPeakRegions(spectrum, mode, c.noise);
        c.groups = FindSignalGroups(spectrum, mode, c.noise, c.runs, 1000.0 * c.hzPpm);
        double b = IntegralThreshold(c, nuclei);
        if (NmrErrorCode code = FindIntegralUnit(c, b, nuclei); code != NmrErrorCode::Success) return code;
        AssignNuclei(c);
        AnalyzeMultiplets(lists, c);
        return NmrErrorCode::Success;
    } catch (const std::bad_alloc&) {
        return NmrErrorCode::OutOfMemory;
    }
}

}  // namespace nmr::analysis
