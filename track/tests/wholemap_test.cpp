// Whole maps: OpenMap, SaveMap, EqualMap and NewMap on the four files.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <tuple>

#include "track/tests/maptest.h"

using namespace MapTest;
using Models::Map;

namespace {

// Checks whole maps as they travel between the global Map and four files on disk: the map file and
// its companions D3D, RCM and RCT. Tests fill Map through TestMaps, call SaveMap, OpenMap, NewMap
// or EqualMap with a name, then look at the memory, the raw bytes or both. SaveMap sorts the lines
// of Map itself, so a line index used after a save refers to the sorted order. EqualMap compares
// the memory with the files and is the usual final check.
constexpr double Pi = 3.141592653589793;

// The helpers work on the global Map and on files in the test's folder. In gives the path handed
// to the map code, while HostIn gives the one used with std::filesystem.
class WholeMap : public MapFixture {
 protected:
  // The corridor with a model, two objects, textures and per-line texture settings.
  static void RichMap() {
    TestMaps::Corridor();
    TestMaps::AddModel(Rtl::CP("Столб").View(), {{0x00, 0x0F, 0x00}, {0x0F, 0x00, 0x77}});
    TestMaps::AddModel(Rtl::CP("Куб").View(), {{0x01, 0x23, 0x45}});
    TestMaps::AddObject(0, 950, 990, 0.25);
    // Just below a full turn, an angle that any coarse rounding would change. The round-trip test
    // expects this exact double back, so object angles must be stored in full, unlike the start's
    // heading, which has one byte.
    TestMaps::AddObject(1, 1250, 1010, 2 * Pi - 1e-9);
    TestMaps::SetTexture(0, "brick.txr");
    TestMaps::SetTexture(15, "grass.txr");
    Models::TMap& D = *Map.DataL;
    for (int i = 0; i < D.Count; ++i) {
      D.Lines[i].Texture = static_cast<Models::Byte>(i % 3 == 0 ? 15 : 0);
      D.Lines[i].CountX = static_cast<Models::Byte>(1 + i);
      D.Lines[i].CountY = static_cast<Models::Byte>(99 - i);
    }
    Map.He = 17;
    Map.DefTex = 2;
    Map.DefY = 3;
  }
  static Rtl::String Name(const std::string& N) { return Rtl::String(In(N)); }
  // Returns a copy, so a list taken before a load or another save stays as it was and can be
  // compared with the new state.
  static std::vector<Models::TLine> Lines() {
    const Models::TMap& D = *Map.DataL;
    return std::vector<Models::TLine>(D.Lines, D.Lines + D.Count);
  }
  // The order is fixed: map, models, objects, textures. Tests pick single files by index, such as
  // [3] for the RCT file, so a change here must be carried over to them.
  static std::vector<Bytes> FourFiles(const std::string& Base) {
    return {TestMaps::ReadFile(In(Base + ".rc")), TestMaps::ReadFile(In(Base + ".D3D")),
            TestMaps::ReadFile(In(Base + ".RCM")), TestMaps::ReadFile(In(Base + ".RCT"))};
  }
};

// A map file with run records behind its map data: 'R', a 58-byte header, some commands.
Bytes WithRecords(Bytes Map) {
  // Adds 67 bytes in all: the mark, then 58 + 8 bytes of value 1. The map data in front stays
  // untouched, which lets EqualMap still accept the file.
  Map.push_back('R');
  Map.resize(Map.size() + 58 + 8, 1);
  return Map;
}

// Compares the full value of all eight fields. CompareLines can't stand in for it, since that
// looks only at the low bytes of the coordinates and would take X1 = 1 and X1 = 257 for the same.
bool SameLine(const Models::TLine& A, const Models::TLine& B) {
  return std::tie(A.X1, A.Y1, A.X2, A.Y2, A.Kind, A.Texture, A.CountX, A.CountY) ==
         std::tie(B.X1, B.Y1, B.X2, B.Y2, B.Kind, B.Texture, B.CountX, B.CountY);
}

TEST_F(WholeMap, SaveThenEqualThenLoadGivesTheSameMap) {
  RichMap();
  Rtl::String name = Name("track.rc");
  ASSERT_TRUE(Models::SaveMap(name));
  EXPECT_TRUE(Models::EqualMap(name));
  std::vector<Bytes> files = FourFiles("track");
  // A fixed 28 bytes plus 8 per line: a two-byte line count in front, the lines, then 26 bytes for
  // start, finish, colours and defaults. Nine lines make 100 bytes.
  EXPECT_EQ(files[0].size(), 28u + 8u * Map.DataL->Count);
  // One byte for the model count, then for each model a length byte, the name, a segment count and
  // 3 bytes per segment. The Cyrillic names take one byte per letter, so the sum is 1 + 13 + 8 =
  // 22.
  EXPECT_EQ(files[1].size(), 1u + (1 + 5 + 1 + 6) + (1 + 3 + 1 + 3));
  EXPECT_EQ(files[2].size(), 2u + 13u * 2);
  // Sixteen length bytes, one per texture slot even when it is empty, then the two 9-letter names
  // and 3 bytes per line for texture and repetitions: 16 + 18 + 27 = 61 for nine lines.
  EXPECT_EQ(files[3].size(), 16u + 9 + 9 + 3u * Map.DataL->Count);

  // Taken after the save, when the lines are already sorted. A copy from before it could hold them
  // in another order than the file and fail the comparison by index below.
  std::vector<Models::TLine> saved = Lines();
  TestMaps::Begin();
  ASSERT_TRUE(Models::OpenMap(name));
  EXPECT_TRUE(Map.Valid);
  std::vector<Models::TLine> loaded = Lines();
  ASSERT_EQ(loaded.size(), saved.size());
  for (std::size_t i = 0; i < saved.size(); ++i) EXPECT_TRUE(SameLine(loaded[i], saved[i])) << i;
  EXPECT_EQ(Map.DataM->Count, 2);
  EXPECT_EQ(Map.DataM->Models[0].Name, Rtl::CP("Столб"));
  EXPECT_EQ(Map.DataM->Models[1].Lines[0].Z, 0x45);
  EXPECT_EQ(Map.DataO->Count, 2);
  // Packed fields are read by value: a reference to an unaligned field is not allowed.
  EXPECT_EQ(double{Map.DataO->Points[1].Angle}, 2 * Pi - 1e-9);
  EXPECT_EQ(Models::Integer{Map.DataO->Points[1].X}, 1250);
  EXPECT_EQ(Map.TxrNames[15].Str(), "grass.txr");
  EXPECT_EQ(std::tie(Map.He, Map.DefTex, Map.DefY), std::make_tuple(17, 2, 3));
  // The plan view is centred on the start (1000 - 200, rounded to hundreds).
  EXPECT_EQ(std::tie(Map.ShX, Map.ShY), std::make_tuple(800, 800));
  EXPECT_TRUE(Models::EqualMap(name));
  // A second save over the first replaces the files.
  Map.He = 18;
  ASSERT_TRUE(Models::SaveMap(name));
  // The wall height lies behind the lines, so its offset moves by 8 with each one: 25 in a map
  // without lines, 97 with nine.
  EXPECT_EQ(TestMaps::ReadFile(In("track.rc"))[25 + 8 * Map.DataL->Count], 18);
}

TEST_F(WholeMap, LinesAreSavedInSortOrder) {
  using namespace Models;
  // Walls, then high walls, flat lines, arches; inside a kind the low bytes decide,
  // so X1 = 256 (low byte 0) comes before X1 = 1.
  TestMaps::AddLine(1, 0, 0, 0, kArc);
  TestMaps::AddLine(1, 0, 0, 0, kFlat);
  TestMaps::AddLine(1, 5, 0, 0, kWall);
  TestMaps::AddLine(256, 9, 0, 0, kWall);
  TestMaps::AddLine(1, 0, 0, 0, kHWall);
  TestMaps::AddLine(1, 5, 0, 0, kWall, 0, 1, 2);
  TestMaps::AddLine(1, 5, 0, 0, kWall, 0, 1, 1);
  TestMaps::AddLine(1, 4, 0, 300, kWall);
  // Its X1 of 0 puts it before the other arch only if the end and far marks are ignored in the
  // ranking; were they part of the kind, the two arches could come out the other way round.
  TestMaps::AddLine(0, 0, 0, 0, kArc | kEnd12 | kFar);
  Rtl::String name = Name("sort.rc");
  ASSERT_TRUE(SaveMap(name));
  std::vector<TLine> got = Lines();
  // Three walls share the point (1, 5) and are told apart only by CountY, the last field of the
  // order, so the one with 2 ends behind the two with 1. The wall with Y1 = 4 precedes them
  // although its Y2 is larger, because Y1 is compared first.
  struct Want { int X1, Y1, Y2, Kind, CountY; } want[] = {
      {256, 9, 0, kWall, 1}, {1, 4, 300, kWall, 1}, {1, 5, 0, kWall, 1}, {1, 5, 0, kWall, 1},
      {1, 5, 0, kWall, 2},   {1, 0, 0, kHWall, 1},  {1, 0, 0, kFlat, 1},
      {0, 0, 0, kArc | kEnd12 | kFar, 1},          {1, 0, 0, kArc, 1}};
  ASSERT_EQ(got.size(), std::size(want));
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(std::tie(got[i].X1, got[i].Y1, got[i].Y2, got[i].Kind, got[i].CountY),
              std::make_tuple(want[i].X1, want[i].Y1, want[i].Y2, want[i].Kind, want[i].CountY))
        << i;
  // Neighbours may compare as equal, so the check is "not greater" and not "less": the two walls
  // with CountY 1 give 0.
  for (std::size_t i = 1; i < got.size(); ++i) EXPECT_LE(CompareLines(got[i - 1], got[i]), 0);
  // The stored kinds carry no marks.
  Bytes rc = TestMaps::ReadFile(In("sort.rc"));
  EXPECT_EQ(rc[2 + 8 * 7 + 1] >> 6, 3);
  EXPECT_EQ(rc[2 + 8 * 7 + 1] & 0x3F, 0);
}

// Lines that the order counts as equal (same low bytes) land where Hoare's partitioning puts
// them, and the map file keeps that order: four equal walls a, b, c, d end up as c, d, a, b.
TEST_F(WholeMap, EqualLinesEndWhereTheQuicksortPutsThem) {
  // All four X1 values have the low byte 1, so CompareLines gives 0 for every pair, while the full
  // values still tell the lines apart. Swapping equal items from both ends turns a, b, c, d into
  // d, c, b, a; sorting each half then swaps it once more, which gives c, d, a, b.
  for (int x1 : {1, 257, 513, 769}) TestMaps::AddLine(static_cast<Models::Integer>(x1), 7, 8, 9, Models::kWall);
  Rtl::String name = Name("equal.rc");
  ASSERT_TRUE(Models::SaveMap(name));
  std::vector<int> got;
  for (const Models::TLine& L : Lines()) got.push_back(L.X1);
  EXPECT_EQ(got, (std::vector<int>{513, 769, 1, 257}));
  Bytes rc = TestMaps::ReadFile(In("equal.rc"));
  ASSERT_EQ(rc.size(), 28u + 8u * 4);
  // The mask drops the two kind bits from the X1 word and leaves the 14 bits of the coordinate, so
  // 769 is read back whole and not just as its low byte.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ((rc[2 + 8 * i] | (rc[3 + 8 * i] << 8)) & 0x3FFF, got[i]) << i;
  // Saved again, they are sorted again (they are in order, but not strictly): c, d, a, b gives
  // a, b, c, d.
  ASSERT_TRUE(Models::SaveMap(name));
  got.clear();
  for (const Models::TLine& L : Lines()) got.push_back(L.X1);
  EXPECT_EQ(got, (std::vector<int>{1, 257, 513, 769}));
}

// The order: kind rank, the low bytes of X1, Y1, X2, Y2, then Texture, CountX, CountY; the first
// that differs decides.
TEST_F(WholeMap, CompareLinesField) {
  using Models::TLine;
  // The low bytes that count here are 44, 144, 244 and 88 for 300, 400, 500 and 600. The cases
  // below change them by one, or by a multiple of 256 to leave them alone.
  const TLine base{300, 400, 500, 600, Models::kFlat, 5, 6, 7};
  struct Case {
    const char* What;
    TLine A, B;
    int Sign;
  };
  auto with = [&](auto Change) {
    TLine l = base;
    Change(l);
    return l;
  };
  // Many cases also change a later field the opposite way, to prove that the first difference
  // decides. For "X1 low byte", 299 gives 43 against 44 and wins although Y1 grew. 812 has the low
  // byte 44 like 300, hence 0; -1 has 255, hence it comes after.
  const Case cases[] = {
      {"same", base, base, 0},
      {"a wall before a flat line", with([](TLine& l) { l.Kind = Models::kWall; l.X1 = 301; }), base, -1},
      {"a high wall before a flat line", with([](TLine& l) { l.Kind = Models::kHWall; }), base, -1},
      {"an arch after a flat line", with([](TLine& l) { l.Kind = Models::kArc; l.X1 = 0; }), base, 1},
      {"marks above the kind do not count", with([](TLine& l) { l.Kind = Models::kFlat | 0xFC; }), base, 0},
      {"X1 low byte", with([](TLine& l) { l.X1 = 299; l.Y1 = 401; }), base, -1},
      {"X1 high bits do not count", with([](TLine& l) { l.X1 = 300 + 512; }), base, 0},
      {"a negative X1 by its low byte", with([](TLine& l) { l.X1 = -1; }), base, 1},
      {"Y1", with([](TLine& l) { l.Y1 = 401; l.X2 = 0; }), base, 1},
      {"X2", with([](TLine& l) { l.X2 = 499; l.Y2 = 700; }), base, -1},
      {"Y2", with([](TLine& l) { l.Y2 = 601; l.Texture = 0; }), base, 1},
      {"Texture", with([](TLine& l) { l.Texture = 4; l.CountX = 200; }), base, -1},
      {"CountX", with([](TLine& l) { l.CountX = 7; l.CountY = 0; }), base, 1},
      {"CountY", with([](TLine& l) { l.CountY = 6; }), base, -1},
  };
  for (const Case& c : cases) {
    const int ab = Models::CompareLines(c.A, c.B), ba = Models::CompareLines(c.B, c.A);
    EXPECT_EQ((ab > 0) - (ab < 0), c.Sign) << c.What;
    // Swapping the arguments must flip the sign. A sort relies on this, and a comparison that
    // called both lines smaller would make the resulting order depend on the path through the
    // sort. Only signs are compared, as the size of the result is not part of the contract.
    EXPECT_EQ((ba > 0) - (ba < 0), -c.Sign) << c.What;
  }
}

TEST_F(WholeMap, ManyLinesSortAndCompare) {
  // A fixed seed and unsigned arithmetic, which wraps at 32 bits, give the same lines on every
  // run. Coordinates stay within 0..9999, and the top two bits of s supply a kind from 0 to 3.
  std::uint32_t s = 12345;
  for (int i = 0; i < 5120; ++i) {
    s = s * 134775813u + 1;
    TestMaps::AddLine(static_cast<Models::Integer>(s % 10000), static_cast<Models::Integer>((s >> 8) % 10000),
                      static_cast<Models::Integer>((s >> 3) % 7), 0, static_cast<Models::Byte>(s >> 30));
  }
  Rtl::String name = Name("big.rc");
  ASSERT_TRUE(Models::SaveMap(name));
  std::vector<Models::TLine> got = Lines();
  // is_sorted needs a strict "less", so equal neighbours pass; with <= in its place they would be
  // reported as out of order.
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](const auto& a, const auto& b) {
    return Models::CompareLines(a, b) < 0;
  }));
  EXPECT_TRUE(Models::EqualMap(name));
}

TEST_F(WholeMap, FinishIsMadeProperOnSave) {
  // The corners are given the wrong way round on both axes. The save must swap them in memory too,
  // not just in the file, which is why Map.DataL->Finish is checked first.
  TestMaps::SetFinish(5110, 5010, 5090, 4990);
  Rtl::String name = Name("fin.rc");
  ASSERT_TRUE(Models::SaveMap(name));
  const Models::TRectangle& F = Map.DataL->Finish;
  EXPECT_EQ(std::tie(F.X1, F.Y1, F.X2, F.Y2), std::make_tuple(5090, 4990, 5110, 5010));
  Bytes rc = TestMaps::ReadFile(In("fin.rc"));
  // With no lines in the map, the finish starts behind the line count (2 bytes), the start point
  // (4) and the heading (1), so X1 is at 7 and Y2 at 13. Words are stored low byte first: 5090 is
  // E2 13.
  EXPECT_EQ(rc[7] | (rc[8] << 8), 5090);
  EXPECT_EQ(rc[13] | (rc[14] << 8), 5010);
}

TEST_F(WholeMap, EqualMapSeesEveryDifference) {
  // Each edit touches one value and by as little as the stored form can tell: a heading step is Pi
  // / 128, one unit of its byte, while the object's angle moves by the smallest step of a double.
  // A new stored field needs a case here, or EqualMap could overlook it unnoticed.
  struct Case { const char* What; std::function<void()> Edit; } cases[] = {
      {"line end", [] { Map.DataL->Lines[2].Y2 += 1; }},
      {"line kind", [] { Map.DataL->Lines[2].Kind = Models::kHWall; }},
      {"line count", [] { TestMaps::Flat(1, 1, 2, 2); }},
      {"start", [] { Map.DataL->Start.X += 1; }},
      {"heading", [] { Map.DataL->Start.Angle = Pi / 128; }},
      {"finish", [] { Map.DataL->Finish.Y2 -= 1; }},
      {"colour", [] { Map.DataL->B[2] = 1; }},
      {"wall height", [] { Map.He = 5; }},
      {"default texture", [] { Map.DefTex = 9; }},
      {"model name", [] { Map.DataM->Models[1].Name = Rtl::CP("Кум"); }},
      {"model segment", [] { Map.DataM->Models[0].Lines[1].Z ^= 1; }},
      {"model count", [] { Map.DataM->Count = 1; }},
      {"object angle by one ulp",
       [] { Map.DataO->Points[0].Angle = std::nextafter(0.25, 1.0); }},
      {"object index", [] { Map.DataO->Points[1].Index = 0; }},
      {"texture name", [] { Map.TxrNames[0] = "bricks.txr"; }},
      {"texture of a line", [] { Map.DataL->Lines[4].Texture = 7; }},
      {"repetitions", [] { Map.DataL->Lines[0].CountY = 50; }},
  };
  RichMap();
  Rtl::String name = Name("eq.rc");
  ASSERT_TRUE(Models::SaveMap(name));
  for (const Case& c : cases) {
    // The map is loaded afresh for each case, since the edits would otherwise pile up and an
    // earlier difference would hide one that EqualMap misses. The check before the edit proves
    // that the edit alone causes the result.
    TestMaps::Begin();
    ASSERT_TRUE(Models::OpenMap(name));
    ASSERT_TRUE(Models::EqualMap(name)) << c.What;
    c.Edit();
    EXPECT_FALSE(Models::EqualMap(name)) << c.What;
  }
}

TEST_F(WholeMap, HeadingOfAFullTurnIsStoredAsZeroAndDiffers) {
  // The heading is stored in steps of Pi / 128, so a full turn is 256 steps and wraps to 0 in a
  // byte. Read back it is 0, not 2 * Pi, and EqualMap reports a difference right after a
  // successful save.
  TestMaps::SetStart(100, 100, 2 * Pi);
  Rtl::String name = Name("turn.rc");
  ASSERT_TRUE(Models::SaveMap(name));
  EXPECT_EQ(TestMaps::ReadFile(In("turn.rc"))[6], 0);
  EXPECT_FALSE(Models::EqualMap(name));
  // The largest heading that survives the byte: 255 steps. NaN below equals nothing, itself
  // included, so a map with such a heading can match no file.
  Map.DataL->Start.Angle = 255 * Pi / 128;
  ASSERT_TRUE(Models::SaveMap(name));
  EXPECT_TRUE(Models::EqualMap(name));
  Map.DataL->Start.Angle = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(Models::EqualMap(name));
}

TEST_F(WholeMap, EqualMapNeedsAllFourFilesWhole) {
  RichMap();
  Rtl::String name = Name("four.rc");
  ASSERT_TRUE(Models::SaveMap(name));
  // Run records behind the map data do not matter.
  Bytes rc = TestMaps::ReadFile(In("four.rc"));
  Bytes withRecords = WithRecords(rc);
  ASSERT_TRUE(TestMaps::WriteFile(In("four.rc"), withRecords));
  EXPECT_TRUE(Models::EqualMap(name));
  ASSERT_TRUE(TestMaps::WriteFile(In("four.rc"), rc));

  // Each companion is first removed, then put back one byte short, then restored whole. The last
  // check makes sure the next companion is tested against a complete set.
  for (const char* ext : {"D3D", "RCM", "RCT"}) {
    std::string comp = In(std::string("four.") + ext);
    Bytes keep = TestMaps::ReadFile(comp);
    std::filesystem::remove(HostIn(std::string("four.") + ext));
    EXPECT_FALSE(Models::EqualMap(name)) << ext << " missing";
    // A file cut short is not the map either, even where the missing bytes would read as 0.
    Bytes cut(keep.begin(), keep.end() - 1);
    ASSERT_TRUE(TestMaps::WriteFile(comp, cut));
    EXPECT_FALSE(Models::EqualMap(name)) << ext << " cut";
    ASSERT_TRUE(TestMaps::WriteFile(comp, keep));
    EXPECT_TRUE(Models::EqualMap(name)) << ext;
  }
  Rtl::String missing = Name("none.rc");
  EXPECT_FALSE(Models::EqualMap(missing));
}

TEST_F(WholeMap, CutFileEndingInZerosIsNotEqual) {
  // The last object has index 0 at (0, 0) with angle 0: its bytes are all zeros.
  TestMaps::AddObject(0, 0, 0, 0.0);
  Rtl::String name = Name("zero.rc");
  ASSERT_TRUE(Models::SaveMap(name));
  Bytes rcm = TestMaps::ReadFile(In("zero.RCM"));
  // Only the object count stays, with the 13 bytes of the object gone. Reading them as zeros would
  // rebuild exactly the object in memory, so comparing values is not enough: EqualMap must also
  // notice that the file ended early.
  ASSERT_TRUE(TestMaps::WriteFile(In("zero.RCM"), Bytes(rcm.begin(), rcm.begin() + 2)));
  EXPECT_FALSE(Models::EqualMap(name));
}

TEST_F(WholeMap, NewMapIsTheEmptyNameMap) {
  RichMap();
  std::vector<std::tuple<int, int, int, int>> colours;
  // The lambda has no captures, so it reaches the local vector through a static pointer, which has
  // to be set before NewMap calls the hook.
  static std::vector<std::tuple<int, int, int, int>>* sink;
  sink = &colours;
  Models::SetLandscapeRGB = [](Models::Byte N, Models::Byte R, Models::Byte G, Models::Byte B) {
    sink->emplace_back(N, R, G, B);
  };
  Map.ShX = 1;
  Map.Scale = 3;
  Map.Action = Models::aLine;
  Rtl::String name = Name("x.rc");
  ASSERT_TRUE(Models::NewMap(name));
  // NewMap clears the name it is given. EqualMap with an empty name then compares the map with a
  // new one, not with files, and the edits below depend on that.
  EXPECT_EQ(name.Length(), 0);
  EXPECT_TRUE(Models::EqualMap(name));
  EXPECT_EQ(colours, (std::vector<std::tuple<int, int, int, int>>{
                         {1, 0, 7, 0}, {2, 21, 35, 7}, {3, 63, 63, 21}}));
  // The view, scale and action were changed above, so these values must come from NewMap itself.
  EXPECT_EQ(std::tie(Map.ShX, Map.ShY, Map.Scale, Map.Diff, Map.SqrMinDist),
            std::make_tuple(4800, 4800, 1, 400, 32));
  EXPECT_EQ(Map.Action, Models::aNone);
  EXPECT_EQ(Map.Grid, Models::gmNone);

  // Shows that memory is compared exactly for a new map as well: a heading of 1e-300 would become
  // 0 in the one-byte stored form, yet it counts as a change. An added model without segments
  // counts too.
  struct Case { const char* What; std::function<void()> Edit; } edits[] = {
      {"a line", [] { TestMaps::Flat(0, 0, 1, 1); }},
      {"start", [] { Map.DataL->Start.Y = 5001; }},
      {"heading", [] { Map.DataL->Start.Angle = 1e-300; }},
      {"finish", [] { Map.DataL->Finish.X1 = 0; }},
      {"colour", [] { Map.DataL->G[0] = 8; }},
      {"a model", [] { TestMaps::AddModel("a", {}); }},
      {"an object", [] { TestMaps::AddObject(0, 1, 1, 0); }},
      {"wall height", [] { Map.He = 11; }},
      {"default texture", [] { Map.DefTex = 1; }},
      {"default repetitions", [] { Map.DefY = 2; }},
      {"a texture name", [] { TestMaps::SetTexture(7, "a.txr"); }},
  };
  for (const Case& c : edits) {
    Models::NewMap(name);
    c.Edit();
    EXPECT_FALSE(Models::EqualMap(name)) << c.What;
  }
}

TEST_F(WholeMap, OpenMapOfAMissingFileKeepsTheMap) {
  RichMap();
  // Set by hand so that the false seen below is the work of the failed OpenMap. Valid is the only
  // thing checked here that changes; lines, models and textures stay.
  Map.Valid = true;
  std::vector<Models::TLine> before = Lines();
  Rtl::String name = Name("missing.rc");
  EXPECT_FALSE(Models::OpenMap(name));
  EXPECT_FALSE(Map.Valid);
  std::vector<Models::TLine> after = Lines();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(SameLine(after[i], before[i]));
  EXPECT_EQ(Map.DataM->Count, 2);
  EXPECT_EQ(Map.TxrNames[0].Str(), "brick.txr");
}

TEST_F(WholeMap, MissingCompanionsReadAsEmptySections) {
  RichMap();
  Rtl::String name = Name("alone.rc");
  ASSERT_TRUE(Models::SaveMap(name));
  for (const char* ext : {"D3D", "RCM", "RCT"}) std::filesystem::remove(HostIn(std::string("alone.") + ext));
  // Fills the memory again with models, objects and textures, so that the empty sections after
  // OpenMap prove that a missing companion clears its part and doesn't just leave it alone.
  RichMap();
  ASSERT_TRUE(Models::OpenMap(name));
  EXPECT_TRUE(Map.Valid);
  EXPECT_EQ(Map.DataM->Count, 0);
  EXPECT_EQ(Map.DataO->Count, 0);
  for (const Rtl::String12& n : Map.TxrNames) EXPECT_EQ(n.Length(), 0);
  const Models::TMap& D = *Map.DataL;
  ASSERT_EQ(D.Count, 9);
  // Without an RCT file each line gets texture 0 and repetitions of 1, not 0, in keeping with the
  // lower limit of 1 applied when the file exists.
  for (int i = 0; i < D.Count; ++i)
    EXPECT_EQ(std::tie(D.Lines[i].Texture, D.Lines[i].CountX, D.Lines[i].CountY),
              std::make_tuple(0, 1, 1));
}

TEST_F(WholeMap, CompanionsAreLimitedOnLoading) {
  Build rc;
  // Two lines of four words each. Their X1 values leave the top two bits clear, so both have kind
  // 0.
  rc.w(2).w(1).w(1).w(2).w(2).w(3).w(3).w(4).w(4);
  const int rgb[9] = {0, 7, 0, 21, 35, 7, 63, 63, 21};
  Tail(rc, 10, 10, 0, 0, 0, 20, 20, rgb, 10, 0, 1);
  ASSERT_TRUE(TestMaps::WriteFile(In("lim.rc"), rc.B));
  Build rcm;
  rcm.w(3);
  // Every field is out of range: index 200 becomes 64, X = -4 becomes 0 and Y = 20000 becomes
  // 9999. The next object sits on the upper limits, and its values must pass unchanged.
  rcm.b(200).w(-4).w(20000).zeros(8);
  rcm.b(64).w(9999).w(0).b(0).b(0).b(0).b(0).b(0).b(0).b(0xF0).b(0x3F);  // 1.0
  rcm.b(65).w(5);  // cut short: the rest reads as 0
  ASSERT_TRUE(TestMaps::WriteFile(In("lim.RCM"), rcm.B));
  Build rct;
  rct.str("a_very_long_name.txr");  // 20 characters: the first 12 are kept
  // Names with a backslash, a colon or a slash are read as empty, so a texture name can't lead out
  // of its folder. Their slots are still used up, which leaves "ok.txr" in slot 4.
  rct.str("..\\secret.txr").str("c:x.txr").str("sub/a.txr").str("ok.txr");
  // The file has 16 names before the data of the lines. Five are written above, and the zero
  // lengths fill slots 5 to 15; one too few would shift every byte that follows.
  for (int i = 5; i < 16; ++i) rct.b(0);
  rct.b(200).b(0).b(150).b(3).b(100).b(99);
  ASSERT_TRUE(TestMaps::WriteFile(In("lim.RCT"), rct.B));
  Rtl::String name = Name("lim.rc");
  ASSERT_TRUE(Models::OpenMap(name));
  const Models::TObjects& O = *Map.DataO;
  ASSERT_EQ(O.Count, 3);
  // The unary plus turns each packed field into a plain int, so make_tuple gets a temporary and no
  // reference to a field that may be unaligned.
  EXPECT_EQ(std::make_tuple(+O.Points[0].Index, +O.Points[0].X, +O.Points[0].Y), std::make_tuple(64, 0, 9999));
  EXPECT_EQ(double{O.Points[1].Angle}, 1.0);
  EXPECT_EQ(std::make_tuple(+O.Points[2].Index, +O.Points[2].X, +O.Points[2].Y), std::make_tuple(64, 5, 0));
  EXPECT_EQ(Map.TxrNames[0].Str(), "a_very_long_");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(Map.TxrNames[i].Length(), 0) << i;
  EXPECT_EQ(Map.TxrNames[4].Str(), "ok.txr");
  const Models::TMap& D = *Map.DataL;
  // A texture slot above 15 stays as read; repetitions are kept within 1..99.
  EXPECT_EQ(std::tie(D.Lines[0].Texture, D.Lines[0].CountX, D.Lines[0].CountY), std::make_tuple(200, 1, 99));
  EXPECT_EQ(std::tie(D.Lines[1].Texture, D.Lines[1].CountX, D.Lines[1].CountY), std::make_tuple(3, 99, 99));
}

TEST_F(WholeMap, CompanionNamesOnDiskAreMatchedInAnyCase) {
  RichMap();
  Rtl::String name = Name("case.rc");
  ASSERT_TRUE(Models::SaveMap(name));
  for (const char* ext : {"D3D", "RCM", "RCT"}) {
    std::string lower = ext;
    // tolower accepts only values of an unsigned char or EOF, so a plain char that might be
    // negative is cast first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::filesystem::rename(HostIn(std::string("case.") + ext), HostIn("CASE." + lower));
  }
  std::filesystem::rename(HostIn("case.rc"), HostIn("Case.Rc"));
  TestMaps::Begin();
  ASSERT_TRUE(Models::OpenMap(name));
  EXPECT_EQ(Map.DataM->Count, 2);
  EXPECT_EQ(Map.DataO->Count, 2);
  EXPECT_EQ(Map.TxrNames[0].Str(), "brick.txr");
  EXPECT_TRUE(Models::EqualMap(name));
  // Saving again keeps the spelling on disk: no second set of files appears.
  ASSERT_TRUE(Models::SaveMap(name));
  // Four files mean that the save found the renamed ones and wrote over them. On a file system
  // that tells case apart, writing to the usual spelling would have made up to eight.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(Dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 4);
}

TEST_F(WholeMap, NameWithoutADotAndPathWithLeadingDots) {
  RichMap();
  // The companions' names are cut at the first dot after the last folder: a path through ".."
  // keeps its four files together, next to the map, and the track reloads from there.
  std::filesystem::path here = std::filesystem::current_path();
  // Leaves the current folder and comes back into it, so the path begins with dots yet ends in the
  // test's own folder. Cutting the name at the very first dot would leave nothing in front of the
  // extension and put ".D3D" in the current folder, which is checked below.
  std::string up = "..\\" + here.filename().string() + "\\" + Dir + "\\lead.rc";
  Rtl::String name(up);
  ASSERT_TRUE(Models::SaveMap(name));
  for (const char* c : {".D3D", ".RCM", ".RCT"}) EXPECT_FALSE(std::filesystem::exists(here / c)) << c;
  for (const char* f : {"lead.rc", "lead.D3D", "lead.RCM", "lead.RCT"})
    EXPECT_TRUE(std::filesystem::exists(HostIn(f))) << f;
  const Models::Integer Lines = Map.DataL->Count, Objects = Map.DataO->Count;
  Rtl::String fresh;
  // Empties the map in memory, so the counts compared after OpenMap can only come from the files.
  ASSERT_TRUE(Models::NewMap(fresh));
  ASSERT_TRUE(Models::OpenMap(name));
  EXPECT_EQ(Map.DataL->Count, Lines);
  EXPECT_EQ(Map.DataO->Count, Objects);
  EXPECT_TRUE(Models::EqualMap(name));

  Rtl::String plain = Name("nodot");
  ASSERT_TRUE(Models::SaveMap(plain));
  // No dot in the last part: "D3D", "RCM", "RCT" in the current folder.
  for (const char* c : {"D3D", "RCM", "RCT"}) {
    EXPECT_TRUE(std::filesystem::exists(here / c)) << c;
    // These land in the current folder and not in Dir, so they are removed by hand; left behind,
    // they could make a later run pass without the save having written them.
    std::filesystem::remove(here / c);
  }
}

// A map named like one of its companions would make two of the four files one: refused before
// anything is written, in any case of the letters.
TEST_F(WholeMap, MapNamedLikeACompanionIsRefused) {
  RichMap();
  // "x.rct" and the textures' file x.RCT are one name once case is ignored. Dir must stay empty,
  // which shows that the check comes before the first file is created.
  for (const char* n : {"x.rct", "x.D3D", "x.Rcm"}) {
    Rtl::String name = Name(n);
    EXPECT_FALSE(Models::SaveMap(name)) << n;
    EXPECT_TRUE(std::filesystem::is_empty(Dir)) << n;
  }
}

TEST_F(WholeMap, RecordsQuestion) {
  // Static, because the lambda set as AskDropRecords captures nothing. Statics keep their values
  // if the test runs again in one process, so asked is set to 0 before counting.
  static int asked;
  static bool answer;
  Models::Copy = Rtl::TProgram::Editor;
  RichMap();
  Rtl::String name = Name("rec.rc");
  ASSERT_TRUE(Models::SaveMap(name));
  Bytes rc = TestMaps::ReadFile(In("rec.rc"));
  Bytes withRecords = WithRecords(rc);
  ASSERT_TRUE(TestMaps::WriteFile(In("rec.rc"), withRecords));
  Models::AskDropRecords = [] { ++asked; return answer; };

  ASSERT_TRUE(Models::OpenMap(name));
  EXPECT_TRUE(Map.IsRec);
  asked = 0;
  answer = false;
  Map.He = 30;
  // Refusing ends the save with false, writes nothing and keeps IsRec, so the next save asks
  // again.
  EXPECT_FALSE(Models::SaveMap(name));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Map.IsRec);
  EXPECT_EQ(TestMaps::ReadFile(In("rec.rc")), withRecords);

  answer = true;
  EXPECT_TRUE(Models::SaveMap(name));
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(Map.IsRec);
  EXPECT_EQ(TestMaps::ReadFile(In("rec.rc")).size(), rc.size());
  // The save before this one cleared IsRec along with the records, so there is nothing left to
  // lose and the count stays at 2.
  EXPECT_TRUE(Models::SaveMap(name));
  EXPECT_EQ(asked, 2);

  // The game's copy never sees the records, so it never asks.
  ASSERT_TRUE(TestMaps::WriteFile(In("rec.rc"), withRecords));
  Models::Copy = Rtl::TProgram::Game;
  ASSERT_TRUE(Models::OpenMap(name));
  EXPECT_FALSE(Map.IsRec);
  EXPECT_TRUE(Models::SaveMap(name));
  EXPECT_EQ(asked, 2);
}

// A save that cannot write one of its files fails and leaves the four old files as they were.
TEST_F(WholeMap, FailedSaveLeavesTheOldFilesIntact) {
  RichMap();
  Rtl::String name = Name("safe.rc");
  ASSERT_TRUE(Models::SaveMap(name));
  std::vector<Bytes> before = FourFiles("safe");
  auto countEntries = [] {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Dir)) ++n;
    return n;
  };

  // Whatever stands in one of the four places that a save may not replace makes the save fail
  // before anything is written: the old files stay as they were, read-only ones read-only, and
  // no temporary file is left.
  struct Case {
    const char* What;
    std::function<void()> Make, Undo;
  };
  // Takes away only the owner's write bit and leaves the others, so that writable can restore the
  // mode the file had.
  const auto readOnly = [](const char* f) {
    std::filesystem::permissions(HostIn(f), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  };
  const auto writable = [](const char* f) {
    std::filesystem::permissions(HostIn(f), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  };
  const Case cases[] = {
      {"a folder at the textures' name",
       [] { std::filesystem::remove(HostIn("safe.RCT")); std::filesystem::create_directory(HostIn("safe.RCT")); },
       [&] { std::filesystem::remove(HostIn("safe.RCT")); TestMaps::WriteFile(In("safe.RCT"), before[3]); }},
      {"a read-only map file", [&] { readOnly("safe.rc"); }, [&] { writable("safe.rc"); }},
      {"a read-only models' file", [&] { readOnly("safe.D3D"); }, [&] { writable("safe.D3D"); }},
      {"a FIFO at the objects' name",
       [] { std::filesystem::remove(HostIn("safe.RCM")); mkfifo(HostIn("safe.RCM").c_str(), 0644); },
       [&] { std::filesystem::remove(HostIn("safe.RCM")); TestMaps::WriteFile(In("safe.RCM"), before[2]); }},
  };
  // Changes the map so that its files would differ from the old ones. Without this a save that
  // wrongly went through could leave the same bytes and pass unseen.
  TestMaps::Flat(1, 2, 3, 4);
  Map.He = 33;
  for (const Case& c : cases) {
    c.Make();
    const auto kept = [] {
      std::vector<std::pair<std::string, std::filesystem::perms>> v;
      // Names and modes are both recorded, since replacing a read-only file by a new one could
      // keep the name but lose the mode. symlink_status reads the entry itself and follows no
      // link.
      for (const auto& e : std::filesystem::directory_iterator(Dir))
        v.emplace_back(e.path().filename().string(), std::filesystem::symlink_status(e).permissions());
      std::sort(v.begin(), v.end());
      return v;
    };
    const auto entries = kept();
    EXPECT_FALSE(Models::SaveMap(name)) << c.What;
    EXPECT_EQ(kept(), entries) << c.What << ": nothing created, nothing changed";
    c.Undo();
    EXPECT_EQ(FourFiles("safe"), before) << c.What;
  }
  EXPECT_EQ(countEntries(), 4);

  // A write that fails part way (the host's file size limit stands for a full disk).
  {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that SaveMap can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // At 40 bytes the small companions still fit while the map file, at over 100, doesn't, so the
    // save breaks off in the middle. Only the soft limit is lowered; the process may raise it
    // again up to the hard one.
    small.rlim_cur = 40;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = Models::SaveMap(name);
    // Restored before any check runs, because the limit holds for the whole process and would also
    // hit a test log written to a file.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(saved);
    EXPECT_EQ(FourFiles("safe"), before);
    EXPECT_EQ(countEntries(), 4);
  }

  // The failed saves must not have harmed the map in memory: the same edits now reach the disk,
  // and the files differ from the old ones.
  EXPECT_TRUE(Models::SaveMap(name));
  EXPECT_NE(FourFiles("safe"), before);
  EXPECT_TRUE(Models::EqualMap(name));

  // A folder that cannot be written (not testable where permissions do not bind, e.g. as root).
  before = FourFiles("safe");
  std::filesystem::permissions(Dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Tries to create a file to learn whether the permissions take effect. For root the open
  // succeeds, and the checks that expect a failed save are skipped.
  bool binds = !std::ofstream(HostIn("probe")).is_open();
  if (binds) {
    Map.He = 34;
    EXPECT_FALSE(Models::SaveMap(name));
    std::filesystem::permissions(Dir, std::filesystem::perms::all);
    EXPECT_EQ(FourFiles("safe"), before);
  }
  // Done on both paths, so the folder is writable again and its contents can be removed even when
  // the checks above were skipped.
  std::filesystem::permissions(Dir, std::filesystem::perms::all);
}

}  // namespace
