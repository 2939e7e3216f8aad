// The constraints that asked, at one generation level, to be updated for the
// bond being tried: a triggered constraint puts itself at the front. The
// generation level holds one.
#pragma once
#include <list>

class Constraint;

class UpdateSchedule {
public:
    void ScheduleForUpdate(Constraint* c) { ScheduledConstraints.push_front(c); }

    std::list<Constraint*> ScheduledConstraints;
};
