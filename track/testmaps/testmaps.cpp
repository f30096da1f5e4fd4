// TestMaps: sample maps built in code.
#include "track/testmaps/testmaps.h"

#include <cstdint>
#include <cstdio>
#include <random>

namespace TestMaps {

// Takes the palette entry and its three colour values and drops them, so loading or building a map
// needs no screen.
static void NoScreen(Byte, Byte, Byte, Byte) {}
static Models::Boolean SayYes() { return true; }

// The tables have to exist before SetDefaultMap and the Add functions write through Map's
// pointers, so AllocMap comes first.
void Begin() {
  Models::AllocMap();
  Models::UnitInit();
  Models::SetLandscapeRGB = NoScreen;
  Models::SetDefaultMap();
}

// Returns the new line's index, which is the old Count. Count must be below MaxLines on entry.
int AddLine(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Kind, Byte Texture, Byte CountX,
            Byte CountY) {
  Models::TMap& D = *Models::Map.DataL;
  int i = D.Count++;
  D.Lines[i] = Models::TLine{X1, Y1, X2, Y2, Kind, Texture, CountX, CountY};
  return i;
}

void SetStart(Integer X, Integer Y, double Angle) {
  Models::Map.DataL->Start = Models::TStart{X, Y, Angle};
}

void SetFinish(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  Models::Map.DataL->Finish = Models::TRectangle{X1, Y1, X2, Y2};
}

// Takes at most MaxModelLines segments, and fewer than MaxModels models may be held on entry.
int AddModel(std::string_view Name, const std::vector<Models::T3DPoint>& Segments) {
  Models::TModels& M = *Models::Map.DataM;
  int m = M.Count++;
  M.Models[m].Name = Name;
  M.Models[m].Count = static_cast<Byte>(Segments.size());
  for (std::size_t k = 0; k < Segments.size(); ++k) M.Models[m].Lines[k] = Segments[k];
  return m;
}

// Index counts from 0; the plan view labels the object with Index + 1.
int AddObject(Byte Index, Integer X, Integer Y, double Angle) {
  Models::TObjects& O = *Models::Map.DataO;
  int i = O.Count++;
  O.Points[i] = Models::TOneObject{Index, X, Y, Angle};
  return i;
}

void SetTexture(int Slot, std::string_view Name) { Models::Map.TxrNames[Slot] = Name; }

// A closed lane 500 long and 10 wide, with the start heading along +X. The side walls are split at
// X = 1100, so the first arch ends on wall ends; the second, from Y 997 to 1003, stays 2 clear of
// each side.
void Corridor() {
  Begin();
  SetStart(1000, 1000, 0);
  Wall(900, 995, 1100, 995);
  Wall(1100, 995, 1400, 995);
  Wall(900, 1005, 1100, 1005);
  Wall(1100, 1005, 1400, 1005);
  HWall(900, 995, 900, 1005);
  HWall(1400, 995, 1400, 1005);
  Arc(1100, 995, 1100, 1005);
  Arc(1200, 997, 1200, 1003);
  Flat(900, 1000, 1400, 1000);
  SetFinish(1300, 996, 1340, 1004);
}

bool Save(const std::string& FileName) {
  Models::Boolean (*was)() = Models::AskDropRecords;
  // Answers yes for SaveMap's question about run records, so no message box waits for a user; the
  // earlier hook is put back afterwards.
  Models::AskDropRecords = SayYes;
  Rtl::String name(FileName);
  bool ok = Models::SaveMap(name);
  Models::AskDropRecords = was;
  return ok;
}

std::vector<Byte> MapFileBytes() {
  std::vector<Byte> out;
  // A name of its own per call, so test processes running side by side never share the file.
  static std::mt19937 gen(std::random_device{}());
  char name[16];
  // At most 8 hex digits come out, so the name takes 14 bytes with its terminator and fits the 16.
  std::snprintf(name, sizeof name, "~%07X.tmp", static_cast<unsigned>(gen() & 0xFFFFFFFu));
  const std::string tmp = name;
  Rtl::File F;
  Rtl::Assign(F, tmp);
  Rtl::Rewrite(F, 1);
  if (Rtl::IOResult() != 0) return out;
  Models::StandWrite(F);
  Rtl::Close(F);
  Rtl::IOResult();
  out = ReadFile(tmp);
  Rtl::Erase(F);
  Rtl::IOResult();
  return out;
}

std::vector<Byte> TxPicture(int W, int H, const std::function<Byte(int X, int Y)>& Texel) {
  // The palette starts at 54 and has 256 entries of 4 bytes: 54 + 1024 = 1078, where the pixel
  // rows begin.
  std::vector<Byte> B(1078, 0);
  const auto Put32 = [&](std::size_t At, std::uint32_t V) {
    for (int i = 0; i < 4; ++i) B[At + i] = static_cast<Byte>(V >> (8 * i));
  };
  B[0] = 'T';
  B[1] = 'X';
  Put32(10, 1078);
  Put32(14, 40);
  Put32(18, static_cast<std::uint32_t>(W));
  Put32(22, static_cast<std::uint32_t>(H));
  B[26] = 1;
  B[28] = 8;
  static const Byte RG[8] = {0, 36, 73, 109, 146, 182, 219, 255}, BL[4] = {0, 85, 170, 255};
  // Bits 6-7 of the index pick the first byte, bits 3-5 the second, bits 0-2 the third: index 200
  // gives 255, 36, 0.
  for (int i = 0; i < 256; ++i) {
    B[54 + i * 4] = BL[i >> 6];
    B[55 + i * 4] = RG[(i >> 3) & 7];
    B[56 + i * 4] = RG[i & 7];
  }
  // Rows are padded to a multiple of 4, so W = 5 gives 8 and Texel is also called for x = 5 to 7.
  const int RowLen = (W + 3) & ~3;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < RowLen; ++x) B.push_back(Texel(x, y));
  Put32(2, static_cast<std::uint32_t>(B.size()));
  return B;
}

bool WriteFile(const std::string& FileName, const std::vector<Byte>& Bytes) {
  Rtl::IOResult();
  Rtl::File F;
  Rtl::Assign(F, FileName);
  Rtl::Rewrite(F, 1);
  if (Rtl::IOResult() != 0) return false;
  std::size_t done = 0;
  while (done < Bytes.size()) {
    std::size_t n = Bytes.size() - done;
    // The count is passed as a 16-bit Word, hence the pieces: 70000 bytes go out as 32768, 32768
    // and 4464.
    if (n > 32768) n = 32768;
    Rtl::BlockWrite(F, Bytes.data() + done, static_cast<Models::Word>(n));
    done += n;
  }
  bool ok = Rtl::IOResult() == 0;
  Rtl::Close(F);
  return Rtl::IOResult() == 0 && ok;
}

std::vector<Byte> ReadFile(const std::string& FileName) {
  std::vector<Byte> out;
  Rtl::IOResult();
  Rtl::File F;
  Rtl::Assign(F, FileName);
  Rtl::Reset(F, 1);
  if (Rtl::IOResult() != 0) return out;
  Models::Longint n = Rtl::FileSize(F);
  out.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
  std::size_t done = 0;
  while (done < out.size()) {
    std::size_t k = out.size() - done;
    if (k > 32768) k = 32768;
    Models::Word got = 0;
    Rtl::BlockRead(F, out.data() + done, static_cast<Models::Word>(k), &got);
    // A read that yields nothing would repeat forever; the loop ends and the result is cut to the
    // bytes received.
    if (got == 0) break;
    done += got;
  }
  out.resize(done);
  Rtl::Close(F);
  Rtl::IOResult();
  return out;
}

}  // namespace TestMaps
