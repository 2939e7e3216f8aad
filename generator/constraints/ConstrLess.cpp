#include "ConstrLess.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "Constraint.h"

namespace {
// The class name as written in the source, from the run-time type.
std::string ClassName(const Constraint* c) {
    const char* mangled = typeid(*c).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && plain != nullptr) ? plain : mangled;
    std::free(plain);
    return name;
}
}  // namespace

bool ConstrLess::operator()(Constraint* a, Constraint* b) const {
    if (typeid(*a) != typeid(*b)) return ClassName(b) < ClassName(a);
    return false;
}
