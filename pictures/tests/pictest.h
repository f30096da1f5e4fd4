// Test helpers: a temporary folder, DOS names of host paths, and a builder of BMP files.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "graphics/colgraph.h"
#include "pictures/pictures.h"
#include "platform/platform.h"
#include "runtime/rtl.h"

namespace pictest {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// The DOS name of a host path: "C:" is the host's root.
inline Rtl::String Dos(const fs::path& P) {
  std::string S = "C:" + P.string();
  for (char& c : S)
    if (c == '/') c = '\\';
  return Rtl::String(S);
}

inline void WriteFile(const fs::path& P, const Bytes& B) {
  std::ofstream F(P, std::ios::binary | std::ios::trunc);
  F.write(reinterpret_cast<const char*>(B.data()), static_cast<std::streamsize>(B.size()));
}

inline Bytes ReadFile(const fs::path& P) {
  std::ifstream F(P, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(F), {});
}

inline void Put32(Bytes& B, std::size_t At, std::uint32_t V) {
  for (int i = 0; i < 4; ++i) B[At + i] = static_cast<std::uint8_t>(V >> (8 * i));
}
inline void Put16(Bytes& B, std::size_t At, std::uint16_t V) {
  B[At] = static_cast<std::uint8_t>(V);
  B[At + 1] = static_cast<std::uint8_t>(V >> 8);
}

// The 8-bit form of the 8x8x4 palette entry i (B, G, R).
inline void Entry884(int i, std::uint8_t& B, std::uint8_t& G, std::uint8_t& R) {
  static const std::uint8_t RG[8] = {0, 36, 73, 109, 146, 182, 219, 255};
  static const std::uint8_t BL[4] = {0, 85, 170, 255};
  R = RG[i & 7];
  G = RG[(i >> 3) & 7];
  B = BL[i >> 6];
}

// A BMP file: rows given top first (Rows[r][x]), padded as BMP rows are. The palette is the
// 8x8x4 palette unless Pal (256 x B, G, R) is given.
struct TBmp {
  std::int32_t X = 0, Y = 0;
  std::vector<Bytes> Rows;
  std::string Sig = "BM";
  std::int32_t HeaderSize = 40;
  std::uint16_t Planes = 1, Bits = 8;
  std::int32_t SizeDelta = 0;  // added to the true length in the file-size field
  std::int32_t Gap = 0;        // extra bytes between the palette and the pixels
  std::vector<std::array<std::uint8_t, 3>> Pal;

  Bytes Make() const {
    const std::int32_t RowLen = (X + 3) & ~3;
    const std::uint32_t Offset = 1078 + static_cast<std::uint32_t>(Gap);
    Bytes B(Offset, 0);
    B[0] = static_cast<std::uint8_t>(Sig[0]);
    B[1] = static_cast<std::uint8_t>(Sig[1]);
    Put32(B, 10, Offset);
    Put32(B, 14, static_cast<std::uint32_t>(HeaderSize));
    Put32(B, 18, static_cast<std::uint32_t>(X));
    Put32(B, 22, static_cast<std::uint32_t>(Y));
    Put16(B, 26, Planes);
    Put16(B, 28, Bits);
    for (int i = 0; i < 256; ++i) {
      std::uint8_t b, g, r;
      if (Pal.empty()) {
        Entry884(i, b, g, r);
      } else {
        b = Pal[i][0];
        g = Pal[i][1];
        r = Pal[i][2];
      }
      B[54 + i * 4] = b;
      B[55 + i * 4] = g;
      B[56 + i * 4] = r;
    }
    for (std::int32_t k = 0; k < Y; ++k) {
      const std::int32_t r = Y - 1 - k;
      for (std::int32_t x = 0; x < RowLen; ++x) {
        std::uint8_t v = 0;
        if (x < X && r < static_cast<std::int32_t>(Rows.size()) && x < static_cast<std::int32_t>(Rows[r].size()))
          v = Rows[r][x];
        else if (x >= X)
          v = 0xEE;  // filler bytes that must be skipped, not read as pixels
        B.push_back(v);
      }
    }
    Put32(B, 2, static_cast<std::uint32_t>(static_cast<std::int32_t>(B.size()) + SizeDelta));
    return B;
  }
};

// A fresh temporary folder per test, removed afterwards; the headless platform and the units'
// start values; the 8x8x4 palette in ColGraph::Palette (the palette pictures load against).
class PicTest : public ::testing::Test {
 protected:
  fs::path Dir;
  Rtl::Longint Heap0 = 0;

  void SetUp() override {
    Platform::InitHeadless("", false);
    Pictures::UnitInit();
    Pictures::SetPalette8x8x4();
    // Test processes may run side by side: a random folder name each.
    Dir = fs::temp_directory_path() / ("pictest-" + std::to_string(std::random_device{}()) + "-" +
                                       std::to_string(std::random_device{}()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Heap0 = Rtl::MemAvail();
  }
  void TearDown() override {
    Pictures::UnitInit();
    std::error_code E;
    fs::remove_all(Dir, E);
  }
  // Writes a BMP into the test folder and gives its DOS name.
  Rtl::String Put(const std::string& Name, const Bytes& B) {
    WriteFile(Dir / Name, B);
    return Dos(Dir / Name);
  }
  // A picture in memory from rows given top first.
  static Pictures::PPicture Mem(std::int32_t X, std::int32_t Y, const std::vector<Bytes>& Rows) {
    Pictures::PPicture P = Pictures::NewPicture();
    P->X = X;
    P->Y = Y;
    while ((X >> P->OrdX) > 1) ++P->OrdX;
    while ((Y >> P->OrdY) > 1) ++P->OrdY;
    P->Items = static_cast<Pictures::PArray>(Rtl::GetMem(X * Y));
    P->Items1[0] = P->Items;
    for (std::int32_t x = 0; x < X; ++x)
      for (std::int32_t r = 0; r < Y; ++r) P->Items[x * Y + r] = Rows[r][x];
    P->Valid = true;
    return P;
  }
  // Rows of a picture with every pixel given by F(x, r).
  template <typename Fn>
  static std::vector<Bytes> Rows(std::int32_t X, std::int32_t Y, Fn F) {
    std::vector<Bytes> R(Y, Bytes(X));
    for (std::int32_t r = 0; r < Y; ++r)
      for (std::int32_t x = 0; x < X; ++x) R[r][x] = static_cast<std::uint8_t>(F(x, r));
    return R;
  }
};

}  // namespace pictest
