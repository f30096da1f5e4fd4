// BMP files of the blur tool's tests and benchmark: 256-colour pictures with the 8x8x4 palette
// (so that a file index loads as the same colour code), a 16-colour picture, and reading BMP
// files back (pictures and screenshots).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace TambloTest {

namespace fs = std::filesystem;

// A picture as colour codes, column by column.
struct Codes {
  int W = 0, H = 0;
  std::vector<std::uint8_t> Px;
  std::uint8_t At(int x, int y) const { return Px[static_cast<std::size_t>(x) * H + y]; }
};

// A BMP file as read back: palette indices row by row from the top, and the palette.
struct Bmp {
  int W = 0, H = 0, Bits = 0;
  std::vector<std::uint8_t> Rows;  // W*H indices, top row first
  std::uint8_t Pal[256][3] = {};   // R, G, B
  std::uint8_t Index(int x, int y) const { return Rows[static_cast<std::size_t>(y) * W + x]; }
  Codes AsCodes() const {
    Codes c{W, H, std::vector<std::uint8_t>(static_cast<std::size_t>(W) * H)};
    for (int x = 0; x < W; ++x)
      for (int y = 0; y < H; ++y) c.Px[static_cast<std::size_t>(x) * H + y] = Index(x, y);
    return c;
  }
};

inline std::vector<std::uint8_t> ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline void Put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
inline void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
inline unsigned Get(const std::vector<std::uint8_t>& d, std::size_t at, int n) {
  unsigned v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | d.at(at + i);
  return v;
}

// An 8-bit BMP with the 8x8x4 palette in 8-bit form, so that file index c loads as code c.
inline void WriteBmp8(const fs::path& p, const Codes& c) {
  const unsigned row = (c.W + 3) & ~3u;
  std::vector<std::uint8_t> b{'B', 'M'};
  Put32(b, 1078 + row * c.H);
  Put32(b, 0);
  Put32(b, 1078);
  Put32(b, 40);
  Put32(b, c.W);
  Put32(b, c.H);
  Put16(b, 1);
  Put16(b, 8);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  for (int i = 0; i < 256; ++i) {
    b.push_back(static_cast<std::uint8_t>((i >> 6) * 85));
    b.push_back(static_cast<std::uint8_t>((((i >> 3) & 7) * 255 + 3) / 7));
    b.push_back(static_cast<std::uint8_t>(((i & 7) * 255 + 3) / 7));
    b.push_back(0);
  }
  for (int y = c.H - 1; y >= 0; --y) {
    for (int x = 0; x < c.W; ++x) b.push_back(c.At(x, y));
    for (unsigned k = c.W; k < row; ++k) b.push_back(0);
  }
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// A 4-bit BMP of 8x8 pixels (16 colours), which the blur tool does not take.
inline void WriteBmp4(const fs::path& p) {
  std::vector<std::uint8_t> b{'B', 'M'};
  Put32(b, 118 + 4 * 8);
  Put32(b, 0);
  Put32(b, 118);
  Put32(b, 40);
  Put32(b, 8);
  Put32(b, 8);
  Put16(b, 1);
  Put16(b, 4);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  for (int i = 0; i < 16; ++i) {
    b.push_back(static_cast<std::uint8_t>(i * 17));
    b.push_back(static_cast<std::uint8_t>(i * 17));
    b.push_back(static_cast<std::uint8_t>(255 - i * 17));
    b.push_back(0);
  }
  for (int i = 0; i < 32; ++i) b.push_back(static_cast<std::uint8_t>(i * 7));
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

inline bool ReadBmp(const fs::path& p, Bmp& out) {
  const std::vector<std::uint8_t> d = ReadAll(p);
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return false;
  out.W = static_cast<int>(Get(d, 18, 4));
  out.H = static_cast<int>(Get(d, 22, 4));
  out.Bits = static_cast<int>(Get(d, 28, 2));
  if (out.Bits != 8) return false;
  const unsigned off = Get(d, 10, 4), row = (out.W + 3) & ~3u;
  if (d.size() < off + static_cast<std::size_t>(row) * out.H) return false;
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 3; ++k) out.Pal[i][k] = d[54 + 4 * i + 2 - k];
  out.Rows.resize(static_cast<std::size_t>(out.W) * out.H);
  for (int y = 0; y < out.H; ++y)
    for (int x = 0; x < out.W; ++x)
      out.Rows[static_cast<std::size_t>(y) * out.W + x] = d[off + static_cast<std::size_t>(out.H - 1 - y) * row + x];
  return true;
}

// A picture with every level in use: a noise of colour codes.
inline Codes NoisePicture(int W, int H, std::uint32_t seed) {
  Codes c{W, H, std::vector<std::uint8_t>(static_cast<std::size_t>(W) * H)};
  for (auto& b : c.Px) {
    seed = seed * 134775813u + 1;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return c;
}

}  // namespace TambloTest
