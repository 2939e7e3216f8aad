// The generator's own exception tree. Every object carries one message of at
// most 80 characters; they are thrown by value and caught by reference.
#pragma once
#include <cstring>
#include <string>

class Exception {
public:
    explicit Exception(const char* text = "") { SetMessage(text); }
    explicit Exception(const std::string& text) { SetMessage(text.c_str()); }
    Exception(const Exception& other) { std::memcpy(message, other.message, sizeof message); }
    Exception& operator=(const Exception& other) {
        std::memcpy(message, other.message, sizeof message);
        return *this;
    }
    virtual ~Exception() = default;
    virtual const char* what() const { return message; }

private:
    void SetMessage(const char* text) {
        if (text == nullptr) text = "";
        std::strncpy(message, text, sizeof message - 1);
        message[sizeof message - 1] = '\0';
    }
    char message[81];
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
