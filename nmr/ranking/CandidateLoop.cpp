// The candidate loop: read each SD entry into the exchange record, predict
// it, release it; progress after every 200th candidate and an abort poll
// after every 100th. The comparison with the measured signals and the
// result lines hook in after the prediction.
#include "nmr/ranking/CandidateLoop.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <new>

#include "nmr/engine/ExchangeRecord.h"
#include "nmr/engine/PredictMolecule.h"
#include "nmr/engine/Tables.h"

namespace nmr {

namespace {

constexpr long kProgressEvery = 200;
constexpr long kAbortPollEvery = 100;

std::unique_ptr<ExchangeRecord> NewExchangeRecord(int16_t nucleus)
{
    auto exchange = std::make_unique<ExchangeRecord>();
    exchange->nucleus = nucleus;
    exchange->maxCycles = 500;
    exchange->keepData = 0;
    exchange->stereo = 0;
    exchange->tableFolder.clear();
    return exchange;
}

NmrErrorCode RunLoop(std::istream& sdFile, ExchangeRecord& exchange)
{
    NmrErrorCode code = NmrErrorCode::Success;
    for (long k = 1;; ++k) {
        code = ReadMolfile(sdFile, exchange);
        if (code != NmrErrorCode::Success) break;
        std::unique_ptr<EngineMolecule> molecule;
        const NmrErrorCode predicted = PredictMolecule(molecule, exchange);
        // A prediction that failed with its own message costs only its candidate.
        if (predicted != NmrErrorCode::Success && predicted != NmrErrorCode::MessageWritten) code = predicted;
        ReleaseExchangeArrays(exchange);
        ReleasePrediction(molecule);
        if (code != NmrErrorCode::Success) break;
        if (k % kProgressEvery == 0) ReportProgress(k);
        if (k % kAbortPollEvery == 0 && PollAbort()) break;
    }
    return code;
}

}  // namespace

NmrErrorCode CompareStructureFile(const std::string& sdPath, const std::string& resultPath, int16_t method,
                                  const SpectrumInput&)
{
    const int16_t nucleus = method == 0 ? 1 : 7;
    std::ofstream resultFile(resultPath, std::ios::out | std::ios::trunc);
    if (!resultFile) return NmrErrorCode::ResultFileOpen;
    std::error_code error;
    if (std::filesystem::is_directory(sdPath, error)) return NmrErrorCode::InputFileOpen;
    std::ifstream sdFile(sdPath, std::ios::in | std::ios::binary);
    if (!sdFile) return NmrErrorCode::InputFileOpen;
    NmrErrorCode code = NmrErrorCode::Success;
    try {
        std::unique_ptr<ExchangeRecord> exchange = NewExchangeRecord(nucleus);
        code = RunLoop(sdFile, *exchange);
    } catch (const std::bad_alloc&) {
        code = NmrErrorCode::OutOfMemory;
    }
    FreeTables();
    return code;
}

}  // namespace nmr
