// Helpers shared by the Ormund tests: scratch folders, files and records.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Coordinates.h"
#include "Globals.h"
#include "IndexFile.h"
#include "Ormund.h"
#include "TestFiles.h"
#include "TextFile.h"

extern "C" int OrmundMain(int argc, char *argv[]);

namespace ormund_test {

inline std::string DataPath(const std::string &name) { return std::string(ORMUND_TEST_DATA) + "/" + name; }

using testfiles::Lines;
using testfiles::ReadFile;
using testfiles::WriteFile;

// A fresh folder per test, removed afterwards.
class ScratchDir : public testfiles::ScratchFolder {
 public:
  ScratchDir() : ScratchFolder("ormund") {}
};

// Owns one connection table.
struct Table {
  CTBlk *ct = InitCTBlk();
  Table() = default;
  Table(const Table &) = delete;
  Table &operator=(const Table &) = delete;
  ~Table() { FreeCTBlk(ct); }
  CTBlk *operator->() const { return ct; }
};

// Reads one entry from text through a temporary file.
inline uint8_t ReadText(const std::string &text, CTBlk *ct, int32_t mode = 0)
{
  FILE *fp = tmpfile();
  fwrite(text.data(), 1, text.size(), fp);
  rewind(fp);
  uint8_t code = ReadSDF(fp, ct, mode);
  fclose(fp);
  return code;
}

// A V2000 entry from atom symbols (with charge code) and bonds.
struct AtomSpec {
  std::string symbol;
  int charge = 0;
  double x = 0.0, y = 0.0, z = 0.0;
};
struct BondSpec {
  int a, b, type;
};

inline std::string MolText(const std::string &name, const std::vector<AtomSpec> &atoms,
                           const std::vector<BondSpec> &bonds, const std::string &tail = "M  END\n$$$$\n")
{
  std::string s = name + "\n  QzTest\n\n";
  char buf[128];
  snprintf(buf, sizeof buf, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", (int)atoms.size(), (int)bonds.size());
  s += buf;
  for (const auto &a : atoms) {
    snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f %-3s 0%3d  0  0  0  0  0  0  0  0  0  0\n", a.x, a.y, a.z,
             a.symbol.c_str(), a.charge);
    s += buf;
  }
  for (const auto &b : bonds) {
    snprintf(buf, sizeof buf, "%3d%3d%3d  0  0  0  0\n", b.a, b.b, b.type);
    s += buf;
  }
  return s + tail;
}

inline std::vector<AtomSpec> Carbons(int n) { return std::vector<AtomSpec>(n, AtomSpec{"C"}); }

inline std::vector<BondSpec> ChainBonds(int n)
{
  std::vector<BondSpec> b;
  for (int i = 1; i < n; i++) b.push_back({i, i + 1, 1});
  return b;
}

// Runs main in server mode with the given arguments.
inline int RunMain(std::vector<std::string> args)
{
  args.insert(args.begin(), "");
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return OrmundMain((int)args.size(), argv.data());
}

}  // namespace ormund_test
