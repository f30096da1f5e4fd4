// The map-file section, the model library reader, SeekMap, MakeArcs and companion names.
#include <cmath>
#include <tuple>

#include "track/tests/maptest.h"

using namespace MapTest;
using Models::Map;

namespace {

// Three colours as R, G, B triples, components 0 to 63. They must equal the colours of the default
// new map, because WritesTheDocumentedLayout compares that map's bytes with them.
const int DefaultRgb[9] = {0, 7, 0, 21, 35, 7, 63, 63, 21};
constexpr double Pi = 3.141592653589793;

class MapFile : public MapFixture {};

// The counts run from an empty map to a full table of 5120 lines; 7 lines, for example, give 28 +
// 56 = 84 bytes. Begin starts a new map on each pass, since Wall appends to whatever is there.
TEST_F(MapFile, SizeIs28Plus8PerLine) {
  for (int n : {0, 1, 7, 5120}) {
    TestMaps::Begin();
    for (int i = 0; i < n; ++i) TestMaps::Wall(i % 9999, 1, 2, 3);
    EXPECT_EQ(TestMaps::MapFileBytes().size(), 28u + 8u * n) << n << " lines";
  }
}

TEST_F(MapFile, WritesTheDocumentedLayout) {
  // The kind carries two marks on top of kHWall, yet the expected first word is 0x8000 | 0x123:
  // the marks must not reach the coordinate bits. 9999 is the largest coordinate, and the heading
  // Pi is stored as 128.
  TestMaps::AddLine(0x123, 0x456, 9999, 7, Models::kHWall | Models::kEnd1 | Models::kFar);
  TestMaps::SetStart(4900, 5000, Pi);
  TestMaps::SetFinish(5090, 4990, 5110, 5010);
  Map.He = 12;
  Map.DefTex = 3;
  Map.DefY = 4;
  Build want;
  want.w(1).w(0x8000 | 0x123).w(0x456).w(9999).w(7);
  Tail(want, 4900, 5000, 128, 5090, 4990, 5110, 5010, DefaultRgb, 12, 3, 4);
  EXPECT_EQ(TestMaps::MapFileBytes(), want.B);
}

// Only the base kind reaches the file; the top two bits of the first word are the kind.
TEST_F(MapFile, KindBitsShareTheFirstWord) {
  // A coordinate up to 9999 fits in the 14 bits below the kind (limit 16383). kArc12 at X1 = 5 is
  // written as 0xC005, so the marks on the arch ends are lost in the file.
  struct Case { int Kind, X1, Word; } cases[] = {
      {Models::kFlat, 9999, 9999},
      {Models::kWall, 0, 0x4000},
      {Models::kHWall, 9999, 0x8000 + 9999},
      {Models::kArc12, 5, 0xC005},
      {Models::kArc | Models::kFar, 1, 0xC001},
  };
  for (const Case& c : cases) {
    TestMaps::Begin();
    TestMaps::AddLine(static_cast<Models::Integer>(c.X1), 0, 0, 0, static_cast<Models::Byte>(c.Kind));
    Bytes b = TestMaps::MapFileBytes();
    // Bytes 0 and 1 hold the line count, so the first line's first word is at 2 and 3, low byte
    // first.
    EXPECT_EQ(b[2] | (b[3] << 8), c.Word) << "kind " << c.Kind;
  }
  // The way back splits the word before limiting it: 0xFFFF gives kind 3 and X1 = 16383, which is
  // then cut to 9999.
  struct Back { int Word, Kind, X1; } back[] = {
      {0xFFFF, 3, 9999}, {0x3FFF, 0, 9999}, {0x8000 + 9999, 2, 9999}, {0x4000 + 17, 1, 17}};
  for (const Back& c : back) {
    Build m;
    m.w(1).w(c.Word).w(0).w(0).w(0);
    Tail(m, 0, 0, 0, 0, 0, 0, 0, DefaultRgb, 10, 0, 1);
    StandReadBytes(m.B);
    EXPECT_EQ(Map.DataL->Lines[0].Kind, c.Kind) << std::hex << c.Word;
    EXPECT_EQ(Map.DataL->Lines[0].X1, c.X1) << std::hex << c.Word;
  }
}

TEST_F(MapFile, HeadingByte) {
  // A full turn is 256 steps of Pi / 128, rounded to the nearest step and wrapped to one byte. So
  // 1.6 steps give 2, a whole turn gives 256 and thus 0, and one step back gives 255.
  struct Case { double Angle; int Byte; } cases[] = {
      {0, 0}, {Pi, 128}, {255 * Pi / 128, 255}, {2 * Pi, 0}, {0.4 * Pi / 128, 0}, {1.6 * Pi / 128, 2},
      {-Pi / 128, 255}};
  for (const Case& c : cases) {
    TestMaps::Begin();
    TestMaps::SetStart(1, 1, c.Angle);
    EXPECT_EQ(TestMaps::MapFileBytes()[6], c.Byte) << c.Angle;
  }
  Build m;
  m.w(0);
  Tail(m, 1, 2, 255, 0, 0, 0, 0, DefaultRgb, 10, 0, 1);
  StandReadBytes(m.B);
  // Packed fields are read by value: a reference to an unaligned field is not allowed.
  EXPECT_EQ(double{Map.DataL->Start.Angle}, 255 * Pi / 128);
}

TEST_F(MapFile, ReadValuesAreLimited) {
  Build m;
  // The first line tries the limits: 0x3000 is 12288 with kind 0 and becomes 9999, -5 becomes 0,
  // and 10000 and 32767 become 9999. The second line is in range and must come through unchanged.
  m.w(2).w(0x3000).w(-5).w(10000).w(0x7FFF).w(0x4000 | 10).w(20).w(30).w(40);
  const int rgb[9] = {64, 255, 63, 0, 1, 2, 100, 62, 70};
  // Coordinates are signed words, so -1 and -32768 rise to 0, while colour bytes are unsigned, so
  // 255 falls to 63. The last three values go from 50, 16 and 0 to 40, 15 and 1.
  Tail(m, -1, 12345, 7, -32768, 9999, 10000, 3, rgb, 50, 16, 0);
  StandReadBytes(m.B);
  const Models::TMap& D = *Map.DataL;
  ASSERT_EQ(D.Count, 2);
  EXPECT_EQ(std::tie(D.Lines[0].X1, D.Lines[0].Y1, D.Lines[0].X2, D.Lines[0].Y2),
            std::make_tuple(9999, 0, 9999, 9999));
  EXPECT_EQ(std::tie(D.Lines[1].Kind, D.Lines[1].X1, D.Lines[1].Y2), std::make_tuple(1, 10, 40));
  EXPECT_EQ(std::tie(D.Start.X, D.Start.Y), std::make_tuple(0, 9999));
  EXPECT_EQ(std::tie(D.Finish.X1, D.Finish.Y1, D.Finish.X2, D.Finish.Y2),
            std::make_tuple(0, 9999, 9999, 3));
  EXPECT_EQ(std::tie(D.R[0], D.G[0], D.B[0]), std::make_tuple(63, 63, 63));
  EXPECT_EQ(std::tie(D.R[1], D.G[1], D.B[1]), std::make_tuple(0, 1, 2));
  EXPECT_EQ(std::tie(D.R[2], D.G[2], D.B[2]), std::make_tuple(63, 62, 63));
  EXPECT_EQ(std::tie(Map.He, Map.DefTex, Map.DefY), std::make_tuple(40, 15, 1));

  // A negative count is taken as 0, so the tail is read straight after the count word. This also
  // tries the opposite limits, 3 raised to 4 and 100 cut to 99. D still refers to the table that
  // this second read fills.
  Build lo;
  lo.w(-3);
  Tail(lo, 0, 0, 0, 0, 0, 0, 0, DefaultRgb, 3, 0, 100);
  StandReadBytes(lo.B);
  EXPECT_EQ(D.Count, 0);
  EXPECT_EQ(std::tie(Map.He, Map.DefY), std::make_tuple(4, 99));
}

TEST_F(MapFile, LineCountAboveTheTableIsCut) {
  Build m;
  m.w(6000);
  // X1 carries the row number, which shows how far the reader got: 5119 in the last line kept, and
  // 5120 in the next word, which is taken as Start.X.
  for (int i = 0; i < 6000; ++i) m.w(i % 9000).w(1).w(2).w(3);
  Tail(m, 0, 0, 0, 0, 0, 0, 0, DefaultRgb, 10, 0, 1);
  StandReadBytes(m.B);
  EXPECT_EQ(Map.DataL->Count, 5120);
  EXPECT_EQ(Map.DataL->Lines[5119].X1, 5119);
  // The rest is read from where line 5120 begins: it is not start data.
  EXPECT_EQ(Map.DataL->Start.X, 5120);
}

// Every byte past the end reads as 0, so missing values take their lower limits.
TEST_F(MapFile, ShortFilesReadAsZeros) {
  Build full;
  full.w(1).w(0x4000 | 100).w(0x0201).w(300).w(400);
  Tail(full, 500, 600, 64, 1, 2, 3, 4, DefaultRgb, 20, 5, 6);
  // The full file has 36 bytes. The cuts fall before the count, inside it, inside Y1 (0x0201 keeps
  // its low byte 0x01), after the line, after Start.X, and before the last byte, which is DefY.
  for (std::size_t len : {0u, 1u, 5u, 10u, 12u, 35u}) {
    TestMaps::Begin();
    // Values other than the lower limits, so that 4 and 1 afterwards must come from the read
    // itself.
    Map.He = 33;
    Map.DefY = 50;
    StandReadBytes(Bytes(full.B.begin(), full.B.begin() + len));
    const Models::TMap& D = *Map.DataL;
    EXPECT_EQ(D.Count, len >= 1 ? 1 : 0) << len;
    EXPECT_EQ(Map.He, len == 35 ? 20 : 4) << len;
    EXPECT_EQ(Map.DefTex, len == 35 ? 5 : 0) << len;
    EXPECT_EQ(Map.DefY, 1) << len;
    EXPECT_EQ(D.Start.X, len >= 12 ? 500 : 0) << len;
    if (len == 5) {
      EXPECT_EQ(D.Lines[0].X1, 100);
      EXPECT_EQ(D.Lines[0].Y1, 1);  // its high byte was missing
    }
  }
  // Reading past the end supplies zeros without moving the position, so FPos stops at FSize even
  // for a cut file.
  EXPECT_EQ(Models::FPos, Models::FSize);
}

std::vector<std::tuple<int, int, int, int>> Colours;
// Keeps the calls in the order they arrive, as the comparison in the test checks the order as well
// as the values.
void Capture(Models::Byte N, Models::Byte R, Models::Byte G, Models::Byte B) {
  Colours.emplace_back(N, R, G, B);
}

TEST_F(MapFile, LandscapeColoursGoToPaletteEntries1To3) {
  Colours.clear();
  Models::SetLandscapeRGB = Capture;
  Build m;
  m.w(0);
  // The last component is over the limit: the colour setter must receive 63, not the 99 in the
  // file.
  const int rgb[9] = {1, 2, 3, 4, 5, 6, 7, 8, 99};
  Tail(m, 0, 0, 0, 0, 0, 0, 0, rgb, 10, 0, 1);
  StandReadBytes(m.B);
  EXPECT_EQ(Colours, (std::vector<std::tuple<int, int, int, int>>{
                         {1, 1, 2, 3}, {2, 4, 5, 6}, {3, 7, 8, 63}}));
}

TEST_F(MapFile, RecordsBehindTheMapSetIsRecOnlyInTheEditor) {
  struct Case { Rtl::TProgram Copy; int Extra; bool IsRec; } cases[] = {
      {Rtl::TProgram::Editor, 'R', true}, {Rtl::TProgram::Editor, 'X', false},
      {Rtl::TProgram::Editor, -1, false}, {Rtl::TProgram::Game, 'R', false},
      {Rtl::TProgram::Game, -1, false}};
  for (const Case& c : cases) {
    Models::Copy = c.Copy;
    // Preset to the opposite of the expected value, so a reader that leaves IsRec alone fails in
    // either program.
    Map.IsRec = !c.IsRec;
    Build m;
    m.w(1).w(1).w(2).w(3).w(4);
    Tail(m, 7, 8, 0, 0, 0, 0, 0, DefaultRgb, 10, 0, 1);
    // An Extra of -1 ends the file right after the map data; otherwise the marker byte and 57
    // zeros follow it.
    if (c.Extra >= 0) m.b(c.Extra).zeros(57);
    StandReadBytes(m.B);
    EXPECT_EQ(Map.IsRec, c.IsRec) << static_cast<int>(c.Copy) << " " << c.Extra;
    EXPECT_EQ(Map.DataL->Start.Y, 8);
  }
}

TEST_F(MapFile, StandReadResetsTheViewState) {
  Map.Action = Models::aLine;
  Map.Scale = 7;
  Map.Tab = Models::smAll;
  Map.Snap = false;
  Map.Grid = Models::gmBig;
  Map.SqrMinDist = 1;
  Map.Diff = 1;
  // Even an empty file must bring back the start values, so the reset cannot depend on what was
  // read.
  StandReadBytes(Bytes{});
  EXPECT_EQ(Map.Action, Models::aNone);
  EXPECT_EQ(Map.Scale, 1);
  EXPECT_EQ(Map.Tab, Models::sm1km);
  EXPECT_TRUE(Map.Snap);
  EXPECT_EQ(Map.Grid, Models::gmNone);
  EXPECT_EQ(Map.SqrMinDist, 32);
  EXPECT_EQ(Map.Diff, 400);
}

// The three tables take the system's own sizes on the heap: the start-up checks and the
// shut-down memory report see the same figures.
TEST_F(MapFile, TablesTakeTheSystemsHeapFigures) {
  // The tables must be gone before the first measurement, otherwise the difference would not show
  // their full size of 118066 bytes.
  Models::FreeMap();
  const Models::Longint before = Rtl::MemAvail();
  Models::AllocMap();
  EXPECT_EQ(before - Rtl::MemAvail(), 61471 + 3345 + 53250);
  Models::FreeMap();
  EXPECT_EQ(Rtl::MemAvail(), before);
  // Puts the tables back, so the test ends with them allocated as it found them.
  Models::AllocMap();
}

TEST_F(MapFile, ByteReadStopsAtTheFileSize) {
  ASSERT_TRUE(TestMaps::WriteFile(In("b.bin"), {9, 8, 7}));
  Rtl::Assign(Models::F, In("b.bin"));
  Rtl::Reset(Models::F, 1);
  ASSERT_EQ(Rtl::IOResult(), 0);
  Models::FPos = 0;
  // The file has three bytes but FSize says two: the 7 is not read, the last two values become 0,
  // and FPos stays at 2.
  Models::FSize = 2;  // the caller's idea of the length wins
  Models::Byte b[4];
  for (Models::Byte& v : b) Models::ByteRead(v);
  EXPECT_EQ(Bytes(b, b + 4), (Bytes{9, 8, 0, 0}));
  EXPECT_EQ(Models::FPos, 2);
  Rtl::Close(Models::F);
}

// ---------------------------------------------------------------------------------------------

TEST_F(MapFile, ReadModKeepsItsLimits) {
  Build d;
  d.b(17);  // one model too many: only 16 are read
  d.str(std::string(Rtl::CP("Дом").View())).b(2).b(0x0F).b(0x10).b(0x22).b(0x33).b(0x44).b(0x55);
  // All 20 characters must be consumed although 15 are stored; otherwise the segment count would
  // be taken from the rest of the name.
  d.str("ABCDEFGHIJKLMNOPQRST").b(1).b(1).b(2).b(3);  // a name of 20: the first 15 are kept
  d.b(0).b(70);                                         // 70 segments: 64 are read
  for (int k = 0; k < 70; ++k) d.b(k).b(k).b(k);
  // Behind the false length byte 64 there are 17 bytes of leftover segments and 14 * 3 = 42 bytes
  // of these models, 59 in all. That name therefore runs past the end of the file, and the model
  // count must still be 16.
  for (int m = 3; m < 17; ++m) d.str("m").b(0);
  ASSERT_TRUE(TestMaps::WriteFile(In("lib.d3d"), d.B));
  ASSERT_TRUE(Models::ReadMod(Rtl::String(In("lib.d3d"))));
  const Models::TModels& M = *Map.DataM;
  EXPECT_EQ(M.Count, 16);
  EXPECT_EQ(M.Models[0].Name.Str(), std::string("\x84\xAE\xAC"));
  EXPECT_EQ(M.Models[0].Count, 2);
  EXPECT_EQ(std::tie(M.Models[0].Lines[1].X, M.Models[0].Lines[1].Y, M.Models[0].Lines[1].Z),
            std::make_tuple(0x33, 0x44, 0x55));
  EXPECT_EQ(M.Models[1].Name.Str(), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(M.Models[1].Count, 1);
  EXPECT_EQ(M.Models[1].Lines[0].Z, 3);
  EXPECT_EQ(M.Models[2].Count, 64);
  EXPECT_EQ(M.Models[2].Lines[63].X, 63);
  // The next model starts after the 6 extra segments of model 2 (read as a name of length 64).
  EXPECT_EQ(M.Models[3].Name.Length(), 15);
}

// A file that cannot be opened gives false and leaves the library as it was. An empty file does
// open, so it gives true, and its missing count byte reads as 0, which empties the library.
TEST_F(MapFile, ReadModOfAMissingFileKeepsTheLibrary) {
  TestMaps::AddModel("keep", {{0x01, 0x02, 0x03}});
  EXPECT_FALSE(Models::ReadMod(Rtl::String(In("none.d3d"))));
  EXPECT_EQ(Map.DataM->Count, 1);
  EXPECT_EQ(Map.DataM->Models[0].Name.Str(), "keep");

  ASSERT_TRUE(TestMaps::WriteFile(In("empty.d3d"), {}));
  EXPECT_TRUE(Models::ReadMod(Rtl::String(In("empty.d3d"))));
  EXPECT_EQ(Map.DataM->Count, 0);
}

TEST_F(MapFile, SeekMapMovesBehindTheMapData) {
  // The position is 2 + 8 * lines + 26, with the count limited as in reading: -2 counts as 0, and
  // 9000 as 5120, which leads to 40988.
  struct Case { int Count; int Lines; std::size_t Pos; } cases[] = {
      {0, 0, 28}, {3, 3, 52}, {-2, 0, 28}, {9000, 5120, 8 * 5120 + 28}};
  for (const Case& c : cases) {
    Build m;
    m.w(c.Count);
    for (int i = 0; i < c.Lines; ++i) m.w(i).w(1).w(2).w(3);
    Tail(m, 0, 0, 0, 0, 0, 0, 0, DefaultRgb, 10, 0, 1);
    // Bytes behind the map data, so that a seek to the end of the file would not pass.
    m.b('R').b(42);
    ASSERT_TRUE(TestMaps::WriteFile(In("s.rc"), m.B));
    Rtl::Assign(Models::F, In("s.rc"));
    Rtl::Reset(Models::F, 1);
    ASSERT_EQ(Rtl::IOResult(), 0);
    // A marker value: SeekMap has to leave the reader's own position counter as it found it.
    Models::FPos = 77;
    Models::SeekMap();
    EXPECT_EQ(Rtl::FilePos(Models::F), static_cast<Models::Longint>(c.Pos)) << c.Count;
    EXPECT_EQ(Models::FPos, 77);
    Rtl::Close(Models::F);
    // Drops any error left over, so the check after the next Reset sees that call's result alone.
    Rtl::IOResult();
  }
}

TEST_F(MapFile, MakeArcsMarksFreeEnds) {
  using namespace Models;
  struct Case { const char* What; std::vector<TLine> Lines; Byte Kind; } cases[] = {
      {"isolated", {{0, 0, 10, 0, kArc}}, kArc12},
      {"both ends on wall ends", {{0, 0, 10, 0, kArc}, {0, 0, 0, 50, kWall}, {10, 50, 10, 0, kHWall}}, kArc},
      {"first end carried", {{0, 0, 10, 0, kArc}, {5, 5, 0, 0, kWall}}, kArc2},
      {"second end carried", {{0, 0, 10, 0, kArc}, {10, 0, 20, 20, kHWall}}, kArc1},
      {"flat lines and arches carry nothing",
       {{0, 0, 10, 0, kArc}, {0, 0, 1, 1, kFlat}, {10, 0, 30, 30, kArc}}, kArc12},
      {"a wall through the end is not an end", {{0, 0, 10, 0, kArc}, {-5, 0, 5, 0, kWall}}, kArc12},
      {"marks from an earlier race are recomputed", {{0, 0, 10, 0, kArc1}, {0, 0, 9, 9, kWall}}, kArc2},
      {"a marked wall is no carrier", {{0, 0, 10, 0, kArc}, {0, 0, 9, 9, kWall | kFar}}, kArc12},
  };
  for (const Case& c : cases) {
    TestMaps::Begin();
    for (const TLine& L : c.Lines) TestMaps::AddLine(L.X1, L.Y1, L.X2, L.Y2, L.Kind);
    MakeArcs();
    EXPECT_EQ(Map.DataL->Lines[0].Kind, c.Kind) << c.What;
    for (std::size_t i = 1; i < c.Lines.size(); ++i) {
      // Other arches in the table may get marks of their own, so they are left out here; walls and
      // flat lines must keep their kind.
      if ((c.Lines[i].Kind & 3) != kArc) {
        EXPECT_EQ(Map.DataL->Lines[i].Kind, c.Lines[i].Kind) << c.What;
      }
    }
  }
}

TEST(CompanionName, CutAtTheFirstDotOfTheLastPart) {
  // Dots in folder names do not count, so vorkat-1.0 stays whole. When the last part has no dot
  // the result is the bare extension, without the folder.
  struct Case { const char* Name; const char* D3D; } cases[] = {
      {"maps\\track.rc", "maps\\track.D3D"},
      {"track", "D3D"},
      {"a.b.rc", "a.D3D"},
      {"..\\maps\\track.rc", "..\\maps\\track.D3D"},
      {"vorkat-1.0\\maps\\city.rc", "vorkat-1.0\\maps\\city.D3D"},
      {"..\\maps\\track", "D3D"},
      {"../maps/x.y.rc", "../maps/x.D3D"},
      {"records\\x.rcr", "records\\x.D3D"},
      {"", "D3D"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Models::CompanionName(Rtl::String(c.Name), "D3D"), c.D3D) << c.Name;
  // 250 letters and ".rc" make 253 characters; the result is 250 + 1 + 3 = 254, still within the
  // 255 of a Pascal string.
  std::string longName(250, 'a');
  longName += ".rc";
  EXPECT_EQ(Models::CompanionName(Rtl::String(longName), "RCT").size(), 254u);
}

TEST(IsPlainName, NamesThatLeaveTheirFolder) {
  // Two dots in a row, either slash or a colon make a name not plain, even in a harmless place
  // such as a..b. A single leading dot and the empty name pass.
  struct Case { const char* Name; bool Plain; } cases[] = {
      {"brick.txr", true}, {"", true}, {"a..b", false}, {"..", false}, {"x\\y.txr", false},
      {"x/y.txr", false}, {"c:brick", false}, {".hidden", true}};
  for (const Case& c : cases) EXPECT_EQ(Models::IsPlainName(c.Name), c.Plain) << c.Name;
}

TEST_F(MapFile, PlanViewOriginStaysInsideTheMap) {
  Map.Diff = 400;
  // The upper limit is 9999 - Diff / Scale: 9599 at scale 1 and 9799 at scale 2. Scale 1 also
  // rounds to hundreds, so 150 becomes 200 and the limit itself becomes 9600, while at scale 2 the
  // value 149 stays.
  struct Case { int Scale, X, ShX; } cases[] = {
      {1, -5, 0}, {1, 9990, 9600}, {1, 149, 100}, {1, 150, 200}, {1, 9599, 9600},
      {2, 9990, 9799}, {2, 149, 149}, {4, -1, 0}};
  for (const Case& c : cases) {
    Map.Scale = static_cast<Models::Byte>(c.Scale);
    Models::SetShX(static_cast<Models::Integer>(c.X));
    Models::SetShY(static_cast<Models::Integer>(c.X));
    EXPECT_EQ(Map.ShX, c.ShX) << c.Scale << " " << c.X;
    EXPECT_EQ(Map.ShY, c.ShX) << c.Scale << " " << c.X;
  }
}

}  // namespace
