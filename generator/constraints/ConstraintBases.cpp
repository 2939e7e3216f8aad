/*
 * Supplies the parts that kinds of constraint share: limit checks, finding the tagged atom, and a
 * holder that passes requests on to its instances.
 */
#include "ConstraintBases.h"

#include "Exceptions.h"
#include "Fragment.h"
#include "UpdateSchedule.h"

void SingleConstraint::Trigger(UpdateSchedule* level) {
    level->ScheduleForUpdate(this);
    bTriggered = true;
}

MinMax::MinMax(int min, int max) {
    if (max != -1 && max < min) throw Out_of_range("MIN is greater then MAX!");
    // With neither limit given, at least one is asked for: -1, -1 becomes MIN 1 with no upper
    // limit. A max of -1 alone leaves min as given.
    MIN = (min == -1 && max == -1) ? 1 : min;
    MAX = max;
}

int MinMaxCurrent::RetroCheck() { return (MIN <= iCurrent && (MAX == -1 || iCurrent <= MAX)) ? 1 : 0; }

void AtomTag::Initialize() {
    if (iTaggedAtomNumber < 0 || iTaggedAtomNumber >= ppFragments[0]->iAtomCount)
        throw Out_of_range("atom tag number out of range!");
    pTaggedAtom = ppFragments[0]->atoms[iTaggedAtomNumber];
}

void MultipleConstraint::AddNewInstance(Constraint* c, bool trigger, bool retro) {
    // Reads c->type, so the kind must have set it before the instance is added.
    TypesPresent[c->type] = true;
    Instances.push_front(c);
    if (trigger) TriggerList.push_front(c);
    if (retro) RetroList.push_front(c);
}

int MultipleConstraint::RetroCheck() {
    for (Constraint* c : RetroList)
        if (c->RetroCheck() == 0) return 0;
    return 1;
}

bool MultipleConstraint::CheckMax() {
    // An empty TriggerList gives true.
    for (Constraint* c : TriggerList)
        if (!c->CheckMax()) return false;
    return true;
}

void MultipleConstraint::Trigger(UpdateSchedule* level) {
    for (Constraint* c : TriggerList)
        if (!c->bTriggered) c->Trigger(level);
    level->ScheduleForUpdate(this);
    bTriggered = true;
}
