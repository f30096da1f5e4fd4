#include "tests/scenes/scene.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "runtime/rtl.h"

namespace Scenes {

namespace {

Rtl::String Num(long v) { return Rtl::IntToStr(v); }

// A colour escape of the text routines: #0 and the colour.
std::string Esc(int Colour) { return std::string{'\0', static_cast<char>(Colour)}; }
template <std::size_t N>
std::string Cp(const Rtl::Cp866Text<N>& t) { return std::string(t.View()); }

void OpenVga() {
  if (VGAGraph::Buffer[0] == nullptr) VGAGraph::InitGraph(VGAGraph::VGA_640X480);
}

// The cursor drawn for one copy to the display, then taken away again (as every event loop does).
void ShowWithCursors() {
  using namespace VGAGraph;
  SetMouseColor(7);
  GetBuf(600, 440);
  PutMouse(600, 440);
  SetMouseColor(14);
  GetBuf2(635, 470);
  PutMouse(635, 470);
  OutBuffer(GetMaxY);
  PutBuf2(635, 470);
  PutBuf(600, 440);
  SetMouseColor(7);
}

}  // namespace

void DrawVga() {
  using namespace VGAGraph;
  OpenVga();
  SetRGB(EGANum[6], 48, 28, 8);  // colour 6 a warmer brown
  ClearBuffer();
  Rectangle(0, 0, 639, 479, 15);
  MidTextXY(320, 6, Rtl::CP("Экран 16 цветов: все процедуры"), 15);

  // The 16 colours with their numbers.
  for (int c = 0; c < 16; ++c) {
    Bar(static_cast<Integer>(12 + c * 38), 22, static_cast<Integer>(42 + c * 38), 50, static_cast<Byte>(c));
    Rectangle(static_cast<Integer>(12 + c * 38), 22, static_cast<Integer>(42 + c * 38), 50, 7);
    OutTextXY(static_cast<Integer>(14 + c * 38), 54, Num(c), 15);
  }
  // Runs, a grid of single pixels, and a block copied pixel by pixel.
  for (int i = 0; i < 10; ++i) {
    HorLine(12, static_cast<Integer>(200 + i * 7), static_cast<Integer>(70 + i * 3), static_cast<Byte>(9 + i % 6));
    VertLine(static_cast<Integer>(220 + i * 3), 70, static_cast<Integer>(100 + i * 2), static_cast<Byte>(2 + i % 5));
  }
  for (int y = 70; y < 100; y += 2)
    for (int x = 260; x < 320; x += 3) PutPixel(static_cast<Integer>(x), static_cast<Integer>(y), static_cast<Byte>((x + y) & 15));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x)
      PutPixel(static_cast<Integer>(330 + x), static_cast<Integer>(70 + y),
               GetPixel(static_cast<Integer>(260 + x), static_cast<Integer>(70 + y)));
  // Masked bytes: a checker row and a slanted band.
  for (int i = 0; i < 12; ++i) {
    FillOfsPixel(static_cast<Integer>(400 + i * 8), 72, 0xAA, 14);
    FillOfsPixel(static_cast<Integer>(400 + i * 8 + i % 8), static_cast<Integer>(76 + i), 0xF0, 12);
  }

  // Text: plain (escapes skipped), coloured escapes, centred, slanted, downwards.
  OutTextXY(12, 110, Cp(Rtl::CP("Обычный текст: ")) + Esc(4) + "skip", 15);
  COutTextXY(12, 124, Cp(Rtl::CP("Цвет ")) + Esc(14) + Cp(Rtl::CP("жёлтый")) + Esc(10) + Cp(Rtl::CP(" зелёный ")) +
                          Esc(17) + Cp(Rtl::CP("и снова")),
             15);
  CMidTextXY(480, 110, Esc(11) + Cp(Rtl::CP("По центру ")) + Esc(17) + "(CMid)", 15);
  Italic = true;
  OutTextXY(12, 138, Rtl::CP("Наклонный шрифт Italic"), 11);
  Italic = false;
  const Rtl::String under = Rtl::CP("Подчёркнутый TextWidth");
  OutTextXY(12, 152, under, 10);
  HorLine(12, static_cast<Integer>(12 + TextWidth(under) - 1), 161, 10);
  DownTextXY(620, 70, Rtl::CP("ВНИЗ"), 13);
  OutTextXY(300, 140, std::string("\20 \21 \36 \37 \373 \304\304\304 \177"), 14);

  // The window: pixels only strictly inside, lines and circles clipped to it.
  Rectangle(19, 199, 301, 461, 7);
  WinMinX = 20;
  WinMinY = 200;
  WinMaxX = 300;
  WinMaxY = 460;
  for (int i = 0; i < 24; ++i) Line(-200, 330, 500, static_cast<Integer>(150 + i * 14), static_cast<Byte>(1 + i % 15));
  Circle(160, 330, 110, 14);
  Circle(300, 460, 60, 12);
  for (int i = 0; i < 10; ++i) ExLine(25.5L + i * 3.3L, 210.25L, 120.75L + i * 17.1L, 455.5L, 15);
  for (int x = 15; x <= 305; x += 5) WinPutPixel(static_cast<Integer>(x), 205, 15);
  WinMinX = -50;
  WinMinY = -50;
  WinMaxX = 2000;
  WinMaxY = 2000;
  NormWin();

  // Outside the window again: lines, a circle over the edge, bars clipped to the screen.
  for (int i = 0; i < 8; ++i) Line(330, 200, static_cast<Integer>(330 + i * 40), 460, static_cast<Byte>(8 + i));
  Line(330, 200, 630, 230, 15);
  ExLine(330.4L, 470.6L, 630.2L, 380.9L, 11);
  Circle(470, 330, 60, 10);
  Bar(560, 400, 900, 900, 4);
  Bar(600, 180, 560, 150, 5);
  Rectangle(550, 140, 610, 190, 15);
  ShowWithCursors();
}

void DrawFontSheet() {
  using namespace VGAGraph;
  OpenVga();
  ClearBuffer();
  MidTextXY(320, 8, Rtl::CP("Шрифт stand8x8.fnt: код = строка * 16 + столбец"), 15);
  for (int c = 0; c < 16; ++c) {
    OutTextXY(static_cast<Integer>(72 + c * 32), 30, Rtl::IntToStr(c, 2), 7);
    OutTextXY(20, static_cast<Integer>(52 + c * 26), Rtl::IntToStr(c * 16, 3), 7);
  }
  for (int code = 0; code < 256; ++code) {
    const int x = 72 + (code % 16) * 32, y = 50 + (code / 16) * 26;
    Rectangle(static_cast<Integer>(x - 3), static_cast<Integer>(y - 3), static_cast<Integer>(x + 10),
              static_cast<Integer>(y + 10), 8);
    // Drawn as a one-character text; #0 is drawn with DownTextXY, which has no escapes.
    if (code == 0)
      DownTextXY(static_cast<Integer>(x), static_cast<Integer>(y), std::string(1, '\0'), 15);
    else
      OutTextXY(static_cast<Integer>(x), static_cast<Integer>(y), std::string(1, static_cast<char>(code)), 15);
  }
  OutBuffer(GetMaxY);
}

void DrawCol() {
  using namespace ColGraph;
  if (Buffer == nullptr) InitGraph();
  // Palette: 16 plain colours, then ramps of grey, red, green, blue and a sky.
  const Byte base[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                            {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                            {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) SetRGB(static_cast<Byte>(i), base[i][0], base[i][1], base[i][2]);
  for (int i = 16; i < 256; ++i) {
    const int k = (i - 16) % 48, ramp = (i - 16) / 48;
    const Byte v = static_cast<Byte>(k * 63 / 47);
    const Byte r = ramp == 0 || ramp == 1 ? v : (ramp == 4 ? static_cast<Byte>(v / 3) : 0);
    const Byte g = ramp == 0 || ramp == 2 ? v : (ramp == 4 ? static_cast<Byte>(v / 2) : 0);
    const Byte b = ramp == 0 || ramp == 3 || ramp == 4 ? v : 0;
    SetRGB(static_cast<Byte>(i), r, g, b);
  }
  // Shading: a colour of a ramp goes down its ramp with the shade; plain colours stay.
  for (int c = 0; c < 256; ++c)
    for (int s = 0; s < 32; ++s) {
      if (c < 16) {
        Dark[c][s] = static_cast<Byte>(c);
      } else {
        const int k = (c - 16) % 48, start = c - k;
        Dark[c][s] = static_cast<Byte>(start + k * (s + 1) / 32);
      }
    }
  ClearBuffer();
  FastBar(0, 0, 319, 99, 16 + 4 * 48 + 30);  // sky
  FastBar(0, 100, 319, 199, 16 + 20);         // ground
  FastRectangle(0, 0, 319, 199, 15);

  // A textured wall: grey, red and green stripes, shaded by distance, some spans off the screen.
  Byte tex[16];
  for (int i = 0; i < 16; ++i) tex[i] = static_cast<Byte>(i < 6 ? 16 + 47 : (i < 11 ? 64 + 47 : 112 + 47));
  for (int x = 4; x < 150; ++x) {
    const long h = 20 + (x - 4) * 2;
    TexturedVertLine(static_cast<Integer>(x), 100 - h, 100 + h / 2, 4, 2, static_cast<Byte>(31 - (x - 4) / 5),
                     10, 190, tex);
  }
  // Lines and real lines, circles, ellipses, a speedometer-like ring sector.
  for (int i = 0; i < 8; ++i) Line(160, 10, static_cast<Integer>(160 + i * 20), 90, static_cast<Byte>(8 + i));
  for (int i = 0; i < 6; ++i) ExLine(160.5 + i * 7.25, 95.5, 310.25, 20.75 + i * 9.5, 14);
  Circle(250, 150, 30, 15);
  Ellipse(250, 150, 45, 20, 12);
  Ellipse(250, 150, 15, 40, 10);
  // A dial of ten ring pieces from 135 to 405 degrees, each under half a turn as the dials draw
  // them: pieces below, above and across the left and the right of the centre.
  for (int i = 0; i < 10; ++i) {
    const double a1 = M_PI * (0.75 + 0.15 * i) + 0.03, a2 = a1 + M_PI * 0.15 - 0.06;
    FillPie(200, 150, 20, 34, a1, a2, static_cast<Byte>(i % 2 ? 16 + 48 + 40 : 16 + 96 + 40));
  }
  FillPie(200, 150, 0, 12, M_PI * 0.25, M_PI * 0.75, 14);
  // The window of PutPixel: a dotted block cut to it.
  WMinX = 20;
  WMinY = 150;
  WMaxX = 60;
  WMaxY = 170;
  for (int y = 140; y < 180; y += 2)
    for (int x = 10; x < 70; x += 2) PutPixel(static_cast<Integer>(x), static_cast<Integer>(y), 15);
  Circle(40, 160, 15, 11);
  WMinX = 0;
  WMinY = 0;
  WMaxX = 319;
  WMaxY = 199;
  // Copy of a block through GetPixel.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      PutPixel(static_cast<Integer>(80 + x), static_cast<Integer>(170 + y),
               GetPixel(static_cast<Integer>(250 + x), static_cast<Integer>(140 + y)));
  // Runs clipped to the screen, text and small digits.
  HorLine(-20, 400, 196, 14);
  VertLine(317, -5, 300, 14);
  OutTextXY(4, 2, Rtl::CP("Кадр 320x200"), 15);
  MidTextXY(240, 186, Rtl::CP("Цвет"), 15);
  COutTextXY(160, 100, Cp(Rtl::CP("Си")) + Esc(12) + "COut", 10);
  for (int d = 0; d < 10; ++d) OutDigitXY(static_cast<Integer>(120 + d * 4), 110, static_cast<Integer>(d), 15);
  MidNumberXY(200, 120, 1234567, 14);
  OutNumberXY(120, 126, 42, 5, 11);
  OutNumberXY(160, 126, 7, 1, 11);
  OutBuffer();
}

std::uint64_t ShownHash() {
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  Platform::Snapshot(px, w, h);
  std::uint64_t hash = 1469598103934665603ull;
  auto feed = [&](std::uint8_t b) {
    hash ^= b;
    hash *= 1099511628211ull;
  };
  feed(static_cast<std::uint8_t>(w));
  feed(static_cast<std::uint8_t>(w >> 8));
  feed(static_cast<std::uint8_t>(h));
  feed(static_cast<std::uint8_t>(h >> 8));
  bool used[256] = {};
  for (auto p : px) {
    feed(p);
    used[p] = true;
  }
  for (int i = 0; i < 256; ++i)
    if (used[i]) {
      std::uint8_t r, g, b;
      Platform::GetDac(static_cast<std::uint8_t>(i), r, g, b);
      feed(static_cast<std::uint8_t>(i));
      feed(r & 63);
      feed(g & 63);
      feed(b & 63);
    }
  return hash;
}

std::string Hex(std::uint64_t v) {
  char s[17];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
  return s;
}

void ShownRgb(int& Width, int& Height, std::vector<std::uint8_t>& Rgb) {
  std::vector<std::uint8_t> px;
  Platform::Snapshot(px, Width, Height);
  Rgb.resize(px.size() * 3);
  for (std::size_t i = 0; i < px.size(); ++i) {
    std::uint8_t c[3];
    Platform::GetDac(px[i], c[0], c[1], c[2]);
    for (int k = 0; k < 3; ++k) Rgb[3 * i + k] = static_cast<std::uint8_t>(Rtl::Round((c[k] & 63) * 255.0 / 63.0));
  }
}

bool ReadBmpRgb(const std::string& Path, int& Width, int& Height, std::vector<std::uint8_t>& Rgb) {
  std::ifstream f(Path, std::ios::binary);
  std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(f)), {});
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
  };
  if (b.size() < 1078 || b[0] != 'B' || b[1] != 'M' || (b[28] | b[29] << 8) != 8) return false;
  const std::uint32_t off = u32(10), w = u32(18);
  const std::int32_t h = static_cast<std::int32_t>(u32(22));
  const std::uint32_t stride = (w + 3) & ~3u, rows = static_cast<std::uint32_t>(h < 0 ? -h : h);
  if (off + stride * rows > b.size() || w == 0 || w > 4096 || rows > 4096) return false;
  Width = static_cast<int>(w);
  Height = static_cast<int>(rows);
  Rgb.assign(static_cast<std::size_t>(w) * rows * 3, 0);
  for (std::uint32_t y = 0; y < rows; ++y) {
    const std::uint32_t fileRow = h < 0 ? y : rows - 1 - y;
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint8_t v = b[off + fileRow * stride + x];
      for (int k = 0; k < 3; ++k) Rgb[(y * w + x) * 3 + k] = b[54 + 4 * v + 2 - k];
    }
  }
  return true;
}

void WritePpm(const std::string& Path, int Width, int Height, const std::vector<std::uint8_t>& Rgb) {
  std::ofstream f(Path, std::ios::binary);
  f << "P6\n" << Width << " " << Height << "\n255\n";
  f.write(reinterpret_cast<const char*>(Rgb.data()), static_cast<std::streamsize>(Rgb.size()));
}

}  // namespace Scenes
