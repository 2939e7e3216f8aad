// The input fragment (entry 0 of ppFragments): every atom of the run, read
// from a molfile or from the lines of one SD record. Bonds to hydrogen atoms
// are made at once; bonds between heavy atoms are only recorded, and the
// generation tree applies them as its first levels.
#pragma once
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Fragment.h"

struct Connection;

// A list of connections, the newest at the front. A list of made bonds takes
// them back, newest first, when it goes.
class Connectivity {
public:
    explicit Connectivity(bool made) : bMade(made) {}
    ~Connectivity();
    Connectivity(const Connectivity&) = delete;
    Connectivity& operator=(const Connectivity&) = delete;

    std::list<Connection> connections;
    // Inserts a new connection at the front of the list.
    Connection* Add(Atom* first, Atom* second, int order);

private:
    bool bMade;
};

struct Connection {
    Atom* first;
    Atom* second;
    int order;
    Connectivity* list;
    std::list<Connection>::iterator position;
};

class ZeroFragment : public Fragment {
    // Every atom of the run. Declared first, so that the atoms outlive the
    // bonds that the hydrogen connections take back.
    std::vector<std::unique_ptr<Atom>> ownedAtoms;

public:
    explicit ZeroFragment(const char* fileName);
    explicit ZeroFragment(std::list<char*>& lines);
    ~ZeroFragment() override;

    int levels = 0;
    // The bonds between heavy atoms, recorded but not made.
    std::unique_ptr<Connectivity> heavyConnections = std::make_unique<Connectivity>(false);
    // The bonds to hydrogen atoms, made while reading.
    std::unique_ptr<Connectivity> hydrogenConnections = std::make_unique<Connectivity>(true);

private:
    // Reads the atoms and bonds; enters the fragment into ppFragments only
    // when the whole input was read, so a failed read leaves nothing behind.
    void Read(const std::vector<std::string>& lines, bool record);
};

extern int iNumberOfAtoms;
