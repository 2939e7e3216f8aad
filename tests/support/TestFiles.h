// File helpers shared by the test programs: whole files in and out, text split
// into lines, and a scratch folder per test (tests run in parallel).
#pragma once

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testfiles {

inline std::string ReadFile(const std::filesystem::path &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::filesystem::path &path, const std::string &text)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::vector<std::string> Lines(const std::string &text)
{
  std::vector<std::string> lines;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) lines.push_back(line);
  return lines;
}

// A fresh folder under the temporary folder, removed with everything in it
// when the object goes. With `enter` it is also the current folder for the
// object's life (for libraries that read or write in the current folder).
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string &prefix, bool enter = false)
  {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
    if (enter) {
      previous_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~ScratchFolder()
  {
    std::error_code error;
    if (!previous_.empty()) std::filesystem::current_path(previous_, error);
    std::filesystem::remove_all(path_, error);
  }
  ScratchFolder(const ScratchFolder &) = delete;
  ScratchFolder &operator=(const ScratchFolder &) = delete;

  std::string File(const std::string &name) const { return path_ + "/" + name; }
  const std::string &Path() const { return path_; }

 private:
  std::string path_;
  std::filesystem::path previous_;
};

// A temporary folder of the running test, as testing::TempDir() names one
// (the path ends with '/'): made at the first call in a test and removed with
// everything in it when that test ends, so no test leaves files behind in
// the system's temporary folder. Outside a test (a suite's set-up) it is a
// folder of the process, removed when the process ends.
class TestTempFolders : public testing::EmptyTestEventListener {
 public:
  static std::string Current()
  {
    static TestTempFolders *folders = Install();
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    std::unique_ptr<ScratchFolder> &folder = test != nullptr ? folders->test_ : Process();
    if (!folder) folder = std::make_unique<ScratchFolder>("qv_test");
    return folder->Path() + "/";
  }
  void OnTestEnd(const testing::TestInfo &) override { test_.reset(); }

 private:
  static TestTempFolders *Install()
  {
    auto *folders = new TestTempFolders;
    testing::UnitTest::GetInstance()->listeners().Append(folders);  // gtest owns it
    return folders;
  }
  static std::unique_ptr<ScratchFolder> &Process()
  {
    static std::unique_ptr<ScratchFolder> folder;
    return folder;
  }
  std::unique_ptr<ScratchFolder> test_;
};

inline std::string TestTempDir() { return TestTempFolders::Current(); }

}  // namespace testfiles
