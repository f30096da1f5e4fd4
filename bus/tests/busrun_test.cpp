// busrun: arguments, exact state lines, and the same run from a saved map as from memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "bus/tests/fixtures.h"
#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

namespace {

using Args = std::vector<std::string>;

// Runs the busrun tool in process through BusRun::Main and compares its printed lines with the
// same scenario replayed in memory. RunTool captures standard output and hands back the exit code,
// and Lines splits the text so that each step can be indexed. The fixture starts the platform
// headless and makes the busrun_t directory, where tests save a map before passing its path to the
// tool. Expected state lines are formatted from the global Bus, so a recorded state is copied
// there first.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> v;
  std::istringstream in(Text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::string RunTool(const Args& a, int& Code) {
  ::testing::internal::CaptureStdout();
  Code = BusRun::Main(a);
  return ::testing::internal::GetCapturedStdout();
}

const BusFixtures::TScenario& Scenario(const std::string& Name) {
  for (const auto& s : BusFixtures::Scenarios())
    if (s.Name == Name) return s;
  // An unknown name throws, so a misspelt scenario fails its test at once.
  throw std::runtime_error(Name);
}

class BusRunTool : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::InitHeadless("", false);
    Rtl::MkDir("busrun_t");
    // Reading the result clears it, so the error from a directory that already exists does not
    // stay pending.
    Rtl::IOResult();
  }
};

TEST_F(BusRunTool, ArgumentsAreCheckedBeforeAnythingRuns) {
  const Args Good = {"--map", "m.rc", "--model", "3", "--seed", "-7", "--weather", "snow", "--commands", "c.rec"};
  BusRun::TOptions o;
  std::string e;
  ASSERT_TRUE(BusRun::ParseArgs(Good, o, e)) << e;
  EXPECT_EQ(o.Model, 3);
  EXPECT_EQ(o.Seed, -7);
  EXPECT_EQ(o.Weather, BusObj::wSnow);
  EXPECT_FALSE(o.Check);
  // -1 stands for no --steps given, which is why a negative count is refused below.
  EXPECT_EQ(o.Steps, -1);
  Args More = Good;
  More.insert(More.end(), {"--start", "10.5,20,-1.25", "--steps", "9", "--check"});
  ASSERT_TRUE(BusRun::ParseArgs(More, o, e)) << e;
  EXPECT_TRUE(o.HasStart);
  EXPECT_EQ(o.StartX, 10.5);
  EXPECT_EQ(o.StartY, 20);
  EXPECT_EQ(o.StartAngle, -1.25);
  EXPECT_EQ(o.Steps, 9);
  EXPECT_TRUE(o.Check);
  // Each pair is appended to arguments that are already valid, so a repeated option must be
  // checked too. Model 6 is refused here although BusInit accepts it, and coordinates such as
  // 40000 and -32769 lie outside the 16-bit range.
  const std::vector<std::pair<std::string, std::string>> Bad = {
      {"--model", "6"}, {"--model", "x"}, {"--weather", "fog"}, {"--seed", "99999999999"},
      {"--start", "1,2"}, {"--steps", "-1"}, {"--colour", "red"}, {"--start", "nan,2,0"},
      {"--start", "1,inf,0"}, {"--start", "1,2,-inf"}, {"--start", "1,2,nan"}, {"--start", "40000,2,0"},
      {"--start", "1,-32769,0"}, {"--start", "1e300,2,0"}};
  for (const auto& [k, v] : Bad) {
    Args a = Good;
    a.push_back(k);
    a.push_back(v);
    BusRun::TOptions b;
    EXPECT_FALSE(BusRun::ParseArgs(a, b, e)) << k << " " << v;
  }
  // A bad pose is one line on standard error and exit code 2, before the map is read.
  {
    Args a = Good;
    a.insert(a.end(), {"--start", "nan,0,0"});
    ::testing::internal::CaptureStderr();
    int Code = 0;
    RunTool(a, Code);
    const std::string Err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Code, 2);
    EXPECT_EQ(std::count(Err.begin(), Err.end(), '\n'), 1) << Err;
  }
  // Drops the last two entries, --commands and its file, so Good must keep them at the end.
  Args Missing(Good.begin(), Good.end() - 2);
  EXPECT_FALSE(BusRun::ParseArgs(Missing, o, e));
  int Code = 0;
  RunTool(Missing, Code);
  EXPECT_EQ(Code, 2);
  // These arguments parse, but the map does not exist: a failure while running gives 1, bad
  // arguments give 2.
  RunTool({"--map", "busrun_t/none.rc", "--model", "0", "--seed", "1", "--weather", "normal", "--commands", "x"}, Code);
  EXPECT_EQ(Code, 1);
}

TEST_F(BusRunTool, PrintsTheExactStateOfEveryStepOfASavedMap) {
  for (const char* Name : {"maz_manual_stop", "maz_manual_check", "volzh_crash"}) {
    const BusFixtures::TScenario& S = Scenario(Name);
    const BusFixtures::TTrace T = BusFixtures::Replay(S, BusFixtures::CommandFile(S));
    // The same map through its files.
    S.BuildMap();
    ASSERT_TRUE(TestMaps::Save("busrun_t/map.rc"));
    // Indexed by the weather value, so the order must match TWeather.
    static const char* const W[] = {"normal", "rain", "snow"};
    Args a = {"--map", "busrun_t/map.rc", "--model", std::to_string(S.Options.Model), "--seed",
              std::to_string(S.Options.Seed), "--weather", W[S.Options.Weather], "--commands", BusFixtures::CommandFile(S)};
    if (S.Options.Check) a.push_back("--check");
    int Code = -1;
    const std::vector<std::string> Out = Lines(RunTool(a, Code));
    ASSERT_EQ(Code, 0);
    // One line for each step, then the closing end line.
    ASSERT_EQ(Out.size(), T.States.size() + 1) << Name;
    for (std::size_t i = 0; i < T.States.size(); ++i) {
      // StateLine formats the global Bus. Steps count from 1, so States[0] belongs to step 1.
      BusObj::Bus = T.States[i];
      ASSERT_EQ(Out[i], BusRun::StateLine(static_cast<Rtl::Longint>(i + 1))) << Name << " step " << i + 1;
    }
    // Reals are hexadecimal floats: they read back to the same bits.
    std::istringstream first(Out[0]);
    long step = 0;
    // Read as text and converted by strtod, because stream extraction into a double does not
    // reliably take hexadecimal floats.
    std::string x;
    first >> step >> x;
    EXPECT_EQ(step, 1);
    EXPECT_EQ(std::strtod(x.c_str(), nullptr), T.States[0].X);
    std::string Header;
    std::vector<std::uint64_t> Want;
    ASSERT_TRUE(BusFixtures::ReadHashFile(BusFixtures::HashFile(S), Header, Want));
    char End[128];
    std::snprintf(End, sizeof End, "end steps=%zu won=%d crashed=%d hash=%016llx", Want.size(), T.Result.Won ? 1 : 0,
                  T.Result.Crashed ? 1 : 0, static_cast<unsigned long long>(Want.back()));
    EXPECT_EQ(Out.back(), End) << Name;
  }
}

TEST_F(BusRunTool, GivenPoseAndStepCount) {
  BusFixtures::EmptyMap();
  ASSERT_TRUE(TestMaps::Save("busrun_t/empty.rc"));
  const BusFixtures::TScenario& S = Scenario("maz_manual_stop");
  int Code = -1;
  const std::vector<std::string> Out =
      Lines(RunTool({"--map", "busrun_t/empty.rc", "--model", "1", "--seed", "5", "--weather", "rain", "--commands",
                     BusFixtures::CommandFile(S), "--start", "5000.25,4000,0.5", "--steps", "3"},
                    Code));
  ASSERT_EQ(Code, 0);
  ASSERT_EQ(Out.size(), 4u);
  // Standing still in the first steps: the pose is the given one, the heading turned round.
  std::istringstream in(Out[2]);
  long step;
  std::string x, y, a;
  in >> step >> x >> y >> a;
  EXPECT_EQ(step, 3);
  EXPECT_EQ(std::strtod(x.c_str(), nullptr), 5000.25);
  EXPECT_EQ(std::strtod(y.c_str(), nullptr), 4000);
  // The bus heading is the negated start angle, so 0.5 comes back as -0.5.
  EXPECT_EQ(std::strtod(a.c_str(), nullptr), -0.5);
  // rfind from position 0 is a prefix test; the hash itself is left open.
  EXPECT_EQ(Out[3].rfind("end steps=3 won=0 crashed=0 hash=", 0), 0u) << Out[3];
}

}  // namespace
