// The JNI entry of libPindaroske: JNIPindaroske of the host class
// Veltrane.Ranking.RankingInput.
#include <jni.h>

#include <string>

#include "nmr/analysis/AnalysisDriver.h"
#include "nmr/engine/JniText.h"

extern "C" JNIEXPORT jstring JNICALL Java_Veltrane_Ranking_RankingInput_JNIPindaroske(
    JNIEnv* env, jobject, jstring molFile, jstring spectrumFile, jstring tableFile, jint method)
{
    std::string molPath;
    std::string spectrumPath;
    std::string tablePath;
    // A path is refused rather than cut, so no other file is read or written.
    if (!nmr::HostPath(env, molFile, molPath) || !nmr::HostPath(env, spectrumFile, spectrumPath) ||
        !nmr::HostPath(env, tableFile, tablePath))
        return nmr::NewAnswer(env, "Error: File name is longer than 255 characters!");

    // A method beyond the known ones is refused before it is narrowed.
    const int known = nmr::analysis::IsKnownMethod(method) ? static_cast<int16_t>(method) : -1;
    std::string answer = nmr::analysis::PresetAnswer(known);
    nmr::analysis::RunSpectrumAnalysis(molPath, spectrumPath, tablePath, known, answer);
    return nmr::NewAnswer(env, answer);
}
