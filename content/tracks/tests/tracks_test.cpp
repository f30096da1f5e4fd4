// The default tracks of the ready game folder: each loads, saves again to the same four files,
// names usable textures within the map's budget, and can be driven along its centre line from a
// start clear of the walls to a stop inside the finish.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "bus/busobj.h"
#include "content/tracks/tracks.h"
#include "pictures/pictures.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

Rtl::String Dos(const fs::path& P) {
  std::string S = "C:" + P.string();
  for (char& c : S)
    if (c == '/') c = '\\';
  return Rtl::String(S);
}

Bytes ReadAll(const fs::path& P) {
  std::ifstream F(P, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(F), {});
}

class DefaultTracks : public ::testing::TestWithParam<int> {
 protected:
  fs::path Game = fs::path(VORKAT_GAME_DIR), Dir;
  void SetUp() override {
    Platform::InitHeadless("", false);
    Rtl::UnitInit();
    Models::Copy = Rtl::TProgram::Game;
    Models::UnitInit();
    Models::SetLandscapeRGB = [](Rtl::Byte, Rtl::Byte, Rtl::Byte, Rtl::Byte) {};
    BusObj::UnitInit();
    Models::AllocMap();
    Dir = fs::temp_directory_path() / ("tracks-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override {
    Models::FreeMap();
    fs::remove_all(Dir);
  }
  std::string Name() const { return Tracks::FileNameOf(GetParam()); }
  bool Load() {
    Rtl::String N = Dos(Game / "maps" / Name());
    return Models::OpenMap(N);
  }
};

TEST_P(DefaultTracks, LoadsAndSavesToTheSameFiles) {
  ASSERT_TRUE(Load());
  Rtl::String Here = Dos(Game / "maps" / Name());
  EXPECT_TRUE(Models::EqualMap(Here));
  Rtl::String Copy = Dos(Dir / Name());
  ASSERT_TRUE(Models::SaveMap(Copy));
  const std::string Base = Name().substr(0, Name().size() - 2);
  for (const char* Ext : {"rc", "D3D", "RCM", "RCT"}) {
    SCOPED_TRACE(Ext);
    const Bytes A = ReadAll(Game / "maps" / (Base + Ext)), B = ReadAll(Dir / (Base + Ext));
    EXPECT_GT(A.size(), 2u);
    EXPECT_TRUE(A == B);
  }
  // Freshly built (and put in the saved order), it is the same map as the stored one.
  Tracks::Build(GetParam());
  Rtl::String Fresh = Dos(Dir / "fresh.rc");  // a DOS name: 8.3
  ASSERT_TRUE(Models::SaveMap(Fresh));
  EXPECT_TRUE(Models::EqualMap(Here)) << "the build folder's track is not what the generator makes";
}

TEST_P(DefaultTracks, NamesUsableTexturesWithinTheBudget) {
  ASSERT_TRUE(Load());
  std::set<int> Used;
  for (int i = 0; i < Models::Map.DataL->Count; ++i)
    if ((Models::Map.DataL->Lines[i].Kind & 3) != Models::kFlat) Used.insert(Models::Map.DataL->Lines[i].Texture);
  Rtl::Longint Total = 0;
  for (int Slot : Used) {
    ASSERT_LT(Slot, 16);
    const std::string N = Models::Map.TxrNames[Slot].Str();
    Rtl::Longint X = 0, Y = 0;
    EXPECT_TRUE(Pictures::IsTexture(Dos(Game / "textures" / N), X, Y)) << N;
    Total += X * Y;
  }
  EXPECT_LE(Total, 65536);
}

// The bus placed along the centre line, heading along the road, touches nothing from the start
// to the far side of the finish, and the stop point lies inside the finish.
TEST_P(DefaultTracks, CentreLineIsClearFromStartToFinish) {
  const Tracks::TTrack T = Tracks::Build(GetParam());
  const Models::TMap& M = *Models::Map.DataL;
  for (Rtl::Byte Model = 0; Model < 5; ++Model) {
    BusObj::Bus.StartRan = 1;
    BusObj::BusInit(Model);
    BusObj::Bus.X = M.Start.X;
    BusObj::Bus.Y = M.Start.Y;
    BusObj::Bus.Angle = -M.Start.Angle;
    EXPECT_FALSE(BusObj::Crash(BusObj::Bus.X, BusObj::Bus.Y, BusObj::Bus.Angle)) << "start, bus " << int(Model);
  }
  // From the start point on, up to the stop.
  std::size_t First = 0;
  double Best = 1e18;
  for (std::size_t i = 0; i < T.Centre.size(); ++i) {
    const double d = (T.Centre[i].X - M.Start.X) * (T.Centre[i].X - M.Start.X) +
                     (T.Centre[i].Y - M.Start.Y) * (T.Centre[i].Y - M.Start.Y);
    if (d < Best) Best = d, First = i;
  }
  int Checked = 0;
  bool ReachedStop = false;
  for (std::size_t i = First; i + 1 < T.Centre.size() && !ReachedStop; ++i) {
    const auto& P = T.Centre[i];
    const auto& Q = T.Centre[i + 1];
    const double A = Rtl::ArcTan((Q.Y - P.Y) / (Q.X - P.X)) + (Q.X < P.X ? 3.141592653589793 : 0);
    for (int k = 0; k < 4; ++k) {
      const double x = P.X + (Q.X - P.X) * k / 4, y = P.Y + (Q.Y - P.Y) * k / 4;
      BusObj::Bus.X = x;
      BusObj::Bus.Y = y;
      ASSERT_FALSE(BusObj::Crash(x, y, A)) << "at (" << x << ", " << y << ")";
      ++Checked;
      if ((x - T.Stop.X) * (x - T.Stop.X) + (y - T.Stop.Y) * (y - T.Stop.Y) < 1) ReachedStop = true;
    }
    if (P.X == T.Stop.X && P.Y == T.Stop.Y) ReachedStop = true;
  }
  EXPECT_TRUE(ReachedStop);
  EXPECT_GT(Checked, 20);
  EXPECT_TRUE(M.Finish.X1 <= T.Stop.X && T.Stop.X <= M.Finish.X2 && M.Finish.Y1 <= T.Stop.Y && T.Stop.Y <= M.Finish.Y2);
}

INSTANTIATE_TEST_SUITE_P(Each, DefaultTracks, ::testing::Range(0, 4),
                         [](const auto& I) { return Tracks::FileNameOf(I.param).substr(0, Tracks::FileNameOf(I.param).size() - 3); });

// What sets the tracks apart: the town's high walls and the arches they carry, the city's
// thousands of lines, and a model library the objects use.
TEST(DefaultTrackContent, EachTrackHasItsOwnCharacter) {
  Platform::InitHeadless("", false);
  Models::Copy = Rtl::TProgram::Game;
  Models::UnitInit();
  Models::AllocMap();
  auto Kinds = [](Rtl::Byte K) {
    int n = 0;
    for (int i = 0; i < Models::Map.DataL->Count; ++i) n += (Models::Map.DataL->Lines[i].Kind & 3) == K;
    return n;
  };
  Tracks::Build(0);
  const int TrainingLines = Models::Map.DataL->Count;
  EXPECT_GT(Kinds(Models::kFlat), 0);
  Tracks::Build(1);
  EXPECT_GT(Kinds(Models::kHWall), 100);
  const int Arches = Kinds(Models::kArc);
  EXPECT_GE(Arches, 5);
  Models::MakeArcs();
  EXPECT_EQ(Kinds(Models::kArc), Arches);
  for (int i = 0; i < Models::Map.DataL->Count; ++i) {
    if ((Models::Map.DataL->Lines[i].Kind & 3) == Models::kArc) {
      EXPECT_EQ(Models::Map.DataL->Lines[i].Kind, Models::kArc) << "an arch of the town stands on its own posts";
    }
  }
  Tracks::Build(3);
  EXPECT_GT(Models::Map.DataL->Count, 2000);
  EXPECT_LT(TrainingLines, 400);
  for (int t = 0; t < 4; ++t) {
    Tracks::Build(t);
    const Models::TObjects& O = *Models::Map.DataO;
    EXPECT_GT(O.Count, 10);
    for (int i = 0; i < O.Count; ++i) EXPECT_LT(O.Points[i].Index, Models::Map.DataM->Count);
    for (int m = 0; m < Models::Map.DataM->Count; ++m) EXPECT_GT(Models::Map.DataM->Models[m].Count, 4);
  }
  Models::FreeMap();
}

}  // namespace
