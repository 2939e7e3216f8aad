// JNI entries called through a stand-in JNIEnv, so that their argument
// copies are checked under the sanitizers as well (the JVM test covers the
// real virtual machine).
#include <jni.h>

#include <cstring>
#include <memory>

#include "OrmundTestUtil.h"

using namespace ormund_test;

extern "C" {
// These prototypes are written by hand, and C linkage carries no parameter types, so the linker
// would not notice a difference from the library's own definition.
jstring Java_Veltrane_QIVO_StructureDisplay_JNIOrmund(JNIEnv *env, jobject obj, jstring inFile, jstring outFile,
                                                      jint first, jint last, jint mode, jintArray entryList,
                                                      jcharArray elementMap);
// The result is the number of entries indexed or a negative code: the tests below see -10 without
// an environment, -2 for an SD file that cannot be used and -3 for an index that is not written.
jlong Java_Veltrane_QIVO_IndexThread_JNICreateIndex(JNIEnv *env, jobject obj, jstring sdFile);
}

namespace {

struct FakeString {
  std::string utf;
};

// Serves for both array kinds. A test fills one of the two vectors and leaves the other empty,
// which GetArrayLength relies on to choose the length.
struct FakeArray {
  std::vector<jint> ints;
  std::vector<jchar> chars;
};

// A JNIEnv whose strings and arrays are plain C++ objects. It counts the
// Get/Release pairs and keeps every string the library creates.
class FakeJvm {
 public:
  FakeJvm()
  {
    // Clearing comes before the slots are filled. A JNI function not set below stays a null
    // pointer, so a library call to it crashes the test instead of going unnoticed.
    memset(&table_, 0, sizeof table_);
    // The slots are plain function pointers, so the lambdas cannot capture this and reach the
    // object through Self(e). A null jstring would be dereferenced here: the tests with a null
    // file name rely on the entry checking it first.
    table_.GetStringUTFChars = [](JNIEnv *e, jstring s, jboolean *) -> const char * {
      Self(e)->gets_++;
      return reinterpret_cast<FakeString *>(s)->utf.c_str();
    };
    table_.ReleaseStringUTFChars = [](JNIEnv *e, jstring, const char *) { Self(e)->releases_++; };
    table_.GetArrayLength = [](JNIEnv *, jarray a) -> jsize {
      auto *f = reinterpret_cast<FakeArray *>(a);
      return (jsize)(f->ints.empty() ? f->chars.size() : f->ints.size());
    };
    table_.GetIntArrayElements = [](JNIEnv *e, jintArray a, jboolean *) -> jint * {
      Self(e)->gets_++;
      auto &v = reinterpret_cast<FakeArray *>(a)->ints;
      // The library gets a heap block of its own, not the vector's storage, so that a read after
      // the release touches freed memory, which an address sanitizer reports.
      jint *copy = new jint[v.size() + 1];
      std::copy(v.begin(), v.end(), copy);
      return copy;
    };
    table_.ReleaseIntArrayElements = [](JNIEnv *e, jintArray, jint *p, jint mode) {
      Self(e)->releases_++;
      // In JNI, mode 0 means copy back and free. Here the block is freed without copying back, so
      // changes the library makes to the elements do not reach the FakeArray.
      EXPECT_EQ(mode, 0);
      delete[] p;
    };
    table_.GetCharArrayElements = [](JNIEnv *e, jcharArray a, jboolean *) -> jchar * {
      Self(e)->gets_++;
      auto &v = reinterpret_cast<FakeArray *>(a)->chars;
      jchar *copy = new jchar[v.size() + 1];
      std::copy(v.begin(), v.end(), copy);
      return copy;
    };
    table_.ReleaseCharArrayElements = [](JNIEnv *e, jcharArray, jchar *p, jint mode) {
      Self(e)->releases_++;
      EXPECT_EQ(mode, 0);
      delete[] p;
    };
    table_.NewStringUTF = [](JNIEnv *e, const char *utf) -> jstring {
      auto *self = Self(e);
      // The text is copied, so the library may reuse its buffer. Holding each FakeString by
      // unique_ptr keeps its address fixed while made_ grows, and earlier handles stay valid as
      // long as the FakeJvm lives.
      self->made_.push_back(std::make_unique<FakeString>(FakeString{utf}));
      return reinterpret_cast<jstring>(self->made_.back().get());
    };
    // From here on env_ points at this very object and its table, so a FakeJvm must stay where it
    // was built: the environment of a copy would still lead back to the first one.
    env_.self = this;
    env_.env.functions = &table_;
  }
  ~FakeJvm() { EXPECT_EQ(gets_, releases_) << "every Get has its Release"; }

  JNIEnv *Env() { return &env_.env; }
  jstring Str(const std::string &s)
  {
    strings_.push_back(std::make_unique<FakeString>(FakeString{s}));
    return reinterpret_cast<jstring>(strings_.back().get());
  }
  jintArray Ints(std::vector<jint> v)
  {
    arrays_.push_back(std::make_unique<FakeArray>(FakeArray{std::move(v), {}}));
    return reinterpret_cast<jintArray>(arrays_.back().get());
  }
  jcharArray Chars(const std::string &s)
  {
    arrays_.push_back(std::make_unique<FakeArray>(FakeArray{{}, std::vector<jchar>(s.begin(), s.end())}));
    return reinterpret_cast<jcharArray>(arrays_.back().get());
  }
  static std::string Text(jstring s) { return s == nullptr ? "<null>" : reinterpret_cast<FakeString *>(s)->utf; }

 private:
  struct EnvWithSelf {
    JNIEnv env;  // first member: the library sees only this
    FakeJvm *self;
  };
  // Works only for a pointer obtained from Env(): the cast goes from the first member back to the
  // struct around it, and would break if env lost its first place.
  static FakeJvm *Self(JNIEnv *e) { return reinterpret_cast<EnvWithSelf *>(e)->self; }

  JNINativeInterface_ table_;
  EnvWithSelf env_;
  int gets_ = 0, releases_ = 0;
  std::vector<std::unique_ptr<FakeString>> strings_, made_;
  std::vector<std::unique_ptr<FakeArray>> arrays_;
};

// Independent check of modified UTF-8 as NewStringUTF requires it:
// sequences of 1 to 3 bytes, no overlong forms, no 4-byte forms.
bool IsModifiedUtf8(const std::string &s)
{
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    // The lead byte gives the length: 0xC3 gives 2 and 0xE2 gives 3. A stray continuation byte
    // such as 0xA9 and a 4-byte lead such as 0xF0 give 0 and are refused.
    int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
    if (len == 0 || i + len > s.size()) return false;
    unsigned cp = len == 1 ? c : len == 2 ? c & 0x1F : c & 0x0F;
    for (int k = 1; k < len; k++) {
      if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | ((unsigned char)s[i + k] & 0x3F);
    }
    // C3 A9 decodes to 3 << 6 | 0x29 = 0xE9 and passes. C1 BF decodes to 0x7F, which fits one
    // byte, and fails. Surrogates coded in 3 bytes each pass, as modified UTF-8 writes characters
    // beyond 16 bits that way.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800)) return false;
    i += len;
  }
  return true;
}

const char *kDone = "Calculation of 2D coordinates terminated";

std::string Deuterated()
{
  return MolText("deuteromethane", {{"C"}, {"D"}, {"H"}}, {{1, 2, 1}, {1, 3, 1}});
}

}  // namespace

TEST(JNIOrmund, CopiesListsAndMapForOneRunOnly)
{
  ScratchDir dir;
  std::string in = dir.File("in.sdf"), out = dir.File("out.sdf");
  WriteFile(in, ReadFile(DataPath("trees.sdf")) + Deuterated());
  ASSERT_EQ(CreateIndex(in.c_str()), 9);
  FakeJvm jvm;
  // 17 characters: two records (D to H, then H to Cl); the 17th is ignored.
  jstring status = Java_Veltrane_QIVO_StructureDisplay_JNIOrmund(
      jvm.Env(), nullptr, jvm.Str(in), jvm.Str(out), 1, 2, 0, jvm.Ints({9, 2}), jvm.Chars("D H     H Cl    X"));
  EXPECT_EQ(FakeJvm::Text(status), kDone);
  std::string text = ReadFile(out);
  EXPECT_NE(text.find("> <name>\ndeuteromethane\n"), std::string::npos);
  EXPECT_NE(text.find("> <name>\nethanol\n"), std::string::npos);
  // The output follows the order of the list {9, 2}, not that of the file. Entry 9 is written
  // although last is 2, so with a list first and last count places in it, not entry numbers.
  EXPECT_LT(text.find("deuteromethane"), text.find("ethanol"));
  int chlorines = 0;
  for (size_t p = text.find(" Cl "); p != std::string::npos; p = text.find(" Cl ", p + 1)) chlorines++;
  // The records work in turn on the same atom: D becomes H and then Cl, and the plain H becomes
  // Cl, which makes 2. If each atom were mapped once only, the count would be 1.
  EXPECT_EQ(chlorines, 2) << text;
  // A gIndArr left set would make the next call fail, as the last case of RefusedCalls shows.
  EXPECT_EQ(gIndArr, nullptr);
  EXPECT_EQ(gElemArr, nullptr);
  EXPECT_EQ(gIndNum, 0);
  EXPECT_EQ(gElemNum, 0);
}

TEST(JNIOrmund, PathsWithBackslashesAndEmptyLists)
{
  ScratchDir dir;
  std::string in = dir.File("in.sdf"), out = dir.File("out.sdf");
  WriteFile(in, ReadFile(DataPath("trees.sdf")));
  ASSERT_EQ(CreateIndex(in.c_str()), 8);
  std::string winIn = in, winOut = out;
  // On a POSIX system only the spelling with slashes exists on disk, so the run succeeds only if
  // the library turns the backslashes back.
  std::replace(winIn.begin(), winIn.end(), '/', '\\');
  std::replace(winOut.begin(), winOut.end(), '/', '\\');
  FakeJvm jvm;
  jstring status = Java_Veltrane_QIVO_StructureDisplay_JNIOrmund(jvm.Env(), nullptr, jvm.Str(winIn),
                                                                 jvm.Str(winOut), 1, 1, 0, nullptr, jvm.Chars(""));
  EXPECT_EQ(FakeJvm::Text(status), kDone);
  EXPECT_NE(ReadFile(out).find("propane"), std::string::npos);

  // An empty entry list visits nothing.
  status = Java_Veltrane_QIVO_StructureDisplay_JNIOrmund(jvm.Env(), nullptr, jvm.Str(in), jvm.Str(out), 1, 5, 0,
                                                         jvm.Ints({}), nullptr);
  EXPECT_EQ(FakeJvm::Text(status), kDone);
  // The first run left propane in this file, so an empty text shows that the second run truncated
  // it.
  EXPECT_EQ(ReadFile(out), "");
}

TEST(JNIOrmund, RefusedCalls)
{
  ScratchDir dir;
  FakeJvm jvm;
  EXPECT_EQ(Java_Veltrane_QIVO_StructureDisplay_JNIOrmund(nullptr, nullptr, nullptr, nullptr, 1, 1, 0, nullptr,
                                                          nullptr),
            nullptr);
  EXPECT_STREQ(gJNIStr, "Error in Ormund: JNI environment not defined");

  jstring status = Java_Veltrane_QIVO_StructureDisplay_JNIOrmund(jvm.Env(), nullptr, nullptr,
                                                                 jvm.Str(dir.File("o.sdf")), 1, 1, 0, nullptr, nullptr);
  EXPECT_EQ(FakeJvm::Text(status), "Error in Ormund: Can't open input file!");

  std::string longName = dir.Path() + "/" + std::string(300, 'x');
  status = Java_Veltrane_QIVO_StructureDisplay_JNIOrmund(jvm.Env(), nullptr, jvm.Str(longName),
                                                         jvm.Str(dir.File("o.sdf")), 1, 1, 0, nullptr, nullptr);
  EXPECT_EQ(FakeJvm::Text(status).rfind("Error in Ormund: Can't open input file!\n" + dir.Path(), 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir.File("o.sdf"))) << "nothing is opened";

  // Numbers that cannot be honoured: refused by name, nothing opened.
  std::string in = dir.File("in.sdf");
  WriteFile(in, ReadFile(DataPath("trees.sdf")));
  status = Java_Veltrane_QIVO_StructureDisplay_JNIOrmund(jvm.Env(), nullptr, jvm.Str(in), jvm.Str(dir.File("o.sdf")),
                                                         0, 1, 0, nullptr, nullptr);
  EXPECT_EQ(FakeJvm::Text(status), "Error in Ormund: Bad argument first: '0'\nfirst is a whole number of 1 or more");
  status = Java_Veltrane_QIVO_StructureDisplay_JNIOrmund(jvm.Env(), nullptr, jvm.Str(in), jvm.Str(dir.File("o.sdf")),
                                                         1, 1, 3, jvm.Ints({1}), nullptr);
  EXPECT_EQ(FakeJvm::Text(status), "Error in Ormund: Bad argument mode: '3'\nmode is 0, 1 or 2");
  EXPECT_FALSE(std::filesystem::exists(dir.File("o.sdf")));

  // Arrays left over from a run that did not finish are refused, then cleared.
  gIndArr = static_cast<int32_t *>(malloc(sizeof(int32_t)));  // released by the library
  gIndNum = 1;
  status = Java_Veltrane_QIVO_StructureDisplay_JNIOrmund(jvm.Env(), nullptr, jvm.Str(dir.File("i.sdf")),
                                                         jvm.Str(dir.File("o.sdf")), 1, 1, 0, nullptr, nullptr);
  // i.sdf does not exist, yet the status names the cleanup: the check for leftovers comes before
  // the input is opened.
  EXPECT_EQ(FakeJvm::Text(status), "Error in Ormund: Cleanup of last run failed");
  EXPECT_EQ(gIndArr, nullptr);
}

TEST(JNIOrmund, StatusTextIsValidModifiedUtf8)
{
  ScratchDir dir;
  FakeJvm jvm;
  // A valid 2-byte character, bytes that occur in no UTF-8, a 4-byte character and a sequence cut
  // off at the end. None of these files exists, so the path comes back in the status. NewStringUTF
  // above stores the bytes unchanged, so the text checked is what the library passed.
  for (std::string name : {std::string("caf\xC3\xA9.sdf"), std::string("bad\xFF\xFE.sdf"),
                           std::string("emoji\xF0\x9F\x98\x80.sdf"), std::string("cut\xE2\x82")}) {
    std::string path = dir.File(name);
    jstring status = Java_Veltrane_QIVO_StructureDisplay_JNIOrmund(jvm.Env(), nullptr, jvm.Str(path),
                                                                   jvm.Str(dir.File("o.sdf")), 1, 1, 0, nullptr,
                                                                   nullptr);
    std::string text = FakeJvm::Text(status);
    EXPECT_TRUE(IsModifiedUtf8(text)) << text;
    EXPECT_EQ(text.rfind("Error in Ormund: Can't open input file!\n" + dir.Path(), 0), 0u) << text;
  }
  jstring status = Java_Veltrane_QIVO_StructureDisplay_JNIOrmund(jvm.Env(), nullptr, jvm.Str(dir.File("caf\xC3\xA9")),
                                                                 jvm.Str(dir.File("o.sdf")), 1, 1, 0, nullptr, nullptr);
  EXPECT_NE(FakeJvm::Text(status).find("caf\xC3\xA9"), std::string::npos) << "valid characters are kept";
}

TEST(JNICreateIndex, CountsAndRefusals)
{
  ScratchDir dir;
  FakeJvm jvm;
  std::string in = dir.File("in.sdf");
  WriteFile(in, ReadFile(DataPath("trees.sdf")));
  std::string winIn = in;
  std::replace(winIn.begin(), winIn.end(), '/', '\\');
  EXPECT_EQ(Java_Veltrane_QIVO_IndexThread_JNICreateIndex(jvm.Env(), nullptr, jvm.Str(winIn)), 8);
  EXPECT_STREQ(gJNIStr, "Calculation of index terminated");
  // Eight entries at 4 bytes each, written beside the SD file although its name was given with
  // backslashes.
  EXPECT_EQ(std::filesystem::file_size(in + ".ind"), 32u);
  EXPECT_EQ(Java_Veltrane_QIVO_IndexThread_JNICreateIndex(nullptr, nullptr, nullptr), -10);
  EXPECT_EQ(Java_Veltrane_QIVO_IndexThread_JNICreateIndex(jvm.Env(), nullptr, jvm.Str(dir.File("none.sdf"))), -2);
  EXPECT_EQ(Java_Veltrane_QIVO_IndexThread_JNICreateIndex(jvm.Env(), nullptr, nullptr), -2);
  std::string longName = dir.Path() + "/" + std::string(300, 'x');
  EXPECT_EQ(Java_Veltrane_QIVO_IndexThread_JNICreateIndex(jvm.Env(), nullptr, jvm.Str(longName)), -2);
  EXPECT_EQ(Java_Veltrane_QIVO_IndexThread_JNICreateIndex(jvm.Env(), nullptr, jvm.Str(dir.Path())), -2)
      << "a folder is no SD file";
  // An index name linked to the SD file is not written: the SD file stays whole.
  const std::string text = ReadFile(in);
  // create_symlink throws if the name exists, so the index written by the first call has to go.
  // Opening the link for writing would empty the SD file behind it.
  std::filesystem::remove(in + ".ind");
  std::filesystem::create_symlink(in, in + ".ind");
  EXPECT_EQ(Java_Veltrane_QIVO_IndexThread_JNICreateIndex(jvm.Env(), nullptr, jvm.Str(in)), -3);
  EXPECT_EQ(ReadFile(in), text);
}
