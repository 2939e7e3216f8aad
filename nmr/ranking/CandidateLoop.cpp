// The candidate loop: each SD entry is read into the exchange record,
// predicted, compared with the measured signals and written as one result
// line, then released; progress after every 200th candidate and an abort
// poll after every 100th.
#include "nmr/ranking/CandidateLoop.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <new>

#include "nmr/engine/ExchangeRecord.h"
#include "nmr/engine/MessageBuffer.h"
#include "nmr/engine/NmrCodes.h"
#include "nmr/engine/OutputFile.h"
#include "nmr/engine/PredictMolecule.h"
#include "nmr/engine/Tables.h"
#include "nmr/ranking/Multiplicities.h"
#include "nmr/ranking/ResultFile.h"
#include "nmr/ranking/ShiftComparison.h"

namespace nmr {

namespace {

constexpr long kProgressEvery = 200;
constexpr long kAbortPollEvery = 100;

std::unique_ptr<ExchangeRecord> NewExchangeRecord(int16_t nucleus)
{
    auto exchange = std::make_unique<ExchangeRecord>();
    exchange->nucleus = nucleus;
    exchange->maxCycles = 500;
    // The parsed notation of every increment row stays with the tables for
    // the whole run instead of being parsed again for each candidate; the
    // tables themselves are read once per call.
    exchange->keepData = 1;
    exchange->stereo = 0;
    exchange->tableFolder.clear();
    return exchange;
}

// What a call holds for all of its candidates.
struct Run {
    std::string sdPath;
    std::string resultPath;
    int16_t method = 0;
    int16_t nucleus = 0;
    ClassLists measured;        // by multiplicity class (pooled for NmrMethod::CarbonPlain)
    ClassLists measuredPooled;  // every measured nucleus in the last class
    std::ostream* resultFile = nullptr;
};

// Prediction codes that are failures of the run itself (its tables or its
// memory) rather than of one candidate.
bool EndsTheRun(NmrErrorCode code)
{
    switch (code) {
    case NmrErrorCode::MoleculeAllocation:
    case NmrErrorCode::OutOfMemory:
    case NmrErrorCode::SubBinaryMissing:
    case NmrErrorCode::ByteAlignment:
    case NmrErrorCode::SubTextUnreadable:
    case NmrErrorCode::SubTextParse:
    case NmrErrorCode::IncBinaryMissing:
    case NmrErrorCode::IncTextUnreadable:
    case NmrErrorCode::IncTextParse:
    case NmrErrorCode::IncTextMemory:
    case NmrErrorCode::SimilarityUnreadable:
    case NmrErrorCode::AlphaColumns:
    case NmrErrorCode::IncBinaryShort:
    case NmrErrorCode::StericMissing:
    case NmrErrorCode::AlphaMissing:
    case NmrErrorCode::GammaMissing:
    case NmrErrorCode::SubBinaryShort:
    case NmrErrorCode::UnhandledMethod: return true;
    default: return false;
    }
}

// Reader codes of one damaged SD entry (a cut block, a counts line that
// cannot be read, a V3000 or empty entry, a label too long): the run goes on
// with the next entry.
bool IsDamagedCandidate(NmrErrorCode code)
{
    return code == NmrErrorCode::NoMolecule || code == NmrErrorCode::DamagedEntry ||
           code == NmrErrorCode::LabelTooLong;
}

// Compares a predicted candidate and writes its line. When a multiplicity
// class could not be matched, the deviations come from the pooled lists.
void CompareCandidate(const Run& run, const EngineMolecule& molecule, ComparisonResult& result)
{
    ClassLists predicted;
    BuildPredictedLists(molecule, predicted, result.predictionCode, run.method);
    result.moleculeAtoms = CountShiftNodes(predicted);
    CompareShiftLists(run.measured, predicted, result, run.nucleus);
    if (result.matchCode != 0) {
        const int16_t matchCode = result.matchCode;
        FreeShiftLists(predicted);
        BuildPredictedListsPooled(molecule, predicted, run.method);
        CompareShiftLists(run.measuredPooled, predicted, result, run.nucleus);
        result.matchCode = matchCode;
    }
    WriteResultLine(*run.resultFile, result);
}

// One candidate: read, predict, compare, write its line. Returns the code
// that ends the run, Success to go on.
NmrErrorCode HandleCandidate(const Run& run, std::istream& sdFile, ExchangeRecord& exchange)
{
    ComparisonResult result;
    InitComparisonResult(result, CountShiftNodes(run.measured));
    NmrErrorCode code = ReadMolfile(sdFile, exchange);
    if (IsDamagedCandidate(code)) {
        // A candidate the reader refuses costs only its own line, with the
        // reader's message; the reader has passed over the whole entry.
        ReportErrorCode(code, run.method, run.sdPath, run.resultPath);
        WritePredictionFailure(*run.resultFile, MessageBufferText());
        ReleaseExchangeArrays(exchange);
        return NmrErrorCode::Success;
    }
    if (code != NmrErrorCode::Success) return code;
    std::unique_ptr<EngineMolecule> molecule;
    try {
        const NmrErrorCode predicted = PredictMolecule(molecule, exchange);
        if (predicted == NmrErrorCode::PredictionStopped) {
            // The host asked to stop while this candidate was predicted: the
            // run ends here, without a line for it.
            code = predicted;
        } else if (predicted == NmrErrorCode::MessageWritten) {
            WritePredictionFailure(*run.resultFile, MessageBufferText());
        } else if (CodeValue(predicted) < 0 && EndsTheRun(predicted)) {
            code = predicted;
        } else if (CodeValue(predicted) < 0) {
            // A molecule the engine cannot handle costs only its own line.
            ReportErrorCode(predicted, run.method, run.sdPath, run.resultPath);
            WritePredictionFailure(*run.resultFile, MessageBufferText());
        } else {
            // Success, or a note such as "symmetry not determined": the
            // shifts are there and are compared.
            if (run.nucleus == Nucleus::Proton) PredictMultiplicities(*molecule);
            CompareCandidate(run, *molecule, result);
        }
    } catch (const std::bad_alloc&) {
        code = NmrErrorCode::OutOfMemory;
    }
    ReleaseExchangeArrays(exchange);
    ReleasePrediction(molecule);
    return code;
}

NmrErrorCode RunLoop(const Run& run, std::istream& sdFile, ExchangeRecord& exchange)
{
    for (long k = 1;; ++k) {
        const NmrErrorCode code = HandleCandidate(run, sdFile, exchange);
        if (code == NmrErrorCode::PredictionStopped) return NmrErrorCode::Success;
        if (code != NmrErrorCode::Success) return code;
        if (k % kProgressEvery == 0) ReportProgress(k);
        if (k % kAbortPollEvery == 0 && PollAbort()) return NmrErrorCode::Success;
    }
}

}  // namespace

NmrErrorCode CompareStructureFile(const std::string& sdPath, const std::string& resultPath, int16_t method,
                                  const SpectrumInput& input)
{
    Run run;
    run.sdPath = sdPath;
    run.resultPath = resultPath;
    run.method = method;
    run.nucleus = NucleusOfMethod(method);
    // A result file that is the SD file under another name would be emptied
    // before a candidate is read.
    NmrErrorCode code = CheckOutputIsNoInput(resultPath, {sdPath});
    if (code != NmrErrorCode::Success) return code;
    // Nor may it be one of the shift tables, which are read from the
    // current folder.
    code = CheckOutputIsNoTable(resultPath, std::string());
    if (code != NmrErrorCode::Success) return code;
    try {
        BuildMeasuredLists(input, run.measured, method);
        BuildMeasuredListsPooled(input, run.measuredPooled, method);
        // The result file is emptied even when the SD file cannot be opened.
        std::ofstream resultFile(resultPath, std::ios::out | std::ios::trunc | std::ios::binary);
        std::error_code error;
        std::ifstream sdFile;
        if (!std::filesystem::is_directory(sdPath, error)) sdFile.open(sdPath, std::ios::in | std::ios::binary);
        if (!resultFile) {
            code = NmrErrorCode::ResultFileOpen;
        } else if (!sdFile.is_open()) {
            code = NmrErrorCode::InputFileOpen;
        } else {
            run.resultFile = &resultFile;
            std::unique_ptr<ExchangeRecord> exchange = NewExchangeRecord(run.nucleus);
            code = RunLoop(run, sdFile, *exchange);
            // Lines that could not be written are no success.
            resultFile.flush();
            if (!resultFile && (code == NmrErrorCode::Success || code == NmrErrorCode::EndOfInput))
                code = NmrErrorCode::ResultFileOpen;
        }
    } catch (const std::bad_alloc&) {
        code = NmrErrorCode::OutOfMemory;
    }
    FreeTables();
    return code;
}

}  // namespace nmr
