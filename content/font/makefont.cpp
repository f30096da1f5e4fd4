// Writes the 8x8 font "stand8x8.fnt" (256 glyphs of 8 bytes in CP866 order, bit 7 the leftmost
// pixel) from an uncompressed PSF console font with a Unicode table: each CP866 code is looked up
// through its Unicode character; the few glyphs the console font lacks are drawn here.
// Usage: makefont FONT.psf OUT.fnt
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// Unicode of every CP866 code; 0 for code 0 (blank).
const char32_t Cp866[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 32..126: ASCII, filled in below; 127: house
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0x2302,
    // 128..175: А..Я, а..п
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A,
    0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425,
    0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430,
    0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F,
    // 176..223: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551,
    0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568,
    0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588,
    0x2584, 0x258C, 0x2590, 0x2580,
    // 224..255: р..я, Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ nbsp
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A,
    0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457,
    0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

using Glyph = std::vector<std::uint8_t>;

// Glyphs drawn here for characters the console font may lack (8 rows, bit 7 leftmost).
const std::map<char32_t, Glyph> Drawn = {
    {0x25BA, {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00}},  // ► pointer right
    {0x25C4, {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00}},  // ◄ pointer left
    {0x2302, {0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0x00}},  // ⌂ house
};

// Characters whose look another one gives well enough when the font has neither the glyph nor
// a drawing of it here.
const std::map<char32_t, char32_t> Alike = {
    {0x2219, 0x00B7}, {0x00B7, 0x2219}, {0x25AC, 0x2584}, {0x00A4, 0x263C}};

bool ReadFile(const char* Name, std::vector<std::uint8_t>& Data) {
  FILE* f = std::fopen(Name, "rb");
  if (!f) return false;
  std::uint8_t buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) Data.insert(Data.end(), buf, buf + n);
  std::fclose(f);
  return true;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// Decodes one UTF-8 character of a PSF2 table at Pos; false at a malformed byte.
bool Utf8At(const std::vector<std::uint8_t>& d, std::size_t& Pos, char32_t& U) {
  std::uint8_t c = d[Pos++];
  int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (more < 0) return false;
  U = more == 0 ? c : c & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    if (Pos >= d.size()) return false;
    U = (U << 6) | (d[Pos++] & 0x3F);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: makefont FONT.psf OUT.fnt\n");
    return 2;
  }
  std::vector<std::uint8_t> d;
  if (!ReadFile(argv[1], d)) {
    std::fprintf(stderr, "makefont: cannot read %s\n", argv[1]);
    return 1;
  }
  // Glyph bitmaps and the Unicode table, PSF1 or PSF2.
  std::size_t glyphs = 0, height = 0, first = 0, table = 0, rowBytes = 1;
  bool psf2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    glyphs = (d[2] & 1) ? 512 : 256;
    height = d[3];
    first = 4;
    table = (d[2] & 2) ? first + glyphs * height : 0;
  } else if (d.size() >= 32 && Le32(d, 0) == 0x864AB572u) {
    psf2 = true;
    first = Le32(d, 8);
    glyphs = Le32(d, 16);
    height = Le32(d, 24);
    rowBytes = (Le32(d, 28) + 7) / 8;
    table = (Le32(d, 12) & 1) ? first + glyphs * Le32(d, 20) : 0;
  }
  if (glyphs == 0 || height != 8 || rowBytes != 1 || table == 0 || table > d.size()) {
    std::fprintf(stderr, "makefont: %s is not an 8x8 PSF font with a Unicode table\n", argv[1]);
    return 1;
  }
  std::map<char32_t, std::size_t> byChar;  // first glyph that shows each character
  std::size_t pos = table;
  // Each glyph's entry lists the single characters it shows, then any sequences (a base and
  // combining marks), each after a sequence mark. Only the single characters count: the
  // characters of a sequence are not shown by the glyph on their own.
  for (std::size_t g = 0; g < glyphs && pos < d.size(); ++g) {
    bool inSequence = false;
    for (;;) {
      if (psf2) {
        if (pos >= d.size()) break;
        if (d[pos] == 0xFF) { ++pos; break; }
        if (d[pos] == 0xFE) { ++pos; inSequence = true; continue; }
        char32_t u;
        if (!Utf8At(d, pos, u)) break;
        if (!inSequence) byChar.emplace(u, g);
      } else {
        if (pos + 1 >= d.size()) { pos = d.size(); break; }
        char32_t u = d[pos] | d[pos + 1] << 8;
        pos += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) { inSequence = true; continue; }
        if (!inSequence) byChar.emplace(u, g);
      }
    }
  }

  std::vector<std::uint8_t> out(2048, 0);
  int missing = 0;
  for (int code = 0; code < 256; ++code) {
    char32_t u = (code >= 32 && code < 127) ? static_cast<char32_t>(code) : Cp866[code];
    if (code == 0 || u == 0x20 || u == 0xA0) continue;  // blank in CP866
    const std::uint8_t* src = nullptr;
    auto found = byChar.find(u);
    if (found != byChar.end()) {
      src = &d[first + found->second * height];
    } else if (auto drawn = Drawn.find(u); drawn != Drawn.end()) {
      src = drawn->second.data();
    } else if (auto alike = Alike.find(u); alike != Alike.end() && byChar.count(alike->second)) {
      src = &d[first + byChar[alike->second] * height];
    }
    if (!src) {
      std::fprintf(stderr, "makefont: no glyph for code %d (U+%04X)\n", code, static_cast<unsigned>(u));
      ++missing;
      continue;
    }
    for (int r = 0; r < 8; ++r) out[code * 8 + r] = src[r];
  }
  if (missing) return 1;
  FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "makefont: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
