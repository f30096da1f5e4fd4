// Models, inside the unit: byte-level helpers shared by the map-file and whole-map code.
#pragma once

#include <string>
#include <vector>

#include "track/models.h"

namespace Models::Io {

constexpr double Pi = 3.141592653589793;

// Two bytes through ByteRead, low first.
Word ReadWord();
// A signed 16-bit value through ByteRead, kept within 0..M.
Integer ReadLimited(Integer M);

inline void PutByte(std::vector<Byte>& Out, Byte B) { Out.push_back(B); }
inline void PutWord(std::vector<Byte>& Out, Word W) {
  Out.push_back(static_cast<Byte>(W & 0xFF));
  Out.push_back(static_cast<Byte>(W >> 8));
}
void PutDouble(std::vector<Byte>& Out, double D);
// The map-file section of Map, as StandWrite stores it.
void PutMapSection(std::vector<Byte>& Out);
// The heading byte of an angle: the whole number nearest to Angle * 128 / Pi, ties to even.
double HeadingOf(double Angle);

// Opens Name for byte reading into F with FPos := 0 and FSize := its length; false when it fails.
Boolean OpenForReading(std::string_view Name);
void CloseF();

}  // namespace Models::Io
