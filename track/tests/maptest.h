// Shared fixture of the map tests: a scratch folder under the build folder, byte builders.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

namespace MapTest {

using Bytes = std::vector<std::uint8_t>;

// Little-endian byte builder for hand-made files.
struct Build {
  Bytes B;
  Build& b(int v) { B.push_back(static_cast<std::uint8_t>(v)); return *this; }
  Build& w(int v) { b(v & 0xFF); return b((v >> 8) & 0xFF); }
  Build& str(const std::string& s) { b(static_cast<int>(s.size())); for (char c : s) b(c); return *this; }
  Build& zeros(int n) { while (n-- > 0) b(0); return *this; }
};

// The tail of a map file behind the lines: start, heading, finish, reserved, colours, He, DefTex, DefY.
inline Build& Tail(Build& M, int Sx, int Sy, int A, int Fx1, int Fy1, int Fx2, int Fy2,
                   const int (&Rgb)[9], int He, int DefTex, int DefY) {
  M.w(Sx).w(Sy).b(A).w(Fx1).w(Fy1).w(Fx2).w(Fy2).b(0);
  for (int c : Rgb) M.b(c);
  return M.b(He).b(DefTex).b(DefY);
}

// One scratch folder per test (an 8.3 name from the test's name), so tests can run in parallel.
inline std::string Dir = "tmp_models";
inline std::string ScratchName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::uint32_t h = 2166136261u;
  for (const char* p : {info->test_suite_name(), ".", info->name()})
    for (; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  char name[9];
  std::snprintf(name, sizeof name, "M%07X", h & 0xFFFFFFFu);
  return name;
}

// DOS name of a file in the scratch folder.
inline std::string In(const std::string& Name) { return std::string(Dir) + "\\" + Name; }
inline std::filesystem::path HostIn(const std::string& Name) {
  return std::filesystem::path(Dir) / Name;
}

class MapFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Platform::InitHeadless("", false); }
  void SetUp() override {
    Dir = ScratchName();
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directory(Dir);
    Models::Copy = Rtl::TProgram::Game;
    TestMaps::Begin();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(Dir, std::filesystem::perms::all, ec);
    std::filesystem::remove_all(Dir, ec);
  }
  // Loads a hand-made map file through StandRead.
  static void StandReadBytes(const Bytes& Data) {
    ASSERT_TRUE(TestMaps::WriteFile(In("m.rc"), Data));
    Rtl::IOResult();
    Rtl::Assign(Models::F, In("m.rc"));
    Rtl::Reset(Models::F, 1);
    ASSERT_EQ(Rtl::IOResult(), 0);
    Models::FPos = 0;
    Models::FSize = Rtl::FileSize(Models::F);
    Models::StandRead();
    Rtl::Close(Models::F);
    Rtl::IOResult();
  }
};

}  // namespace MapTest
