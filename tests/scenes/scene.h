// The test scenes of the two screens: every drawing routine of each unit once, in a picture a
// person can check by eye, and a sheet of all 256 glyphs of the font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Scenes {

// The 16-colour scene: opens VGAGraph's screen (if it is not open), draws and shows it with the
// cursor, leaving the buffer without the cursor.
void DrawVga();
// The 256-colour scene: opens ColGraph's screen, draws and shows it.
void DrawCol();
// All 256 glyphs in a 16 x 16 grid on the 16-colour screen, code = row * 16 + column.
void DrawFontSheet();

// 64-bit FNV-1a of what the display shows now: the picture's size, its pixels and the colours
// of the DAC entries they use.
std::uint64_t ShownHash();
std::string Hex(std::uint64_t v);

// What the display shows now as 8-bit RGB triples, and the same read back from an 8-bit BMP.
void ShownRgb(int& Width, int& Height, std::vector<std::uint8_t>& Rgb);
bool ReadBmpRgb(const std::string& Path, int& Width, int& Height, std::vector<std::uint8_t>& Rgb);
// A binary PPM of RGB triples, for looking at a scene.
void WritePpm(const std::string& Path, int Width, int Height, const std::vector<std::uint8_t>& Rgb);

}  // namespace Scenes
