// The process-wide containers of the program, constructed before main runs.
#include <list>
#include <map>

#include "Constraint.h"
#include "Invariant.h"
#include "RunState.h"

std::list<Constraint*> ActiveConstraints;
std::list<Constraint*> RetroConstraints;
std::list<Constraint*> ConstraintsToInitialize;
std::list<Constraint*> AllConstraints;
std::set<std::vector<bool>> FinalSet;
std::map<char*, int, StrComp> NewElements;
