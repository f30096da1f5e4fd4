// mktex SOURCE.png OUT.BMP WIDTH HEIGHT
// Makes one 256-colour BMP for the texture converter from a small PNG texture: the PNG is
// enlarged by a whole factor (nearest neighbour) to fill the shorter side, tiled along the
// longer side, laid over a light grey where it is transparent, and reduced to the game's
// 8x8x4 palette (red and green 8 levels, blue 4) with an ordered 4x4 dither. The BMP carries
// that palette exactly, so the game reads every pixel back as the code written here.
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Put32(std::vector<std::uint8_t>& B, std::uint32_t V) {
  for (int i = 0; i < 4; ++i) B.push_back(static_cast<std::uint8_t>(V >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& B, std::uint16_t V) {
  B.push_back(static_cast<std::uint8_t>(V));
  B.push_back(static_cast<std::uint8_t>(V >> 8));
}

bool IsPowerOfTwo(long V) { return V > 0 && (V & (V - 1)) == 0; }

// One colour component 0..255 to a level 0..Levels-1, dithered by T in [0, 1).
int Level(double V, int Levels, double T) {
  int L = static_cast<int>(std::floor(V / 255.0 * (Levels - 1) + T));
  return L < 0 ? 0 : (L > Levels - 1 ? Levels - 1 : L);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: mktex SOURCE.png OUT.BMP WIDTH HEIGHT\n");
    return 2;
  }
  const long W = std::atol(argv[3]), H = std::atol(argv[4]);
  // Textures are powers of two on both sides and hold at most 65534 pixels.
  if (!IsPowerOfTwo(W) || !IsPowerOfTwo(H) || W * H > 65534) {
    std::fprintf(stderr, "mktex: %ldx%ld is not a usable texture size\n", W, H);
    return 2;
  }

  png_image Img;
  std::memset(&Img, 0, sizeof Img);
  Img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&Img, argv[1])) {
    std::fprintf(stderr, "mktex: %s: %s\n", argv[1], Img.message);
    return 1;
  }
  Img.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> Src(PNG_IMAGE_SIZE(Img));
  if (!png_image_finish_read(&Img, nullptr, Src.data(), 0, nullptr)) {
    std::fprintf(stderr, "mktex: %s: %s\n", argv[1], Img.message);
    return 1;
  }
  const long SW = Img.width, SH = Img.height;
  long Scale = (W < H ? W : H) / (SW < SH ? SW : SH);
  if (Scale < 1) Scale = 1;

  static const double Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const double Back[3] = {168, 180, 192};  // behind transparent pixels

  // Pixel codes, rows top first.
  std::vector<std::uint8_t> Code(static_cast<std::size_t>(W * H));
  for (long y = 0; y < H; ++y) {
    for (long x = 0; x < W; ++x) {
      const long sx = (x / Scale) % SW, sy = (y / Scale) % SH;
      const std::uint8_t* P = &Src[static_cast<std::size_t>((sy * SW + sx) * 4)];
      const double A = P[3] / 255.0;
      double C[3];
      for (int k = 0; k < 3; ++k) C[k] = P[k] * A + Back[k] * (1 - A);
      const double T = (Bayer[y & 3][x & 3] + 0.5) / 16;
      const int r = Level(C[0], 8, T), g = Level(C[1], 8, T), b = Level(C[2], 4, T);
      Code[static_cast<std::size_t>(y * W + x)] = static_cast<std::uint8_t>((b << 6) | (g << 3) | r);
    }
  }

  // The BMP: 54-byte header, the 8x8x4 palette, rows bottom first padded to 4 bytes.
  const std::uint32_t RowLen = static_cast<std::uint32_t>((W + 3) & ~3L);
  const std::uint32_t ImageSize = RowLen * static_cast<std::uint32_t>(H);
  std::vector<std::uint8_t> B;
  B.push_back('B');
  B.push_back('M');
  Put32(B, ImageSize + 1078);
  Put32(B, 0);
  Put32(B, 1078);
  Put32(B, 40);
  Put32(B, static_cast<std::uint32_t>(W));
  Put32(B, static_cast<std::uint32_t>(H));
  Put16(B, 1);
  Put16(B, 8);
  Put32(B, 0);
  Put32(B, ImageSize);
  Put32(B, 3780);
  Put32(B, 3780);
  Put32(B, 0);
  Put32(B, 0);
  for (int i = 0; i < 256; ++i) {
    const int r = i & 7, g = (i >> 3) & 7, b = i >> 6;
    B.push_back(static_cast<std::uint8_t>(std::nearbyint(b / 3.0 * 255)));
    B.push_back(static_cast<std::uint8_t>(std::nearbyint(g / 7.0 * 255)));
    B.push_back(static_cast<std::uint8_t>(std::nearbyint(r / 7.0 * 255)));
    B.push_back(0);
  }
  for (long y = H - 1; y >= 0; --y) {
    for (long x = 0; x < W; ++x) B.push_back(Code[static_cast<std::size_t>(y * W + x)]);
    for (long p = W; p < static_cast<long>(RowLen); ++p) B.push_back(0);
  }

  std::FILE* F = std::fopen(argv[2], "wb");
  if (F == nullptr || std::fwrite(B.data(), 1, B.size(), F) != B.size() || std::fclose(F) != 0) {
    std::fprintf(stderr, "mktex: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
