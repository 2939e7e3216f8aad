// The JNI entries of libLothmarine: JNILothmarine and JNIAbortKernel of the
// host class Veltrane.Ranking.RankingThread.
#include <jni.h>

#include <algorithm>
#include <new>
#include <string>

#include "nmr/engine/JniText.h"
#include "nmr/engine/TextUtil.h"
#include "nmr/ranking/RankingCall.h"

namespace {

constexpr jint kMaxSignals = 32767;

const char* const kCallbackSignature = "(Ljava/lang/String;)V";

// The host object of the running call, reached through the environment of
// that call.
class JniRankingHost : public nmr::RankingHost {
public:
    JniRankingHost(JNIEnv* env, jobject host, jmethodID show, jmethodID spin)
        : env_(env), host_(host), show_(show), spin_(spin)
    {
    }

    void CallbackShow(const std::string& text) override
    {
        jstring message = env_->NewStringUTF(nmr::ToModifiedUtf8(text).c_str());
        if (message == nullptr) {
            env_->ExceptionClear();
            return;
        }
        env_->CallVoidMethod(host_, show_, message);
        if (env_->ExceptionCheck()) env_->ExceptionClear();
        env_->DeleteLocalRef(message);
    }

    void CallbackSpin() override
    {
        env_->CallVoidMethod(host_, spin_, static_cast<jstring>(nullptr));
        if (env_->ExceptionCheck()) env_->ExceptionClear();
    }

private:
    JNIEnv* env_;
    jobject host_;
    jmethodID show_;
    jmethodID spin_;
};

jmethodID LookUpCallback(JNIEnv* env, jclass hostClass, const char* name)
{
    jmethodID method = env->GetMethodID(hostClass, name, kCallbackSignature);
    if (method == nullptr) env->ExceptionClear();
    return method;
}

bool ArrayHolds(JNIEnv* env, jarray array, jint count) { return env->GetArrayLength(array) >= count; }

}  // namespace

extern "C" JNIEXPORT jstring JNICALL Java_Veltrane_Ranking_RankingThread_JNILothmarine(
    JNIEnv* env, jobject self, jstring sdFile, jstring resultFile, jint method, jint count, jfloatArray shifts,
    jshortArray nNuclei, jshortArray pattern)
{
    jclass hostClass = env->GetObjectClass(self);
    const jmethodID show = LookUpCallback(env, hostClass, "CallbackShow");
    if (show == nullptr) return nmr::NewAnswer(env, "Error: Can't get java CallbackShow method ID!");
    const jmethodID spin = LookUpCallback(env, hostClass, "CallbackSpin");
    if (spin == nullptr) return nmr::NewAnswer(env, "Error: Can't get java CallbackSpin method ID!");
    env->DeleteLocalRef(hostClass);

    std::string sdPath;
    std::string resultPath;
    if (!nmr::HostPath(env, sdFile, sdPath) || !nmr::HostPath(env, resultFile, resultPath))
        return nmr::NewAnswer(env, "Error: File name is longer than 255 characters!");
    if (shifts == nullptr || nNuclei == nullptr || pattern == nullptr)
        return nmr::NewAnswer(env, "Error: Input arrays are incomplete!");
    if (count < 0 || count > kMaxSignals || !ArrayHolds(env, shifts, count) || !ArrayHolds(env, nNuclei, count) ||
        !ArrayHolds(env, pattern, count))
        return nmr::NewAnswer(env, "Error: Input arrays are incomplete!");

    nmr::SpectrumInput input;
    try {
        input.count = static_cast<int16_t>(count);
        input.shifts.resize(static_cast<std::size_t>(count));
        input.nNuclei.resize(static_cast<std::size_t>(count));
        input.pattern.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return nmr::NewAnswer(env, "Error: Not enough memory to allocate input array!");
    }
    env->GetFloatArrayRegion(shifts, 0, count, input.shifts.data());
    env->GetShortArrayRegion(nNuclei, 0, count, input.nNuclei.data());
    env->GetShortArrayRegion(pattern, 0, count, input.pattern.data());
    // The measured nuclei are counted in 16 bits, one list node each.
    long nuclei = 0;
    for (int16_t n : input.nNuclei) nuclei += std::max<int16_t>(n, 0);
    if (nuclei > kMaxSignals) return nmr::NewAnswer(env, "Error: Too many measured nuclei!");

    const auto shortMethod = static_cast<int16_t>(method);
    std::string answer = nmr::PresetAnswer(shortMethod);
    JniRankingHost host(env, self, show, spin);
    nmr::SetRankingHost(&host);
    nmr::RunComparison(sdPath, resultPath, shortMethod, input, answer);
    nmr::SetRankingHost(nullptr);
    return nmr::NewAnswer(env, answer);
}

extern "C" JNIEXPORT void JNICALL Java_Veltrane_Ranking_RankingThread_JNIAbortKernel(JNIEnv*, jobject)
{
    nmr::RequestAbort();
}
