// The input fragment (entry 0 of ppFragments): every atom of the run, read
// from a molfile or from the lines of one SD record. Bonds to hydrogen atoms
// are made at once; bonds between heavy atoms are only recorded, and the
// generation tree applies them as its first levels.
#pragma once
#include <list>
#include <string>
#include <vector>

#include "Fragment.h"

class Connectivity;

struct Connection {
    Atom* first;
    Atom* second;
    int order;
    Connectivity* list;
    std::list<Connection*>::iterator position;
};

class Connectivity {
public:
    std::list<Connection*> connections;
    // Inserts a new connection at the front of the list.
    Connection* Add(Atom* first, Atom* second, int order);
};

class ZeroFragment : public Fragment {
public:
    explicit ZeroFragment(const char* fileName);
    explicit ZeroFragment(std::list<char*>& lines);
    ~ZeroFragment() override;

    int levels = 0;
    Connectivity* heavyConnections = nullptr;
    Connectivity* hydrogenConnections = nullptr;

private:
    void Read(const std::vector<std::string>& lines, bool record);
    void Register();
    void Release();
    std::vector<Atom*> made;  // the atoms made so far, while reading
};

extern int iNumberOfAtoms;
