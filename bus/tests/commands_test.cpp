// The command stream: 4-byte encoding, the clamps of the reader, the 4096-command buffers that
// spill to "tmp.rec", and replays from an offset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bus/busobj.h"
#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

namespace {

using BusObj::TComand;
using BusObj::TComandHistory;
using Rtl::Byte;

// Each test runs in a fresh folder of its own under the build folder.
class BusCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::InitHeadless("", false);
    BusObj::UnitInit();
    const std::string Dir = std::string("bus_cmd_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Rtl::MkDir(Dir);
    Rtl::IOResult();
    Rtl::ChDir(Dir);
    ASSERT_EQ(Rtl::IOResult(), 0);
    Rtl::File F;
    Rtl::Assign(F, "tmp.rec");
    Rtl::Erase(F);
    Rtl::IOResult();
    Buf = TComandHistory{};
    BusObj::CanWrite = true;
  }
  void TearDown() override {
    Rtl::ChDir("..");
    Rtl::IOResult();
  }
  TComandHistory Buf;
};

std::vector<Byte> Encoded(const TComand& c) {
  Byte b[4];
  BusObj::EncodeComand(c, b);
  return {b[0], b[1], b[2], b[3]};
}

TComand Decoded(std::vector<Byte> b) {
  TComand c{7, 7, 5, 7};
  BusObj::DecodeComand(b.data(), c);
  return c;
}

bool Same(const TComand& a, const TComand& b) {
  return a.Acc_ == b.Acc_ && a.Rt_ == b.Rt_ && a.ManualIndex_ == b.ManualIndex_;
}

// A stream whose command i is easy to recognise: pedal i mod 480, wheel i mod 2400, lever i mod 128.
TComand Numbered(int i) {
  return TComand{static_cast<Rtl::Word>(i % 480), static_cast<Rtl::Word>(i % 2400), 0,
                 static_cast<Rtl::Shortint>(i % 128)};
}

void WriteStream(const std::string& Name, int Count) {
  std::vector<Byte> bytes;
  for (int i = 0; i < Count; ++i)
    for (Byte b : Encoded(Numbered(i))) bytes.push_back(b);
  ASSERT_TRUE(TestMaps::WriteFile(Name, bytes));
}

Rtl::Longint SizeOf(const std::string& Name) { return static_cast<Rtl::Longint>(TestMaps::ReadFile(Name).size()); }

TEST_F(BusCommands, EncodingOfTheFourBytes) {
  struct {
    TComand C;
    std::vector<Byte> Bytes;
  } cases[] = {
      {{479, 1200, 0, 65}, {0xDF, 0xB0, 0x04, 0xC1}},  // full brake, centre, first gear with the clutch
      {{0, 0, 0, 0}, {0x00, 0x00, 0x00, 0x00}},
      {{255, 2399, 0, 63}, {0xFF, 0x5F, 0x09, 0x3F}},  // 255 still fits the first byte
      {{256, 1, 0, 127}, {0x00, 0x01, 0x00, 0xFF}},    // bit 8 of the pedal rides in bit 7
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encoded(c.C), c.Bytes) << c.C.Acc_ << " " << c.C.Rt_ << " " << int(c.C.ManualIndex_);
    EXPECT_TRUE(Same(Decoded(c.Bytes), c.C));
  }
}

TEST_F(BusCommands, ReaderClampsOutOfRangeValues) {
  struct {
    std::vector<Byte> Bytes;
    TComand Want;
  } cases[] = {
      {{0x00, 0x60, 0x09, 0x00}, {0, 2399, 0, 0}},    // wheel 2400
      {{0x00, 0xFF, 0xFF, 0x00}, {0, 2399, 0, 0}},    // wheel 65535
      {{0xE0, 0x00, 0x00, 0x80}, {479, 0, 0, 0}},     // pedal 480
      {{0xFF, 0x00, 0x00, 0x80}, {479, 0, 0, 0}},     // pedal 511
      {{0xDF, 0x00, 0x00, 0x80}, {479, 0, 0, 0}},     // pedal 479 stays
      {{0x10, 0x00, 0x00, 0xC5}, {272, 0, 0, 0x45}},  // the lever keeps bits 0-6
  };
  for (const auto& c : cases) {
    const TComand got = Decoded(c.Bytes);
    EXPECT_TRUE(Same(got, c.Want)) << got.Acc_ << " " << got.Rt_ << " " << int(got.ManualIndex_);
    EXPECT_EQ(got.Index_, 5) << "Index_ is left as it was";
  }
}

TEST_F(BusCommands, WriteComandAndReadComandThroughFiles) {
  Rtl::Assign(BusObj::TmpRecFile, "one.rec");
  Rtl::Rewrite(BusObj::TmpRecFile, 1);
  ASSERT_EQ(Rtl::IOResult(), 0);
  EXPECT_TRUE(BusObj::WriteComand({479, 1200, 0, 65}));
  EXPECT_TRUE(BusObj::WriteComand({3, 2000, 0, 63}));
  Rtl::Close(BusObj::TmpRecFile);
  EXPECT_EQ(TestMaps::ReadFile("one.rec"), (std::vector<Byte>{0xDF, 0xB0, 0x04, 0xC1, 0x03, 0xD0, 0x07, 0x3F}));
  Rtl::File F;
  Rtl::Assign(F, "one.rec");
  Rtl::Reset(F, 1);
  ASSERT_EQ(Rtl::IOResult(), 0);
  TComand c;
  EXPECT_TRUE(BusObj::ReadComand(F, c));
  EXPECT_TRUE(Same(c, {479, 1200, 0, 65}));
  EXPECT_TRUE(BusObj::ReadComand(F, c));
  EXPECT_TRUE(Same(c, {3, 2000, 0, 63}));
  EXPECT_FALSE(BusObj::ReadComand(F, c));
  Rtl::Close(F);
}

TEST_F(BusCommands, FlushSizesAt4096And4097Commands) {
  struct {
    int Steps;
    Rtl::Longint DuringRun, AfterClose;
  } cases[] = {{4095, 0, 16380}, {4096, 16384, 16384}, {4097, 16384, 16388}, {8192, 32768, 32768}};
  for (const auto& c : cases) {
    Rtl::File F;
    Rtl::Assign(F, "tmp.rec");
    Rtl::Erase(F);
    Rtl::IOResult();
    Buf.Count = 0;
    for (int i = 0; i < c.Steps; ++i) BusObj::BufWriteComand(Numbered(i), &Buf);
    EXPECT_EQ(SizeOf("tmp.rec"), c.DuringRun) << c.Steps;
    EXPECT_EQ(Buf.Count, c.Steps % 4096) << c.Steps;
    BusObj::BufClose(&Buf);
    EXPECT_EQ(SizeOf("tmp.rec"), c.AfterClose) << c.Steps;
    EXPECT_EQ(Buf.Count, 0);
    EXPECT_TRUE(BusObj::CanWrite);
  }
  // The last run's commands are all there, in order.
  const std::vector<Byte> all = TestMaps::ReadFile("tmp.rec");
  for (int i : {0, 1, 4095, 4096, 8191}) {
    TComand c;
    BusObj::DecodeComand(all.data() + 4 * i, c);
    EXPECT_TRUE(Same(c, Numbered(i))) << i;
  }
}

TEST_F(BusCommands, FlushAppendsToWhatTmpRecHolds) {
  WriteStream("tmp.rec", 3);
  BusObj::BufWriteComand(Numbered(77), &Buf);
  BusObj::BufClose(&Buf);
  const std::vector<Byte> all = TestMaps::ReadFile("tmp.rec");
  ASSERT_EQ(all.size(), 16u);
  TComand c;
  BusObj::DecodeComand(all.data() + 12, c);
  EXPECT_TRUE(Same(c, Numbered(77)));
}

TEST_F(BusCommands, UnwritableTmpRecClearsCanWriteAndEmptiesTheBuffer) {
  // A folder named tmp.rec can be neither opened nor created as a file.
  Rtl::MkDir("tmp.rec");
  ASSERT_EQ(Rtl::IOResult(), 0);
  for (int i = 0; i < 4095; ++i) BusObj::BufWriteComand(Numbered(i), &Buf);
  EXPECT_TRUE(BusObj::CanWrite);
  BusObj::BufWriteComand(Numbered(4095), &Buf);
  EXPECT_FALSE(BusObj::CanWrite);
  EXPECT_EQ(Buf.Count, 0);
  // The run goes on without overrunning the buffer.
  for (int i = 0; i < 5000; ++i) BusObj::BufWriteComand(Numbered(i), &Buf);
  EXPECT_LT(Buf.Count, 4096);
  // A failed last flush also tells that the run cannot be saved.
  BusObj::CanWrite = true;
  BusObj::BufClose(&Buf);
  EXPECT_FALSE(BusObj::CanWrite);
  Rtl::RmDir("tmp.rec");
  Rtl::IOResult();
}

TEST_F(BusCommands, ReplayReturnsTheStreamInFileOrderAcrossRefills) {
  WriteStream("run.rec", 5000);
  Buf.Pos = 0;
  TComand c;
  for (int i = 0; i < 5000; ++i) {
    BusObj::BufReadComand("run.rec", c, &Buf);
    ASSERT_TRUE(Same(c, Numbered(i))) << "command " << i;
    if (i == 0) {
      EXPECT_EQ(+Buf.Pos, 16384);
      EXPECT_EQ(Buf.Count, 4095);
    }
  }
  EXPECT_EQ(+Buf.Pos, 32768);
  // Past the end of the file: neutral commands.
  BusObj::BufReadComand("run.rec", c, &Buf);
  EXPECT_TRUE(Same(c, BusObj::NeutralComand));
}

TEST_F(BusCommands, ReplayFromAnOffsetWhoseBlockPassesTheEnd) {
  WriteStream("rec.rec", 5000);
  struct {
    Rtl::Longint Pos;
    int First;   // number of the first command returned
  } cases[] = {{4 * 1000, 1000}, {4 * 4990, 4990}, {62, -1}};
  for (const auto& c : cases) {
    Buf = TComandHistory{};
    Buf.Pos = c.Pos;
    TComand got;
    if (c.First < 0) {
      // An offset inside a command: the bytes are read as they come, with their clamps.
      BusObj::BufReadComand("rec.rec", got, &Buf);
      EXPECT_LE(got.Acc_, 479);
      EXPECT_LE(got.Rt_, 2399);
      continue;
    }
    for (int i = c.First; i < 5000; ++i) {
      BusObj::BufReadComand("rec.rec", got, &Buf);
      ASSERT_TRUE(Same(got, Numbered(i))) << "from " << c.Pos << ", command " << i;
    }
    for (int i = 0; i < 10; ++i) {
      BusObj::BufReadComand("rec.rec", got, &Buf);
      EXPECT_TRUE(Same(got, BusObj::NeutralComand)) << "past the end, from " << c.Pos;
    }
  }
}

TEST_F(BusCommands, ReplayOfAMissingFileGivesNeutralCommands) {
  Buf.Pos = 0;
  TComand c{1, 2, 0, 3};
  for (int i = 0; i < 4097; ++i) {
    BusObj::BufReadComand("missing.rec", c, &Buf);
    ASSERT_TRUE(Same(c, BusObj::NeutralComand)) << i;
  }
  EXPECT_EQ(+Buf.Pos, 0) << "nothing was read";
}

}  // namespace
