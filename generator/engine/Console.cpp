#include "Console.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace {
// True when what standard output holds does not end with a line end.
bool lineOpen = false;

void WriteOut(const char* text, size_t size) {
    std::fwrite(text, 1, size, stdout);
    std::fflush(stdout);
    if (size > 0) lineOpen = text[size - 1] != '\n';
}
}  // namespace

void PrintToConsole(MessageStream stream, const std::string& text) {
    if (stream == MessageStream::Error) {
        std::fflush(stdout);
        std::fwrite(text.data(), 1, text.size(), stderr);
        return;
    }
    WriteOut(text.data(), text.size());
}

void EndOpenLine() {
    if (lineOpen) WriteOut("\n", 1);
}

void WaitForKey() {
    std::fflush(stdout);
    // With output redirected the prompt would go into the file and the
    // program would seem to hang: wait only when a person sees the prompt.
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return;
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
    static constexpr char kPrompt[] = "\nPress any key..";
    WriteOut(kPrompt, sizeof kPrompt - 1);
    char c = 0;
    [[maybe_unused]] ssize_t got = read(STDIN_FILENO, &c, 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}
