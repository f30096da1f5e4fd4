// The sample records of the ready game folder: each carries its track unchanged, names the
// autopilot and its bus, weather and seed, replays to the finish on its own copy of the track and
// on the track itself, and is the same run, byte for byte, as the committed hash says (the same
// on every machine, compiler and build).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "content/records/samples.h"
#include "content/tracks/tracks.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

std::uint64_t Fnv(const fs::path& P) {
  std::ifstream F(P, std::ios::binary);
  std::uint64_t h = 1469598103934665603ull;
  for (std::istreambuf_iterator<char> i(F), e; i != e; ++i) h = (h ^ static_cast<unsigned char>(*i)) * 1099511628211ull;
  return h;
}

// "name file-hash state-hash" lines.
std::map<std::string, std::pair<std::string, std::string>> Committed() {
  std::map<std::string, std::pair<std::string, std::string>> m;
  std::ifstream F(std::string(VORKAT_SOURCE_DIR) + "/content/records/tests/records.hashes");
  std::string line;
  while (std::getline(F, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string n, a, b;
    s >> n >> a >> b;
    m[n] = {a, b};
  }
  return m;
}

std::string Hex(std::uint64_t v) {
  char b[20];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
  return b;
}

class SampleRecords : public ::testing::Test {
 protected:
  fs::path Cwd;
  static void SetUpTestSuite() {}
  void SetUp() override {
    Cwd = fs::current_path();
    fs::current_path(VORKAT_GAME_DIR);
    Platform::InitHeadless("", false);
    Samples::Start();
  }
  void TearDown() override {
    Samples::Stop();
    fs::current_path(Cwd);
  }
};

TEST_F(SampleRecords, CarryTheirTrackAndReplayToTheFinishOnBoth) {
  const auto Hashes = Committed();
  std::ostringstream Actual;
  for (const Samples::TPlan& P : Samples::Plans()) {
    SCOPED_TRACE(P.Record);
    const std::string Rec = std::string("records\\") + P.Record;
    const std::string Track = "maps\\" + Tracks::FileNameOf(P.Track);
    // The map part is the track as stored.
    Rtl::String R(Rec), T(Track);
    ASSERT_TRUE(Models::OpenMap(R));
    EXPECT_TRUE(Models::EqualMap(T));
    // The header.
    Rtl::Longint At = 0;
    ASSERT_TRUE(Vorkat::ReadRecordFile(R, At));
    EXPECT_EQ(Vorkat::Racer->Name, Rtl::CP("Автопилот"));
    EXPECT_EQ(Vorkat::Racer->Bus, P.Bus);
    EXPECT_EQ(Vorkat::Racer->Wth, P.Weather);
    EXPECT_EQ(+Vorkat::Racer->StartRan, P.Seed);
    EXPECT_GT(+Vorkat::Racer->Takts, 500);
    EXPECT_GT(+Vorkat::Racer->Dist, 200);
    // To the finish on its own copy and on the track.
    std::uint64_t Own = 0, OnTrack = 0;
    EXPECT_TRUE(Samples::Replays(Rec, "", &Own));
    EXPECT_TRUE(Samples::Replays(Rec, Track, &OnTrack));
    EXPECT_EQ(Own, OnTrack);
    const std::string File = Hex(Fnv(fs::path("records") / P.Record)), State = Hex(Own);
    Actual << P.Record << ' ' << File << ' ' << State << '\n';
    const auto it = Hashes.find(P.Record);
    if (it == Hashes.end()) {
      ADD_FAILURE() << "no committed hash";
      continue;
    }
    EXPECT_EQ(it->second.first, File) << "the record's bytes";
    EXPECT_EQ(it->second.second, State) << "the bus at the end of the replay";
  }
  std::cout << Actual.str();
}

// Among the records: manual and automatic buses, and one in snow.
TEST(SampleRecordPlans, CoverSeveralBusesAndSnow) {
  int Manual = 0, Automatic = 0, Snow = 0;
  for (const Samples::TPlan& P : Samples::Plans()) {
    (P.Bus == 0 || P.Bus == 1 || P.Bus == 4 ? Manual : Automatic) += 1;
    Snow += P.Weather == BusObj::wSnow;
    for (int t = 0; t < Tracks::Count(); ++t)
      EXPECT_NE(std::string(P.Record).substr(0, std::string(P.Record).find('.')),
                Tracks::FileNameOf(t).substr(0, Tracks::FileNameOf(t).find('.')));
  }
  EXPECT_GE(Manual, 2);
  EXPECT_GE(Automatic, 2);
  EXPECT_GE(Snow, 1);
}

}  // namespace
