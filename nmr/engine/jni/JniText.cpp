// Paths from the Java host and answers to it, shared by the JNI entries of
// both NMR libraries.
#include "nmr/engine/JniText.h"

#include <algorithm>

#include "nmr/engine/TextUtil.h"

namespace nmr {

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
    return copy.size() <= kHostPathLength;
}

jstring NewAnswer(JNIEnv* env, std::string text)
{
    if (text.size() > kAnswerLength) text.resize(kAnswerLength);
    return env->NewStringUTF(ToModifiedUtf8(text).c_str());
}

}  // namespace nmr
