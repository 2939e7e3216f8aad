// The generator's own exception tree. Every object carries one message, kept
// whole; they are thrown by value and caught by reference.
#pragma once
#include <string>
#include <utility>

class Exception {
public:
    explicit Exception(const char* text = "") : message(text != nullptr ? text : "") {}
    explicit Exception(std::string text) : message(std::move(text)) {}
    virtual ~Exception() = default;
    virtual const char* what() const { return message.c_str(); }

private:
    std::string message;
};

class Logic_error : public Exception {
public:
    using Exception::Exception;
};
class Out_of_range : public Logic_error {
public:
    using Logic_error::Logic_error;
};
class Invalid_argument : public Logic_error {
public:
    using Logic_error::Logic_error;
};
class Corrupted_file : public Logic_error {
public:
    using Logic_error::Logic_error;
};
class Runtime_error : public Exception {
public:
    using Exception::Exception;
};
