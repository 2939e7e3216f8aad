// Independent references for the generator's output, written for the tests:
// an SD reader for the generator's records, a plain canonical form by
// permutations, and a brute-force enumerator of all structures of a formula.
#pragma once
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace reference {

struct Molecule {
    std::vector<std::string> elements;
    std::vector<std::tuple<int, int, int>> bonds;  // 0-based atoms, order
};

inline int ValenceOf(const std::string& e) {
    static const std::map<std::string, int> v = {{"C", 4}, {"N", 3}, {"O", 2}, {"S", 2}, {"Cl", 1},
                                                 {"Br", 1}, {"I", 1}, {"F", 1}, {"B", 3}};
    auto it = v.find(e);
    return it == v.end() ? 0 : it->second;
}

// Reads the records of an SD file written by the generator.
inline std::vector<Molecule> ReadSD(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    std::vector<Molecule> out;
    size_t i = 0;
    while (i + 3 < lines.size()) {
        // Skip to a counts line (ends with V2000).
        if (lines[i].size() < 6 || lines[i].find("V2000") == std::string::npos) {
            ++i;
            continue;
        }
        int n = std::stoi(lines[i].substr(0, 3)), m = std::stoi(lines[i].substr(3, 3));
        Molecule mol;
        for (int a = 0; a < n; ++a) {
            std::istringstream atom(lines[i + 1 + a]);
            double x, y, z;
            std::string symbol;
            atom >> x >> y >> z >> symbol;
            mol.elements.push_back(symbol);
        }
        for (int b = 0; b < m; ++b) {
            const std::string& l = lines[i + 1 + n + b];
            mol.bonds.emplace_back(std::stoi(l.substr(0, 3)) - 1, std::stoi(l.substr(3, 3)) - 1, std::stoi(l.substr(6, 3)));
        }
        out.push_back(mol);
        i += 1 + n + m;
    }
    return out;
}

// Canonical form of a molecule under the generator's equivalence: the
// skeleton (which atoms are bonded) with every atom labelled by its element
// and its excess of bond orders (sum of orders minus number of bonds). With
// withOrders, bond orders are part of the form instead (plain constitution).
// Atoms are coloured by their labels, the colours refined by the colours
// around each atom, and every atom of the first class that is left tied is
// tried in turn: the smallest description over all those trials is the form.
inline std::string CanonicalForm(const Molecule& mol, bool withOrders = false) {
    const int n = static_cast<int>(mol.elements.size());
    std::vector<std::vector<int>> adj(n, std::vector<int>(n, 0));
    std::vector<int> excess(n, 0);
    for (auto [a, b, o] : mol.bonds) {
        adj[a][b] = adj[b][a] = withOrders ? o : 1;
        excess[a] += o - 1;
        excess[b] += o - 1;
    }
    std::vector<std::string> label(n);
    for (int a = 0; a < n; ++a) label[a] = mol.elements[a] + "/" + std::to_string(withOrders ? 0 : excess[a]);

    // Renumbers colours 0, 1, ... in the order of the given keys.
    auto rank = [n](const auto& key) {
        auto keys = key;
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        std::vector<int> colour(n);
        for (int a = 0; a < n; ++a)
            colour[a] = static_cast<int>(std::lower_bound(keys.begin(), keys.end(), key[a]) - keys.begin());
        return colour;
    };
    auto refine = [&](std::vector<int> colour) {
        for (;;) {
            std::vector<std::vector<int>> key(n);
            for (int a = 0; a < n; ++a) {
                std::vector<int> around;
                for (int b = 0; b < n; ++b)
                    if (adj[a][b]) around.push_back(colour[b] * 4 + adj[a][b]);
                std::sort(around.begin(), around.end());
                key[a] = {colour[a]};
                key[a].insert(key[a].end(), around.begin(), around.end());
            }
            std::vector<int> next = rank(key);
            if (std::set<int>(next.begin(), next.end()).size() == std::set<int>(colour.begin(), colour.end()).size())
                return next;
            colour = next;
        }
    };
    std::string best;
    std::function<void(const std::vector<int>&)> search = [&](const std::vector<int>& start) {
        std::vector<int> colour = refine(start);
        std::vector<int> size(n, 0);
        for (int c : colour) size[c] += 1;
        int tied = -1;
        for (int c = 0; c < n && tied < 0; ++c)
            if (size[c] > 1) tied = c;
        if (tied < 0) {
            std::vector<int> order(n);
            for (int a = 0; a < n; ++a) order[colour[a]] = a;
            std::string form;
            for (int i = 0; i < n; ++i) form += label[order[i]] + ";";
            for (int i = 0; i < n; ++i)
                for (int j = i + 1; j < n; ++j) form.push_back(static_cast<char>('0' + adj[order[i]][order[j]]));
            if (best.empty() || form < best) best = form;
            return;
        }
        for (int v = 0; v < n; ++v) {
            if (colour[v] != tied) continue;
            std::vector<std::pair<int, int>> key(n);
            for (int a = 0; a < n; ++a) key[a] = {colour[a], a == v ? 0 : 1};
            search(rank(key));
        }
    };
    search(rank(label));
    return best;
}

// Every connected structure on the given heavy atoms with the given number
// of hydrogens (bond orders 1 to 3, valences respected), each pair in
// required getting at least its order. Returns the set of canonical forms.
inline std::set<std::string> Enumerate(const std::vector<std::string>& elements, int hydrogens,
                                       const std::vector<std::tuple<int, int, int>>& required = {},
                                       bool withOrders = false,
                                       const std::function<bool(const Molecule&)>& keep = nullptr) {
    int n = static_cast<int>(elements.size());
    int valenceSum = 0;
    std::vector<int> room(n);
    for (int a = 0; a < n; ++a) valenceSum += room[a] = ValenceOf(elements[a]);
    std::set<std::string> forms;
    if ((valenceSum - hydrogens) % 2 != 0) return forms;
    int units = (valenceSum - hydrogens) / 2;
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> minimum;
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            pairs.push_back({a, b});
            int least = 0;
            for (auto [x, y, o] : required)
                if ((x == a && y == b) || (x == b && y == a)) least = o;
            minimum.push_back(least);
        }
    std::vector<int> orders(pairs.size(), 0);
    std::function<void(size_t, int)> rec = [&](size_t i, int left) {
        if (i == pairs.size()) {
            if (left != 0) return;
            Molecule mol{elements, {}};
            std::vector<int> parent(n);
            std::iota(parent.begin(), parent.end(), 0);
            std::function<int(int)> find = [&](int x) { return parent[x] == x ? x : parent[x] = find(parent[x]); };
            for (size_t p = 0; p < pairs.size(); ++p)
                if (orders[p]) {
                    mol.bonds.emplace_back(pairs[p].first, pairs[p].second, orders[p]);
                    parent[find(pairs[p].first)] = find(pairs[p].second);
                }
            for (int a = 0; a < n; ++a)
                if (find(a) != find(0)) return;
            if (!keep || keep(mol)) forms.insert(CanonicalForm(mol, withOrders));
            return;
        }
        auto [a, b] = pairs[i];
        for (int o = minimum[i]; o <= 3 && o <= left; ++o) {
            if (o > room[a] || o > room[b]) break;
            room[a] -= o;
            room[b] -= o;
            orders[i] = o;
            rec(i + 1, left - o);
            room[a] += o;
            room[b] += o;
        }
        orders[i] = 0;
    };
    rec(0, units);
    return forms;
}

}  // namespace reference
