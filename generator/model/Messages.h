// The one channel for the text the generator has for its user: errors,
// warnings, progress and totals. Library code hands each message to the
// installed sink and writes to no console itself; the console program
// installs a sink that prints them. Without a sink messages are dropped.
#pragma once
#include <sstream>
#include <string>

enum class MessageStream { Output, Error };

// Receives one message; line ends are part of its text.
using MessageSink = void (*)(MessageStream stream, const std::string& text);

// Installs the sink (null drops every message) and returns the one before.
MessageSink SetMessageSink(MessageSink sink);

// Hands one message to the sink.
void Report(MessageStream stream, const std::string& text);

// Collects one message with stream syntax and hands it to the sink when the
// statement ends: Message() << "Structures: " << n;
class Message {
public:
    explicit Message(MessageStream stream = MessageStream::Output) : stream(stream) {}
    ~Message() { Report(stream, text.str()); }
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    template <class T>
    Message& operator<<(const T& value) {
        text << value;
        return *this;
    }

private:
    MessageStream stream;
    std::ostringstream text;
};

// A message for the error stream.
class ErrorMessage : public Message {
public:
    ErrorMessage() : Message(MessageStream::Error) {}
};
