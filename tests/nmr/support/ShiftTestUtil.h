// Helpers of the shift-prediction tests: a molecule run through the
// engine's steps up to the substructure match (no symmetry or later steps,
// so the shifts are the models' own), and readable views of its prediction
// records and their contributions.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "NmrTestUtil.h"
#include "nmr/engine/EngineMolecule.h"
#include "nmr/engine/PredictMolecule.h"
#include "nmr/engine/PredictionState.h"
#include "nmr/engine/Rings.h"
#include "nmr/engine/SubstructureMatch.h"
#include "nmr/engine/Tables.h"

namespace nmrtest {

// The molecule of a molfile through the driver's steps 1 to 11 with the
// tables of the current folder; the code is that of the first failing step.
struct MatchedMolecule {
    MatchedMolecule(const std::string& molfileText, int16_t nucleus, int16_t keepData = 0)
    {
        nmr::ReleasePrediction(molecule);
        exchange.nucleus = nucleus;
        code = ReadText(molfileText, exchange);
        if (code != nmr::NmrErrorCode::Success) return;
        auto settings = std::make_unique<nmr::EngineSettings>();
        settings->nucleus = nucleus;
        settings->keepData = keepData;
        nmr::Prediction().settings = std::move(settings);
        nmr::BondAtomsToPositions(exchange);
        molecule = std::make_unique<nmr::EngineMolecule>();
        molecule->atoms.assign(exchange.a.size(), nmr::EngineAtom{});
        code = nmr::SetAtomTypes(*molecule, exchange);
        if (code == nmr::NmrErrorCode::Success) code = nmr::SetNeighboursAndHydrogens(*molecule, exchange);
        if (code == nmr::NmrErrorCode::Success) code = nmr::NormaliseNitroGroups(*molecule, exchange);
        if (code == nmr::NmrErrorCode::Success) code = nmr::LoadTables("", nucleus);
        if (code == nmr::NmrErrorCode::Success) code = nmr::PerceiveRings(*molecule);
        if (code == nmr::NmrErrorCode::Success) code = nmr::PredictShifts(*molecule);
    }
    ~MatchedMolecule() { nmr::ReleasePrediction(molecule); }
    MatchedMolecule(const MatchedMolecule&) = delete;
    MatchedMolecule& operator=(const MatchedMolecule&) = delete;

    const nmr::EngineAtom& Atom(int index) const { return molecule->atoms[static_cast<std::size_t>(index)]; }

    // The prediction records of an engine atom, in list order.
    std::vector<const nmr::ShiftRecord*> Sites(int atom) const
    {
        std::vector<const nmr::ShiftRecord*> sites;
        for (const nmr::ShiftRecord* record = nmr::Prediction().shiftRecords.Head(); record != nullptr;
             record = record->Next())
            if (record->atom == atom) sites.push_back(record);
        return sites;
    }

    // The first record of an atom; fails the test when it has none.
    const nmr::ShiftRecord& Site(int atom) const
    {
        const std::vector<const nmr::ShiftRecord*> sites = Sites(atom);
        if (sites.empty()) throw std::runtime_error("atom " + std::to_string(atom) + " has no prediction record");
        return *sites.front();
    }

    int16_t Shift(int atom) const { return Site(atom).shift; }

    nmr::ExchangeRecord exchange;
    std::unique_ptr<nmr::EngineMolecule> molecule;
    nmr::NmrErrorCode code = nmr::NmrErrorCode::Success;
};

// Ring atom k (0 to 5) of a six-ring drawn as a chair seen from the side:
// atoms at 60 degree steps around the ring axis, alternately above (even k)
// and below the mean plane, projected with a small tilt.
inline std::pair<double, double> ChairPoint(int k)
{
    const double angle = k * M_PI / 3.0;
    const double height = (k % 2 == 0) ? 0.25 : -0.25;
    return {std::cos(angle), height + 0.3 * std::sin(angle)};
}

// The contributions after the base of a record, each as "<value> <text>".
inline std::vector<std::string> Contributions(const nmr::ShiftRecord& record)
{
    std::vector<std::string> lines;
    for (std::size_t k = 1; k < record.contributions.size(); ++k) {
        const nmr::Contribution& slot = record.contributions[k];
        if (slot.ref < 0) break;
        lines.push_back(std::to_string(slot.value) + " " +
                        nmr::Prediction().contributionList[static_cast<std::size_t>(slot.ref)].text);
    }
    return lines;
}

// The names of the matches of gSubList, in order.
inline std::vector<std::string> MatchNames()
{
    std::vector<std::string> names;
    for (std::size_t k = 1; k < nmr::Prediction().subList.size(); ++k)
        if (!nmr::Prediction().subList[k].name.empty()) names.push_back(nmr::Prediction().subList[k].name);
    return names;
}

}  // namespace nmrtest
