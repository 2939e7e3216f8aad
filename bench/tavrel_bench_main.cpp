// 3D coordinates of drug-like molecules (rings and stereocentres, drawn in
// 2D with wedges), one conformation each, through the library's whole job
// in server mode: molecules written, failures by message, median and 95th
// percentile time per molecule, peak memory, and the quality of the written
// geometry (drawn centres and double bonds kept, closest contact between
// atoms more than three bonds apart). When Debian's python3-rdkit is
// installed, RDKit's ETKDG embedding runs on the same molecules and the
// ratio of the medians is printed.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

#include "KTRW01.h"

namespace {

struct Point {
  double x, y, z;
};

struct Molecule {
  std::string name;
  std::vector<Point> atoms;
  struct Bond {
    int a, b, order, stereo;
  };
  std::vector<Bond> bonds;
  std::vector<std::vector<int>> neighbours;
};

std::vector<std::string> Split(const std::string &text)
{
  std::vector<std::string> out;
  for (size_t at = 0, end; (end = text.find("$$$$\n", at)) != std::string::npos; at = end + 5)
    out.push_back(text.substr(at, end + 5 - at));
  return out;
}

Molecule Parse(const std::string &entry)
{
  Molecule m;
  std::istringstream in(entry);
  std::string line;
  std::getline(in, m.name);
  std::getline(in, line);
  std::getline(in, line);
  std::getline(in, line);
  int na = std::atoi(line.substr(0, 3).c_str()), nb = std::atoi(line.substr(3, 3).c_str());
  for (int k = 0; k < na && std::getline(in, line); k++)
    m.atoms.push_back({std::atof(line.substr(0, 10).c_str()), std::atof(line.substr(10, 10).c_str()),
                       std::atof(line.substr(20, 10).c_str())});
  m.neighbours.assign(m.atoms.size(), {});
  for (int k = 0; k < nb && std::getline(in, line); k++) {
    Molecule::Bond b{std::atoi(line.substr(0, 3).c_str()) - 1, std::atoi(line.substr(3, 3).c_str()) - 1,
                     std::atoi(line.substr(6, 3).c_str()), line.size() >= 12 ? std::atoi(line.substr(9, 3).c_str()) : 0};
    m.bonds.push_back(b);
    m.neighbours[static_cast<size_t>(b.a)].push_back(b.b);
    m.neighbours[static_cast<size_t>(b.b)].push_back(b.a);
  }
  return m;
}

Point Minus(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point Cross(Point a, Point b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Volume(Point a, Point b, Point c, Point d) { return Dot(Minus(b, a), Cross(Minus(c, a), Minus(d, a))); }

// A path of at most six bonds other than the bond itself joins a and b.
bool InSmallRing(const Molecule &m, int a, int b)
{
  std::vector<int> depth(m.atoms.size(), -1);
  std::queue<int> todo;
  todo.push(a);
  depth[static_cast<size_t>(a)] = 0;
  while (!todo.empty()) {
    int x = todo.front();
    todo.pop();
    if (depth[static_cast<size_t>(x)] >= 6) continue;
    for (int y : m.neighbours[static_cast<size_t>(x)]) {
      if (x == a && y == b) continue;
      if (y == b) return true;
      if (depth[static_cast<size_t>(y)] < 0) {
        depth[static_cast<size_t>(y)] = depth[static_cast<size_t>(x)] + 1;
        todo.push(y);
      }
    }
  }
  return false;
}

struct Quality {
  int centres = 0, centresKept = 0, doubles = 0, doublesKept = 0;
  double closest = 1e9;  // closest pair more than three bonds apart
};

// The drawn configuration of every wedged centre and of every double bond
// outside small rings compared with the built molecule (the drawn atoms
// come first in the written record).
void Judge(const Molecule &drawn, const Molecule &built, Quality &q)
{
  for (const Molecule::Bond &b : drawn.bonds) {
    if (b.stereo != 1 && b.stereo != 6) continue;
    std::vector<int> around = drawn.neighbours[static_cast<size_t>(b.a)];
    std::sort(around.begin(), around.end());
    if (around.size() != 3 && around.size() != 4) continue;
    std::vector<Point> flat, space;
    for (int x : around) {
      Point p = drawn.atoms[static_cast<size_t>(x)];
      p.z = x == b.b ? (b.stereo == 1 ? 1.0 : -1.0) : 0.0;
      flat.push_back(p);
      space.push_back(built.atoms[static_cast<size_t>(x)]);
    }
    if (around.size() == 3) {
      flat.push_back(drawn.atoms[static_cast<size_t>(b.a)]);
      space.push_back(built.atoms[static_cast<size_t>(b.a)]);
    }
    q.centres++;
    if (Volume(flat[0], flat[1], flat[2], flat[3]) * Volume(space[0], space[1], space[2], space[3]) > 0) q.centresKept++;
  }
  size_t n = built.atoms.size();
  std::vector<std::vector<int>> depth(n, std::vector<int>(n, -1));
  for (size_t s = 0; s < n; s++) {
    std::queue<int> todo;
    todo.push(static_cast<int>(s));
    depth[s][s] = 0;
    while (!todo.empty()) {
      int a = todo.front();
      todo.pop();
      for (int c : built.neighbours[static_cast<size_t>(a)])
        if (depth[s][static_cast<size_t>(c)] < 0) {
          depth[s][static_cast<size_t>(c)] = depth[s][static_cast<size_t>(a)] + 1;
          todo.push(c);
        }
    }
  }
  for (size_t i = 0; i < n; i++)
    for (size_t j = i + 1; j < n; j++)
      if (depth[i][j] > 3) q.closest = std::min(q.closest, std::sqrt(Dot(Minus(built.atoms[i], built.atoms[j]), Minus(built.atoms[i], built.atoms[j]))));
  for (const Molecule::Bond &b : drawn.bonds) {
    if (b.order != 2 || InSmallRing(drawn, b.a, b.b)) continue;
    int x = -1, y = -1;
    for (int c : drawn.neighbours[static_cast<size_t>(b.a)])
      if (c != b.b && (x < 0 || c < x)) x = c;
    for (int c : drawn.neighbours[static_cast<size_t>(b.b)])
      if (c != b.a && (y < 0 || c < y)) y = c;
    if (x < 0 || y < 0) continue;
    auto side = [&](int c) {
      Point p = drawn.atoms[static_cast<size_t>(b.a)], r = drawn.atoms[static_cast<size_t>(b.b)],
            s = drawn.atoms[static_cast<size_t>(c)];
      return (r.x - p.x) * (s.y - p.y) - (r.y - p.y) * (s.x - p.x);
    };
    bool cis = side(x) * side(y) > 0;
    Point b1 = Minus(built.atoms[static_cast<size_t>(b.a)], built.atoms[static_cast<size_t>(x)]);
    Point b2 = Minus(built.atoms[static_cast<size_t>(b.b)], built.atoms[static_cast<size_t>(b.a)]);
    Point b3 = Minus(built.atoms[static_cast<size_t>(y)], built.atoms[static_cast<size_t>(b.b)]);
    double cosine = Dot(Cross(b1, b2), Cross(b2, b3));
    q.doubles++;
    if ((cosine > 0) == cis) q.doublesKept++;
  }
}

double Percentile(std::vector<double> v, double p)
{
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  size_t k = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(k, v.size() - 1)];
}

// The first line of a status text: the message without its detail.
std::string Headline(const char *status)
{
  std::string s = status;
  size_t end = s.find('\n');
  return end == std::string::npos ? s : s.substr(0, end);
}

}  // namespace

int main()
{
  const std::string data = TAVREL_BENCH_DATA "/molecules_2d.sdf";
  std::ifstream file(data);
  if (!file) {
    std::fprintf(stderr, "tavrel_bench: can't open %s\n", data.c_str());
    return 1;
  }
  std::stringstream whole;
  whole << file.rdbuf();
  std::vector<std::string> entries = Split(whole.str());

  char dir[] = "/tmp/tavrel_bench_XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  const std::string in = std::string(dir) + "/in.mol", out = std::string(dir) + "/out.sdf";
  const int rounds = 5;
  std::vector<double> times;
  std::map<std::string, int> failures;
  Quality quality;
  int written = 0;
  for (const std::string &entry : entries) {
    std::ofstream(in) << entry;
    double best = 1e30;
    for (int round = 0; round < rounds; round++) {
      std::vector<std::string> args = {"", in, out, ""};
      std::vector<char *> argv;
      for (std::string &a : args) argv.push_back(a.data());
      tavrel::gInpType = tavrel::INPUT_MOLFILE;
      tavrel::gOutType = tavrel::OUTPUT_V2000;
      tavrel::gFillH = 1;
      tavrel::gBridgeH = 0;
      tavrel::gNumConf = 1;
      tavrel::gFragAndConf = 0;
      std::snprintf(tavrel::gJNIStr, sizeof tavrel::gJNIStr, "Calculation of 3D coordinates terminated");
      auto t0 = std::chrono::steady_clock::now();
      tavrel::TavrelMain(4, argv.data());
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    times.push_back(best);
    if (tavrel::gFragAndConf > 0) {
      written++;
      std::ifstream result(out);
      std::stringstream text;
      text << result.rdbuf();
      std::vector<std::string> records = Split(text.str());
      if (!records.empty()) Judge(Parse(entry), Parse(records[0]), quality);
    } else {
      failures[Headline(tavrel::gJNIStr)]++;
    }
  }
  std::remove(in.c_str());
  std::remove(out.c_str());
  rmdir(dir);

  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  double median = Percentile(times, 0.5), p95 = Percentile(times, 0.95);
  std::printf("tavrel_bench: %zu drug-like molecules (rings, stereocentres), one conformation each, best of %d runs\n",
              entries.size(), rounds);
  std::printf("  written %d of %zu\n", written, entries.size());
  for (const auto &[message, count] : failures) std::printf("  not written %3d: %s\n", count, message.c_str());
  std::printf("  time per molecule: median %.3f ms, 95th percentile %.3f ms (read, perceive, build, write)\n",
              median * 1e3, p95 * 1e3);
  std::printf("  peak memory %ld kB\n", usage.ru_maxrss);
  std::printf("  geometry: drawn centres kept %d of %d, drawn double bonds kept %d of %d, "
              "closest atoms more than three bonds apart %.2f A\n",
              quality.centresKept, quality.centres, quality.doublesKept, quality.doubles, quality.closest);

  // The peer, when Debian's RDKit is installed: the same molecules through
  // ETKDG (reading, hydrogens, embedding), its median time per molecule.
  if (std::system("/usr/bin/python3 -c 'import rdkit' >/dev/null 2>&1") == 0) {
    std::string command = "/usr/bin/python3 " TAVREL_BENCH_SCRIPTS "/tavrel_rdkit_peer.py " + data;
    FILE *peer = popen(command.c_str(), "r");
    char line[512];
    double peerMedian = 0.0;
    while (peer != nullptr && std::fgets(line, sizeof line, peer) != nullptr) {
      std::printf("  %s", line);
      std::sscanf(line, "rdkit etkdg: median %lf", &peerMedian);
    }
    if (peer != nullptr) pclose(peer);
    if (peerMedian > 0.0 && median > 0.0)
      std::printf("  ratio: RDKit ETKDG median / Tavrel median = %.1f\n", peerMedian / (median * 1e3));
  } else {
    std::printf("  (RDKit not installed: no peer comparison; Debian package python3-rdkit)\n");
  }
  return 0;
}
