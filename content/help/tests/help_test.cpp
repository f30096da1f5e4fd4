// The help build step: what makehelp writes and what it refuses, and the editor's two help files
// as the help viewer loads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "controls/vgactrls.h"
#include "platform/platform.h"
#include "runtime/rtl.h"

namespace {

namespace fs = std::filesystem;

// One folder per test, so that tests run in parallel never share a file.
fs::path Scratch() {
  // The test's name alone picks the folder, without its suite, so tests in this program need
  // distinct names. Outside a running test current_test_info() is null, so call this from a test
  // body.
  fs::path d = fs::path(VORKAT_BINARY_DIR) / "help_test.tmp" /
               testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::create_directories(d);
  return d;
}

// A file that cannot be opened gives an empty string, which is why the callers below assert that
// the bytes are not empty before they look at them.
std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), {});
}

// The stream closes on return, so the bytes are on disk before makehelp is started on them.
void WriteFile(const fs::path& p, const std::string& Bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << Bytes;
}

struct Outcome {
  int Code;
  // All that makehelp wrote to standard error, for a successful run too.
  std::string Errors;
};

// Runs makehelp on Source (UTF-8 bytes) in the given mode; Output holds what it wrote.
Outcome MakeHelp(const std::string& Mode, const std::string& Source, const fs::path& Output) {
  // Both names are reused by each call within a test. The fault messages begin with the source's
  // path, so NamesTheLineOfEveryFault depends on the name src.txt.
  const fs::path src = Scratch() / "src.txt", err = Scratch() / "err.txt";
  WriteFile(src, Source);
  // The paths are quoted for the shell but Mode is not: "list 4" has to split into two arguments,
  // the mode and MAXLINES.
  const std::string cmd = std::string("'") + MAKEHELP_PROGRAM + "' " + Mode + " '" + src.string() + "' '" +
                          Output.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code; WEXITSTATUS takes the code out of it.
  return {WEXITSTATUS(status), ReadFile(err)};
}

// Takes a string rather than a char because a Cyrillic letter is two bytes in UTF-8.
std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST(MakeHelp, WritesCp866WithCrLfBetweenLines) {
  struct Case {
    const char* Name;
    std::string Mode, Source;
    std::string Bytes;  // CP866
  };
  // 31 letters are 62 bytes of UTF-8 but 31 bytes of CP866, so this case passes only if the limit
  // is applied after conversion.
  const std::string l31 = Repeat("ж", 31);
  const Case cases[] = {
      {"titles and sections, empty line kept", "topics", "Файлы\nВид\n-\nF3 - открыть\n\n-\nAlt+R: поворот\n",
       std::string(Rtl::CP("Файлы\r\nВид\r\n-\r\nF3 - открыть\r\n\r\n-\r\nAlt+R: поворот"))},
      {"source with CR LF and no final line end", "topics", "Т\r\n-\r\nа",
       std::string(Rtl::CP("Т\r\n-\r\nа"))},
      {"a line of exactly 31 characters", "topics", "Т\n-\n" + l31 + "\n",
       std::string(Rtl::CP("Т\r\n-\r\n")) + std::string(31, static_cast<char>(0xA6))},
      {"glyphs with a CP866 code of their own", "topics", "Т\n-\n► ◄ ▲ ▼ ← №\n",
       std::string(Rtl::CP("Т\r\n-\r\n► ◄ ▲ ▼ ← №"))},
      {"list with a link and its heading", "list 4", "<Мышь>\n\n<Мышь>\nруль\n",
       std::string(Rtl::CP("<Мышь>\r\n\r\n<Мышь>\r\nруль"))},
  };
  for (const Case& c : cases) {
    const fs::path out = Scratch() / "out.f1";
    const Outcome r = MakeHelp(c.Mode, c.Source, out);
    EXPECT_EQ(r.Code, 0) << c.Name << ": " << r.Errors;
    EXPECT_EQ(ReadFile(out), c.Bytes) << c.Name;
  }
}

TEST(MakeHelp, RefusesWhatTheViewerWouldShowWrongly) {
  struct Case {
    const char* Name;
    std::string Mode, Source;
    const char* Error;  // part of the message
  };
  // Sources are shaped to reach the fault they name. "Т1\n\n-\nа\n-\n" has two titles, one of them
  // empty, and two sections, so the counts agree and the empty title is the sole fault. Where a
  // source raises further faults, as "-\nа\n" does with 0 titles and 1 section, the search for
  // part of the message still finds the right one.
  const Case cases[] = {
      {"32 characters", "topics", "Т\n-\n" + Repeat("ж", 32) + "\n", "line of 32 characters"},
      {"no CP866 form", "topics", "Т\n-\nцена 5 €\n", "has no CP866 form"},
      {"the arrow is #26, a line end", "topics", "Т\n-\nAlt+O → модели\n", "ends a line"},
      {"♪ is CR", "topics", "Т\n-\n♪\n", "ends a line"},
      {"a tab", "topics", "Т\n-\nа\tб\n", "control character"},
      {"bad UTF-8", "topics", "Т\n-\n\xD0\n", "bad UTF-8"},
      {"byte order mark", "topics", "\xEF\xBB\xBFТ\n-\nа\n", "no CP866 form"},
      {"more titles than sections", "topics", "Т1\nТ2\n-\nа\n", "2 titles but 1"},
      {"more sections than titles", "topics", "Т1\n-\nа\n-\nб\n", "1 titles but 2"},
      {"no dash after the titles", "topics", "Т1\nТ2\n", "no \"-\" line"},
      {"no titles", "topics", "-\nа\n", "no topic titles"},
      {"an empty title", "topics", "Т1\n\n-\nа\n-\n", "empty topic title"},
      {"link without a heading", "list 10", "<Мышь>\nруль\n", "link without a heading"},
      {"too many lines for the menu", "list 3", "1\n2\n3\n4\n", "4 lines; the list loads 3"},
      {"empty source", "topics", "", "empty"},
  };
  for (const Case& c : cases) {
    const fs::path out = Scratch() / "out.f1";
    // Planted so that the check for a missing output means something: makehelp has to remove an
    // older file even when it refuses the source.
    WriteFile(out, "stale");
    const Outcome r = MakeHelp(c.Mode, c.Source, out);
    // A wrong command line exits with 2, so a mistake in Mode cannot pass for a refusal.
    EXPECT_EQ(r.Code, 1) << c.Name;
    EXPECT_NE(r.Errors.find(c.Error), std::string::npos) << c.Name << ": " << r.Errors;
    EXPECT_FALSE(fs::exists(out)) << c.Name << ": a failed build leaves no file";
  }
}

TEST(MakeHelp, NamesTheLineOfEveryFault) {
  const Outcome r = MakeHelp("topics", "Т\n-\nа → б\nхорошо\n" + Repeat("я", 40) + "\n", Scratch() / "out.f1");
  EXPECT_EQ(r.Code, 1);
  EXPECT_NE(r.Errors.find("src.txt:3:"), std::string::npos) << r.Errors;
  EXPECT_NE(r.Errors.find("src.txt:5: line of 40"), std::string::npos) << r.Errors;
  EXPECT_EQ(r.Errors.find("src.txt:4:"), std::string::npos) << r.Errors;
}

// The editor's help files as the viewer reads them: every source line is one loaded item (so none
// was cut), CR LF everywhere, and as many "-" sections as titles, each with some text.
TEST(EditorHelp, LoadsIntoTitlesAndSections) {
  Platform::InitHeadless("", false);
  for (const char* name : {"Zemlor.f1", "Model_ed.f1"}) {
    const fs::path host = fs::path(VORKAT_GAME_DIR) / "maps" / name;
    const std::string bytes = ReadFile(host);
    ASSERT_FALSE(bytes.empty()) << name;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // Checks both halves of the pair. The tests for the first and last byte come first, so
      // neither neighbour is read outside the string.
      const bool bare = (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) ||
                        (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
      EXPECT_FALSE(bare) << name << ": a line end that is not CR LF at byte " << i;
    }
    // Starts at 1 because the last line has no line end: two LF bytes mean three lines.
    std::size_t sourceLines = 1;
    for (char c : bytes) sourceLines += c == '\n';

    VGACtrls::PShortString items[2048] = {};
    Rtl::Integer count = 0;
    ASSERT_TRUE(VGACtrls::Load(Rtl::String(std::string("game\\maps\\") + name), count, 2048, items)) << name;
    EXPECT_EQ(static_cast<std::size_t>(count), sourceLines) << name;
    int titles = 0;
    while (titles < count && items[titles]->Str() != "-") ++titles;
    std::vector<int> sectionLines;
    // Starts at the first "-", so push_back has run before back() is used. With no "-" at all,
    // titles equals count and the loop is skipped.
    for (int i = titles; i < count; ++i) {
      if (items[i]->Str() == "-") sectionLines.push_back(0);
      else if (!items[i]->Str().empty()) ++sectionLines.back();
    }
    EXPECT_GT(titles, 1) << name;
    EXPECT_EQ(sectionLines.size(), static_cast<std::size_t>(titles)) << name;
    for (std::size_t k = 0; k < sectionLines.size(); ++k)
      EXPECT_GT(sectionLines[k], 0) << name << ": section " << k + 1 << " is empty";
    VGACtrls::FreeLines(items, count);
  }
}

// The game's help as the menu's list reads it: every source line one item, at most 256 of at most
// 31 characters, CR LF everywhere, and every "<" link with a later line of the same text (the
// heading a double click goes to) that has text below it.
TEST(GameHelp, LoadsIntoTheMenusListWithAHeadingForEveryLink) {
  Platform::InitHeadless("", false);
  const std::string bytes = ReadFile(fs::path(VORKAT_GAME_DIR) / "vorkat.f1");
  ASSERT_FALSE(bytes.empty());
  std::size_t sourceLines = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    sourceLines += bytes[i] == '\n';
    EXPECT_FALSE(bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) << "a bare LF at byte " << i;
  }
  VGACtrls::PShortString items[256] = {};
  Rtl::Integer count = 0;
  ASSERT_TRUE(VGACtrls::Load(Rtl::String("game\\vorkat.f1"), count, 256, items));
  EXPECT_EQ(static_cast<std::size_t>(count), sourceLines) << "more than 256 lines, or one was cut";
  int links = 0;
  for (int i = 0; i < count; ++i) {
    const std::string line = items[i]->Str();
    EXPECT_LE(line.size(), 31u) << "line " << i + 1;
    if (line.empty() || line[0] != '<') continue;
    int heading = -1;
    // Searches from the end, so the last line of the same text is the heading. With "<Мышь>", "",
    // "<Мышь>", "руль" the result is 2 for both i = 0, a link, and i = 2, the heading itself. The
    // search reaches i at the latest, so heading is not -1 afterwards.
    for (int k = count - 1; k >= 0 && heading < 0; --k)
      if (items[k]->Str() == line) heading = k;
    if (heading == i) continue;  // the heading itself
    ++links;
    EXPECT_GT(heading, i) << line;
    EXPECT_TRUE(heading + 1 < count && !items[heading + 1]->Str().empty()) << line << ": no text below its heading";
  }
  // Keeps the test from passing on a help text where the loop found few links or none to check.
  EXPECT_GE(links, 8);
  VGACtrls::FreeLines(items, count);
}

}  // namespace
