// The analysis library's driver: one call from the molfile and the spectrum
// to the signal table file, and the message of a failure.
#include "nmr/analysis/AnalysisDriver.h"

#include "nmr/analysis/CarbonAnalysis.h"
#include "nmr/analysis/ProtonAnalysis.h"
#include "nmr/analysis/ShiftLists.h"
#include "nmr/engine/MessageBuffer.h"
#include "nmr/engine/NmrCodes.h"
#include "nmr/engine/OutputFile.h"
#include "nmr/engine/Tables.h"

namespace nmr::analysis {

std::string PresetAnswer(int method)
{
    return method == NmrMethod::Proton ? "Analysis of H-NMR spectrum terminated"
                                       : "Analysis of C-NMR spectrum terminated";
}

NmrErrorCode InterpretSpectrum(const std::string& molPath, const std::string& spectrumPath, int method,
                               SignalTable& table, JcampFailure& failure)
{
    if (!IsKnownMethod(method)) return NmrErrorCode::UnhandledMethod;
    // Methods 2 and 3 are analysed as 1; the carbon analysis gets the host's method.
    const int folded = method == NmrMethod::Proton ? NmrMethod::Proton : NmrMethod::CarbonByHydrogens;
    int nuclei = 0;
    NmrErrorCode code = LoadProposedStructure(molPath, folded, nuclei);
    if (code != NmrErrorCode::Success) return code;
    MeasuredSpectrum spectrum;
    code = ReadJcampSpectrum(spectrumPath, folded, spectrum, failure);
    if (code != NmrErrorCode::Success) return code;
    ShiftLists lists;
    code = folded == NmrMethod::Proton ? AnalyzeProtonSpectrum(lists, spectrum, nuclei)
                       : AnalyzeCarbonSpectrum(lists, spectrum, nuclei, method);
    if (code != NmrErrorCode::Success) return code;
    return FillSignalTable(lists, folded, table);
}

NmrErrorCode RunSpectrumAnalysis(const std::string& molPath, const std::string& spectrumPath,
                                 const std::string& tablePath, int method, std::string& answer)
{
    ClearMessageBuffer();
    FreeTables();  // each call reads its tables afresh
    SignalTable table;
    JcampFailure failure;
    // A table file that is the spectrum or the molfile under another name
    // would be overwritten by the table.
    NmrErrorCode code = CheckOutputIsNoInput(tablePath, {spectrumPath, molPath});
    // Nor one of the shift tables, read from the current folder.
    if (code == NmrErrorCode::Success) code = CheckOutputIsNoTable(tablePath, std::string());
    if (code == NmrErrorCode::Success) code = InterpretSpectrum(molPath, spectrumPath, method, table, failure);
    if (code == NmrErrorCode::Success) code = WriteSignalTable(tablePath, table);
    FreeTables();
    if (code == NmrErrorCode::Success) return code;

    if (code == NmrErrorCode::SpectrumRead) {
        // The host gets the reader's reason and line with the code's text.
        SetErrorText(ResultCodeText(code, method, molPath, spectrumPath, tablePath) + ": " + failure.Describe());
    } else if (code != NmrErrorCode::MessageWritten) {
        ReportErrorCode(code, method, molPath, spectrumPath, tablePath);
    }
    answer = MessageBufferText();
    return code;
}

}  // namespace nmr::analysis
