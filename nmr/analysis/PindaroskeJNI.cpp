// The JNI entry of libPindaroske: JNIPindaroske of the host class
// Veltrane.Ranking.RankingInput.
#include <jni.h>

#include <algorithm>
#include <string>

#include "nmr/analysis/SpectrumAnalysis.h"
#include "nmr/engine/TextUtil.h"

namespace {

// Longest path the host may pass, and the answer's length.
constexpr std::size_t kPathLength = 255;
constexpr std::size_t kAnswerLength = 511;

// The path with this platform's separators ('\' becomes '/'; a null string
// is an empty path); false when it is longer than the call's path buffer.
bool HostPath(JNIEnv* env, jstring path, std::string& copy)
{
    copy.clear();
    if (path != nullptr) {
        const char* text = env->GetStringUTFChars(path, nullptr);
        if (text == nullptr) {
            env->ExceptionClear();
            return false;
        }
        copy = text;
        env->ReleaseStringUTFChars(path, text);
    }
    std::replace(copy.begin(), copy.end(), '\\', '/');
    return copy.size() <= kPathLength;
}

jstring NewAnswer(JNIEnv* env, std::string text)
{
    if (text.size() > kAnswerLength) text.resize(kAnswerLength);
    return env->NewStringUTF(nmr::ToModifiedUtf8(text).c_str());
}

}  // namespace

extern "C" JNIEXPORT jstring JNICALL Java_Veltrane_Ranking_RankingInput_JNIPindaroske(
    JNIEnv* env, jobject, jstring molFile, jstring spectrumFile, jstring tableFile, jint method)
{
    std::string molPath;
    std::string spectrumPath;
    std::string tablePath;
    // A path is refused rather than cut, so no other file is read or written.
    if (!HostPath(env, molFile, molPath) || !HostPath(env, spectrumFile, spectrumPath) ||
        !HostPath(env, tableFile, tablePath))
        return NewAnswer(env, "Error: File name is longer than 255 characters!");

    // A method beyond the known ones is refused before it is narrowed.
    const int known = nmr::analysis::IsKnownMethod(method) ? static_cast<int16_t>(method) : -1;
    std::string answer = nmr::analysis::PresetAnswer(known);
    nmr::analysis::RunSpectrumAnalysis(molPath, spectrumPath, tablePath, known, answer);
    return NewAnswer(env, answer);
}
