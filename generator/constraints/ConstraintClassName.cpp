/*
 * Gives the readable name of a constraint's dynamic type through the C++ ABI demangler, and the
 * mangled name when that fails.
 */
#include "ConstraintClassName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "Constraint.h"

std::string ConstraintClassName(const Constraint* c) {
    const char* mangled = typeid(*c).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && plain != nullptr) ? plain : mangled;
    std::free(plain);
    return name;
}
