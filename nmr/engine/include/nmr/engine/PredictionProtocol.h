// The last step of a prediction in the ranking library: the results, the
// protocol texts and the status written back into the exchange record.
#pragma once

#include <string>

#include "nmr/engine/EngineMolecule.h"
#include "nmr/engine/ExchangeRecord.h"
#include "nmr/engine/NmrErrorCode.h"

namespace nmr {

// Longest protocol text of one atom.
inline constexpr std::size_t kProtocolLength = 1999;
// Longest message of the record.
inline constexpr std::size_t kErrMssgLength = 255;

// Runs whatever the code of the earlier steps; returns the final status,
// which is also left in exchange.status. A note (positive code) writes the
// results as success does; a failure writes only the status and message.
NmrErrorCode WritePredictionProtocol(EngineMolecule* molecule, ExchangeRecord& exchange, NmrErrorCode code);

// Quality code of a prediction record: 0 fully estimated, 1 correction
// values missing, 2 increments missing, 3 both or a hydrogen on a
// heteroatom, 4 not estimated.
int16_t RecordQuality(const EngineMolecule& molecule, const ShiftRecord& record);

// The readable protocol of a record: the base value with its fragment, one
// line per increment, the sum of the corrections, the missing increments.
std::string BuildProtocol(const EngineMolecule& molecule, const ShiftRecord& record);

// A shift in the engine's units as the protocol prints it: "%3.2f" ppm for
// 1H, "%4.1f" ppm for 13C.
std::string FormatShift(int value, int16_t nucleus);

// The engine's own text of a prediction code ("Prediction finished" is
// written for success by the caller). MessageWritten leaves errMssg alone.
void PredictionMessage(NmrErrorCode code, std::string& errMssg, int16_t nucleus);

// The label of an atom rewritten to show its hydrogens and charge ("NH2",
// "O-", "CH4"); labels that already name hydrogens or a charge are rewritten
// from their element part.
std::string LabelWithHydrogens(const std::string& label, int16_t nH, int16_t charge);

}  // namespace nmr
