// Helpers shared by the Tavrel tests: a scratch folder per test that is also
// the current folder (the library writes "Error.txt" there), files, and a
// clean run state.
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

#include "KTRW01.h"
#include "KTRW29.h"

namespace tavrel_test {

inline std::string DataPath(const std::string &name) { return std::string(TAVREL_TEST_DATA) + "/" + name; }

inline std::string ReadFile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::string &path, const std::string &text)
{
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::vector<std::string> Lines(const std::string &text)
{
  std::vector<std::string> lines;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) lines.push_back(line);
  return lines;
}

// A fresh folder per test, entered as the current folder and removed after.
class ScratchDir {
 public:
  ScratchDir()
  {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavrel_XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    path_ = mkdtemp(buf.data());
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchDir()
  {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(path_);
  }
  std::string File(const std::string &name) const { return path_ + "/" + name; }
  const std::string &Path() const { return path_; }

 private:
  std::string path_;
  std::filesystem::path old_;
};

// The run state as after loading the library, in a scratch folder.
class TavrelTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRunState(); }
  void TearDown() override
  {
    tavrel::SetAllocationFailure(-1);
    tavrel::delabo(tavrel::mol);
    ResetRunState();
  }

  static void ResetRunState()
  {
    using namespace tavrel;
    for (FILE **f : {&optFPtr, &inpFPtr, &outFPtr, &errFPtr, &infoFPtr}) {
      if (*f != nullptr) std::fclose(*f);
      *f = nullptr;
    }
    gJNIStr[0] = '\0';
    miscErrStr[0] = '\0';
    firstErr = 1;
    gArgc = 0;
    interactive = 0;
    gInpType = INPUT_MOLFILE;
    gOutType = OUTPUT_MOLFILE;
    gFillH = 0;
    gBridgeH = 0;
    gNumConf = 1;
    gFragAndConf = 0;
    dataPtr = nullptr;
    dataEnd = nullptr;
    FreeFragmentData(frag, rings, pex, tor, confo);
  }

  // Server mode: messages go to the status text.
  static void ServerMode(const char *preset = "preset")
  {
    tavrel::gArgc = 4;
    tavrel::firstErr = 1;
    std::snprintf(tavrel::gJNIStr, sizeof tavrel::gJNIStr, "%s", preset);
  }

  ScratchDir dir_;
};

}  // namespace tavrel_test
