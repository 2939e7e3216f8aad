// Texts between the Java host and the JNI entries of both NMR libraries: the
// paths the host passes and the answer each entry returns. For the JNI entry
// files only (needs jni.h).
#pragma once

#include <jni.h>

#include <cstddef>
#include <string>

namespace nmr {

// Longest path the host may pass, and the longest answer.
inline constexpr std::size_t kHostPathLength = 255;
inline constexpr std::size_t kAnswerLength = 511;

// The host's path in this platform's form ('\' becomes '/'; a null string is
// an empty path). False when the text cannot be taken from the Java string
// or is longer than kHostPathLength: such a path is refused, never cut, so no
// other file is read or written.
bool HostPath(JNIEnv* env, jstring path, std::string& copy);

// The answer as a Java string: at most kAnswerLength characters, in valid
// modified UTF-8.
jstring NewAnswer(JNIEnv* env, std::string text);

}  // namespace nmr
