#pragma once
#include <string>

class Constraint;

// The class name of a constraint as written in the source, from its run-time
// type; messages and the tag-class order use it.
std::string ConstraintClassName(const Constraint* c);
