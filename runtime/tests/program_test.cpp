// Program start, parameters, console lines, exit and the time-of-day seed.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/platform.h"
#include "runtime/rtl.h"
#include "runtime/tests/tempdir.h"

namespace {

// Runs the runtime's start, parameter, console, exit and seeding calls and checks the process-wide
// state they leave, such as the heap size, RandSeed and DosError. Tests that need files use this
// fixture for a fresh current folder; the others are plain tests. Calls that end the process run
// in a death test's child.
class Program : public TempDirTest {};

TEST_F(Program, StartupKeepsTheProgramsOwnParameters) {
  Touch("s.txt", "wait 1\n");
  std::string script = (Dir / "s.txt").string();
  // Startup takes out --headless and --heap with their values. The other three stay in order, the
  // unknown option and the empty text included.
  std::string args[] = {"prog", "--headless", script, "--heap", "100000", "мапа.rc", "--x", ""};
  char* argv[8];
  // The pointers lead into args, which must stay alive and unchanged while argv is used.
  for (int i = 0; i < 8; ++i) argv[i] = args[i].data();
  Rtl::Startup(8, argv, "prog");
  EXPECT_EQ(Platform::HeapSize(), 100000);
  ASSERT_EQ(Rtl::ParamCount(), 3);
  EXPECT_EQ(Rtl::ParamStr(1), Rtl::CP("мапа.rc"));  // host UTF-8 becomes CP866
  EXPECT_EQ(Rtl::ParamStr(2).View(), "--x");
  EXPECT_EQ(Rtl::ParamStr(3).View(), "");
  // Numbers outside the range also give an empty text, so only ParamCount tells them from an empty
  // parameter.
  EXPECT_EQ(Rtl::ParamStr(4).View(), "");
  EXPECT_EQ(Rtl::ParamStr(-1).View(), "");
  Rtl::String self = Rtl::ParamStr(0);
  EXPECT_EQ(self.View().substr(0, 3), "C:\\");
  // The name is that of the running test binary, not the "prog" passed in, so renaming the binary
  // breaks this check.
  EXPECT_EQ(self.View().substr(self.Length() - 17), "\\rtl_program_test");
  // Startup left the nominal heap at 100000 for the whole process.
  Platform::SetHeapSize(16 * 1024 * 1024);
}

TEST(Console, LinesAreShownAsUtf8) {
  ::testing::internal::CaptureStdout();
  Rtl::WriteLn(Rtl::CP("Свободно: 5 байт"));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Свободно: 5 байт\n");
  ::testing::internal::CaptureStderr();
  Rtl::ErrWriteLn(Rtl::CP("Ошибка ░"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Ошибка ░\n");
}

TEST(ConsoleDeath, HaltEndsWithItsCodeAfterTheLinesWritten) {
  EXPECT_EXIT(
      {
        Rtl::WriteLn("bye");
        Rtl::Halt(7);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EXIT(Rtl::Halt(), ::testing::ExitedWithCode(0), "");
}

TEST(Randomize, SeedsFromTheTimeOfDay) {
  Platform::InitHeadless("", false);  // the virtual clock starts at 12:00:00
  std::uint16_t h, m, s, c;
  Platform::GetTime(h, m, s, c);
  // Cleared first, so that the seed checked below must come from Randomize.
  Rtl::RandSeed = 0;
  Rtl::Randomize();
  // (hour shl 24) or (minute shl 16) or (second shl 8) or hundredths
  EXPECT_EQ(Rtl::RandSeed, (std::uint32_t(h) << 24) | (std::uint32_t(m) << 16) | (std::uint32_t(s) << 8) | c);
  EXPECT_NE(Rtl::RandSeed, 0u);
}

}  // namespace

namespace {

TEST_F(Program, UnitInitRestoresTheStartValues) {
  Touch("a.txt");
  Touch("b.txt");
  Rtl::TSearchRec r;
  Rtl::FindFirst("*.txt", 0, r);
  ASSERT_EQ(Rtl::DosError, 0);
  Rtl::File f;
  Rtl::Assign(f, "missing");
  // The file does not exist, so this leaves an I/O error pending for UnitInit to clear.
  Rtl::Reset(f, 1);
  Rtl::RandSeed = 77;
  Rtl::UnitInit();
  EXPECT_EQ(Rtl::RandSeed, 0u);
  EXPECT_EQ(Rtl::PeekIOResult(), 0);
  EXPECT_EQ(Rtl::DosError, 0);
  Rtl::FindNext(r);  // the search was ended
  // The second match was still to come, so 18 here shows that UnitInit closed the search.
  EXPECT_EQ(Rtl::DosError, 18);
}

}  // namespace
