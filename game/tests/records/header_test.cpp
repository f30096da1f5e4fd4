// The run header of a record: its exact bytes, round trips through a record file, and every
// way a reader refuses a header.
#include <cstring>
#include <vector>

#include "game/tests/records/gametest.h"

using namespace Vorkat;
using GameTest::S;
using Rtl::Byte;

namespace {

// Writes Gamer as a header into the host file Name (after Prefix bytes).
std::vector<Byte> HeaderBytes() {
  // WriteRecord takes no file argument: it writes to the shared Models::F, which must be open with
  // a record size of 1. The file is closed before ReadBytes opens it through a handle of its own.
  Rtl::Assign(Models::F, "h.bin");
  Rtl::Rewrite(Models::F, 1);
  WriteRecord();
  Rtl::Close(Models::F);
  EXPECT_EQ(Rtl::IOResult(), 0);
  return GameTest::ReadBytes("h.bin");
}

// Reads a header from the start of the host file holding Bytes.
bool ReadHeader(const std::vector<Byte>& Bytes) {
  GameTest::WriteBytes("r.bin", Bytes);
  Rtl::Assign(Models::F, "r.bin");
  // ReadRecord is called directly here, so the state it shares with the file, FSize and FPos, is
  // set by hand for each new file; FPos 0 puts the header at the very start.
  VGACtrls::ByteReset(Models::F);
  Models::FSize = Rtl::FileSize(Models::F);
  Models::FPos = 0;
  const bool ok = ReadRecord();
  Rtl::Close(Models::F);
  // Reading IOResult clears it, so an error left by a short file can't reach the next case.
  Rtl::IOResult();
  return ok;
}

// The seed goes to the bus, not to Gamer, because WriteRecord takes it from there. The weather
// comes from BusObj::Weather, which each test sets itself.
void SetGamer(Longint Takts, std::string_view Name, Byte Bus, double Max, double Av, double Dist, Longint Seed) {
  Gamer->Takts = Takts;
  Gamer->Name = Name;
  Gamer->Bus = Bus;
  Gamer->MaxSpeed = Max;
  Gamer->AvSpeed = Av;
  Gamer->Dist = Dist;
  BusObj::Bus.StartRan = Seed;
}

// Appends the eight bytes as they lie in memory, with no conversion.
void PutDouble(std::vector<Byte>& B, double D) {
  Byte b[8];
  std::memcpy(b, &D, 8);
  B.insert(B.end(), b, b + 8);
}

TEST(RecordHeader, ExactBytes) {
  GameTest::Start();
  SetGamer(1000, "Ab", 3, 61.5, 30.25, 1234.5, -2);
  BusObj::Weather = BusObj::wSnow;
  // The steps overlap in the first two bytes: 1000 gives 232, 31 and 0, and bits 5..7 (here 7)
  // stand both at the top of the first and at the bottom of the second. 0x22 is snow and a name of
  // two characters, each XORed with 0x5A.
  std::vector<Byte> want = {'R', 1000 & 255, (1000 >> 5) & 255, 1000 >> 13, 0x22, 'A' ^ 0x5A, 'b' ^ 0x5A, 3};
  PutDouble(want, 61.5);
  PutDouble(want, 30.25);
  PutDouble(want, 1234.5);
  for (Byte b : {0xFE, 0xFF, 0xFF, 0xFF}) want.push_back(b);
  EXPECT_EQ(HeaderBytes(), want);
  // 34 fixed bytes (six single ones, three doubles, the four-byte seed) and the two of the name.
  EXPECT_EQ(want.size(), 36u);
}

// Written and read back, through a whole record file behind a real track.
TEST(RecordHeader, RoundTripsInARecordFile) {
  struct Case {
    Longint Takts;
    std::string Name;
    BusObj::TWeather W;
    std::vector<Byte> B123;  // the three step bytes, when the case pins them
  };
  // The step counts sit on the edges of the packing: 31 fills the low five bits, 32 is the first
  // to show in the second byte, 8192 the first in the third. Fifteen characters are the most the
  // length nibble can hold.
  const Case cases[] = {
      {0, "", BusObj::wNormal, {0, 0, 0}},
      {31, "x", BusObj::wNormal, {31, 0, 0}},
      {32, "Ivan", BusObj::wSnow, {32, 1, 0}},
      {8192, "123456789012345", BusObj::wNormal, {0, 0, 1}},
      {262143, GameTest::C("Иванов Пётр"), BusObj::wSnow, {0xFF, 0xFF, 0x1F}},
  };
  for (const Case& c : cases) {
    GameTest::Start();
    TestMaps::Corridor();
    const Integer n = Models::Map.DataL->Count;
    ASSERT_TRUE(TestMaps::Save("rec.rcr"));
    const auto mapBytes = GameTest::ReadBytes("rec.rcr");
    SetGamer(c.Takts, c.Name, 4, 80.125, 40.5, 999.75, 0x12345678);
    BusObj::Weather = c.W;
    Rtl::Assign(Models::F, "rec.rcr");
    Rtl::Reset(Models::F, 1);
    Rtl::Seek(Models::F, Rtl::FileSize(Models::F));
    WriteRecord();
    Rtl::Close(Models::F);
    const auto all = GameTest::ReadBytes("rec.rcr");
    ASSERT_EQ(all.size(), mapBytes.size() + 34 + c.Name.size()) << c.Takts;
    const std::size_t h = 28 + 8 * static_cast<std::size_t>(n);
    ASSERT_EQ(mapBytes.size(), h);
    EXPECT_EQ(std::vector<Byte>(all.begin() + h + 1, all.begin() + h + 4), c.B123) << c.Takts;

    // Weather and seed are overwritten before reading, so the checks below can't pass on values
    // left from writing.
    BusObj::Weather = BusObj::wNormal;
    BusObj::Bus.StartRan = 0;
    Longint at = -1;
    ASSERT_TRUE(ReadRecordFile(S("rec.rcr"), at)) << c.Takts << " RRResult " << RRResult;
    EXPECT_EQ(RRResult, 0);
    EXPECT_EQ(+Racer->Takts, c.Takts);
    // The time is not stored in the header; it follows from the steps.
    EXPECT_EQ(+Racer->Time, c.Takts * BusObj::DTime);
    EXPECT_EQ(Racer->Name.Str(), c.Name);
    EXPECT_EQ(Racer->Bus, 4);
    EXPECT_EQ(+Racer->MaxSpeed, 80.125);
    EXPECT_EQ(+Racer->AvSpeed, 40.5);
    EXPECT_EQ(+Racer->Dist, 999.75);
    EXPECT_EQ(+Racer->StartRan, 0x12345678);
    EXPECT_EQ(Racer->Wth, c.W);
    EXPECT_EQ(BusObj::Bus.StartRan, 0x12345678) << "the replayed bus takes the record's seed";
    // The first command's offset: 28 + 8n bytes of track, 34 of header and the name, so "Ivan"
    // gives 8n + 66.
    EXPECT_EQ(RecSeek(), 8 * n + 62 + static_cast<Longint>(c.Name.size()));
    EXPECT_EQ(at, RecSeek());
  }
}

// Bytes of refused or odd headers (read from the start of a file, no track before them).
TEST(RecordHeader, ReaderResults) {
  // Start holds the five bytes up to the weather and length; the 28 zeros are the three doubles
  // and the seed.
  auto header = [](std::vector<Byte> Start, Byte Bus) {
    std::vector<Byte> b = std::move(Start);
    b.push_back(Bus);
    for (int k = 0; k < 28; ++k) b.push_back(0);
    return b;
  };
  const std::vector<Byte> cmd = {1, 2, 3, 4};
  auto late = cmd;
  for (Byte x : header({'R', 10, 0, 0, 0}, 1)) late.push_back(x);
  struct Case {
    const char* What;
    std::vector<Byte> Bytes;
    bool Ok;
    Integer Result;
  };
  // In the disagreeing case 0x20 puts 1 in bits 5..7 while the second byte says 0. A refused bus
  // is reported by its own number.
  const Case cases[] = {
      {"empty: nothing there", {}, false, -1},
      {"three bytes that are no header", {1, 2, 3}, false, -1},
      {"no R, and no R one command later", {1, 2, 3, 4, 5, 6, 7, 8}, false, -2},
      {"one command late: still found", late, true, 0},
      {"bits 5..7 stored twice disagree", header({'R', 0x20, 0, 0, 0}, 0), false, 1},
      {"bus 5 cannot be raced", header({'R', 0, 0, 0, 0}, 5), false, 5},
      {"bus 255", header({'R', 0, 0, 0, 0}, 255), false, 255},
      {"bus 4 is the last", header({'R', 0, 0, 0, 0}, 4), true, 0},
      {"cut after the bus: the rest reads 0", {'R', 0, 0, 0, 0, 2}, true, 0},
  };
  for (const Case& c : cases) {
    GameTest::Start();
    EXPECT_EQ(ReadHeader(c.Bytes), c.Ok) << c.What;
    EXPECT_EQ(RRResult, c.Result) << c.What;
  }
}

// The weather nibble: 0 normal, 2 snow; any other high nibble keeps the previous weather.
// A failed read keeps what it had read.
TEST(RecordHeader, WeatherNibbleAndPartialReads) {
  struct Case {
    Byte W;
    BusObj::TWeather Before, After;
  };
  const Case cases[] = {{0x00, BusObj::wSnow, BusObj::wNormal}, {0x0F, BusObj::wSnow, BusObj::wNormal},
                        {0x20, BusObj::wNormal, BusObj::wSnow}, {0x10, BusObj::wSnow, BusObj::wSnow},
                        {0x10, BusObj::wNormal, BusObj::wNormal}, {0xF0, BusObj::wSnow, BusObj::wSnow},
                        {0x30, BusObj::wNormal, BusObj::wNormal}};
  for (const Case& c : cases) {
    GameTest::Start();
    // Set after Start, which clears Racer; an unknown nibble must leave this value standing.
    Racer->Wth = c.Before;
    std::vector<Byte> b = {'R', 0, 0, 0, c.W};
    for (int k = 0; k < (c.W & 15); ++k) b.push_back('a' ^ 0x5A);
    b.push_back(1);
    EXPECT_TRUE(ReadHeader(b)) << int(c.W);
    EXPECT_EQ(Racer->Wth, c.After) << int(c.W);
    EXPECT_EQ(Racer->Name.Length(), c.W & 15);
  }
  GameTest::Start();
  Racer->StartRan = 77;
  // Steps are 1 * 8192 + 5. The bus is refused only after the fields before it are stored, so a
  // false result doesn't mean Racer is unchanged; 77 shows that the seed behind it was not read.
  EXPECT_FALSE(ReadHeader({'R', 5, 0, 1, 0x23, 'x' ^ 0x5A, 'y' ^ 0x5A, 'z' ^ 0x5A, 9}));
  EXPECT_EQ(RRResult, 9);
  EXPECT_EQ(+Racer->Takts, 8192 + 5);
  EXPECT_EQ(Racer->Name.Str(), "xyz");
  EXPECT_EQ(Racer->Bus, 9);
  EXPECT_EQ(Racer->Wth, BusObj::wSnow);
  EXPECT_EQ(+Racer->StartRan, 77) << "not reached";
}

}  // namespace
