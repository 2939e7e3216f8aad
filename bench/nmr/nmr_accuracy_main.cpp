// Accuracy of the shipped shift tables on the literature panel: per
// molecule and overall the mean and median absolute error of the 13C and 1H
// predictions, the atoms left unpredicted and the worst atoms, against the
// goals (13C median <= 2.5 ppm, 1H median <= 0.25 ppm, nothing unpredicted).
#include <cstdio>
#include <exception>

#include "Panel.h"

namespace {

bool Report(const std::vector<nmrpanel::PanelMolecule>& panel, int16_t nucleus, double goal)
{
    const char* name = nucleus == 1 ? "1H" : "13C";
    const char* format = nucleus == 1 ? "%7.2f" : "%7.1f";
    const std::vector<nmrpanel::MoleculeResult> results = nmrpanel::PredictPanel(panel, nucleus, NMR_TABLES_DIR);
    std::printf("\n%s shifts, ppm: molecule, atoms, mean and median absolute error, unpredicted, code\n", name);
    for (const nmrpanel::MoleculeResult& result : results) {
        const nmrpanel::Statistics s = nmrpanel::Summarise(result.shifts);
        std::printf("  %-28s %3d  %6.2f  %6.2f  %2d  %4d\n", result.name.c_str(), s.compared, s.mean, s.median,
                    s.unpredicted, result.code);
    }
    std::printf("%s worst atoms (molecule, atom, literature, predicted, error):\n", name);
    for (const nmrpanel::ComparedShift& shift : nmrpanel::WorstShifts(results, 12)) {
        std::printf("  %-28s %3d ", shift.molecule.c_str(), shift.atom);
        std::printf(format, shift.literature);
        if (shift.predicted) {
            std::printf(format, shift.prediction);
            std::printf(format, shift.Error());
            std::printf("\n");
        } else {
            std::printf("   not predicted\n");
        }
    }
    const nmrpanel::Statistics all = nmrpanel::Summarise(nmrpanel::AllShifts(results));
    const bool met = all.median <= goal && all.unpredicted == 0;
    std::printf("%s overall: %d shifts in %zu molecules, mean %.2f ppm, median %.2f ppm (goal %.2f), "
                "%d unpredicted: %s\n",
                name, all.compared, results.size(), all.mean, all.median, goal, all.unpredicted,
                met ? "goals met" : "GOALS MISSED");
    return met;
}

}  // namespace

int main()
{
    try {
        const std::vector<nmrpanel::PanelMolecule> panel = nmrpanel::ReadPanel(NMR_PANEL_SDF);
        std::printf("NMR shift prediction accuracy: %zu panel molecules, tables in %s\n", panel.size(), NMR_TABLES_DIR);
        const bool carbon = Report(panel, 7, nmrpanel::kCarbonMedianGoal);
        const bool proton = Report(panel, 1, nmrpanel::kProtonMedianGoal);
        return carbon && proton ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "nmr_accuracy_bench: %s\n", error.what());
        return 1;
    }
}
