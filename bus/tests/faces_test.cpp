// Instrument faces: golden frames of every model at rest, mid-scale and past full scale, the
// needle at rest on the zero mark, the modes that hide an instrument, the hub of a dial at the
// screen's corner.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bus/busobj.h"
#include "graphics/colgraph.h"
#include "platform/platform.h"
#include "tests/common/golden.h"

namespace {

using BusObj::Bus;
using BusObj::Spidometr;
using BusObj::Tahometr;

const std::string FixtureFile = std::string(VORKAT_SOURCE_DIR) + "/bus/tests/faces.txt";

std::string FrameHash() {
  std::uint64_t h = 14695981039346656037ull;
  for (int i = 0; i < 64000; ++i) h = (h ^ ColGraph::Buffer[i]) * 1099511628211ull;
  char s[17];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(h));
  return s;
}

// A seed whose first draw picks model 2's rare variant.
Rtl::Longint RareSeed() {
  for (Rtl::Longint s = 0;; ++s) {
    Bus.StartRan = s;
    BusObj::BusInit(2);
    if (Bus.Auto == 2) return s;
  }
}

class Faces : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Platform::InitHeadless("", false);
    ColGraph::Copy = Rtl::TProgram::Game;
    ColGraph::UnitInit();
    ColGraph::InitGraph();
  }
  static void TearDownTestSuite() { ColGraph::CloseGraph(); }
  void SetUp() override {
    BusObj::UnitInit();
    ColGraph::ClearBuffer();
  }
  static void Init(int Model, Rtl::Longint Seed = 1) {
    Bus.StartRan = Seed;
    BusObj::BusInit(static_cast<Rtl::Integer>(Model));
  }
  static void Draw(double Speed, double Rpm) {
    ColGraph::ClearBuffer();
    Tahometr.Draw(Tahometr.X, Tahometr.Y, Rpm);
    Spidometr.Draw(Spidometr.X, Spidometr.Y, Speed);
  }
};

TEST_F(Faces, EveryModelMatchesItsGoldenFrames) {
  // VORKAT_UPDATE_FACES=1 writes the hashes of this build as the new fixtures.
  const bool update = std::getenv("VORKAT_UPDATE_FACES") != nullptr;
  const auto want = Golden::Read(FixtureFile);
  std::map<std::string, std::string> got;
  const Rtl::Longint rare = RareSeed();
  struct Model {
    const char* Name;
    int Id;
    Rtl::Longint Seed;
  } models[] = {{"m0", 0, 1}, {"m1", 1, 1}, {"m2", 2, 1}, {"m2rare", 2, rare},
                {"m3", 3, 1}, {"m4", 4, 1}, {"m5", 5, 1}, {"m6", 6, 1}};  // 6 after 5: 5's places
  const struct {
    const char* Name;
    double Speed, Rpm;
  } states[] = {{"rest", 0, 0}, {"mid", 3, 1500}, {"over", 8, 5000}};
  for (const auto& m : models) {
    Init(m.Id, m.Seed);
    if (std::string(m.Name) == "m2") {
      ASSERT_NE(Bus.Auto, 2);
    }
    for (const auto& s : states) {
      Draw(s.Speed, s.Rpm);
      const std::string key = std::string(m.Name) + "_" + s.Name;
      got[key] = FrameHash();
      if (!update) {
        EXPECT_EQ(got[key], want.count(key) ? want.at(key) : "") << key;
      }
    }
  }
  if (update) Golden::Write(FixtureFile, got);
  // The rare variant differs in its top zone only.
  EXPECT_NE(got["m2rare_mid"], got["m2_mid"]);
}

TEST_F(Faces, AtRestTheSpeedNeedlePointsAtTheZeroMark) {
  // The needle's tip at the angle of v = 0 (the first unit is compressed: Sp = 1/2).
  const struct {
    int Model;
    double Phi0, R, Q;
    int Colour;
  } cases[] = {{0, 0.9 * 0.5 - 4.5, 27, 22.5, 3},
               {1, 0.7854 * 0.5 - 3.927, 27.6, 23, 182},
               {2, 0.7854 * 0.5 - 3.927, 27.6, 23, 182},
               {3, 0.9 * 0.5 - 4.5, 28.8, 24, 30},
               {4, 0.7854 * 0.5 - 3.5343, 38.4, 32, 246}};
  for (const auto& c : cases) {
    Init(c.Model);
    Draw(0, 0);
    const int x = Spidometr.X + static_cast<int>(std::lround(c.R * std::cos(c.Phi0)));
    const int y = Spidometr.Y + static_cast<int>(std::lround(c.Q * std::sin(c.Phi0)));
    EXPECT_EQ(ColGraph::GetPixel(static_cast<Rtl::Integer>(x), static_cast<Rtl::Integer>(y)), c.Colour)
        << "model " << c.Model;
  }
}

TEST_F(Faces, ModeTwoDrawsNothingModeOneStillDraws) {
  Init(1);
  for (int mode = 0; mode <= 2; ++mode) {
    BusObj::IsSpeed = static_cast<Rtl::Byte>(mode);
    BusObj::IsObor = 0;
    ColGraph::ClearBuffer();
    Spidometr.Draw(Spidometr.X, Spidometr.Y, 2);
    bool any = false;
    for (int i = 0; i < 64000; ++i) any = any || ColGraph::Buffer[i] != 0;
    EXPECT_EQ(any, mode != 2) << "speedometer mode " << mode;
    BusObj::IsSpeed = 0;
    BusObj::IsObor = static_cast<Rtl::Byte>(mode);
    ColGraph::ClearBuffer();
    Tahometr.Draw(Tahometr.X, Tahometr.Y, 900);
    any = false;
    for (int i = 0; i < 64000; ++i) any = any || ColGraph::Buffer[i] != 0;
    EXPECT_EQ(any, mode != 2) << "tachometer mode " << mode;
  }
}

TEST_F(Faces, ModelSixSetUpFirstDrawsItsHubOnTheScreenOnly) {
  // Both dials stay at (0, 0): the hub shows its on-screen corner, nothing is written outside.
  Init(6);
  ASSERT_EQ(Spidometr.X, 0);
  ASSERT_EQ(Tahometr.Y, 0);
  Draw(0, 0);
  EXPECT_EQ(ColGraph::GetPixel(0, 0), 182);
  EXPECT_EQ(ColGraph::GetPixel(1, 1), 182);
  EXPECT_EQ(ColGraph::GetPixel(2, 2), 0);
  // A hub well inside the screen keeps its nine pixels.
  Init(5);
  Draw(0, 0);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      EXPECT_EQ(ColGraph::GetPixel(static_cast<Rtl::Integer>(Spidometr.X + dx), static_cast<Rtl::Integer>(Spidometr.Y + dy)), 182);
}

}  // namespace
