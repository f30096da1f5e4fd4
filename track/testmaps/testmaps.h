// TestMaps: sample maps built in code for tests (lines, walls, high walls, arches, start, finish,
// models, objects, textures), written as the four map files through the map unit.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "track/models.h"

namespace TestMaps {

using Models::Byte;
using Models::Integer;

// Allocates the map tables if needed, sets the unit to its start values (Copy kept), makes Map
// the default new map and keeps the landscape colours off the screen.
void Begin();
// Appends a line and returns its index.
int AddLine(Integer X1, Integer Y1, Integer X2, Integer Y2, Byte Kind, Byte Texture = 0,
            Byte CountX = 1, Byte CountY = 1);
inline int Flat(Integer X1, Integer Y1, Integer X2, Integer Y2) { return AddLine(X1, Y1, X2, Y2, Models::kFlat); }
inline int Wall(Integer X1, Integer Y1, Integer X2, Integer Y2) { return AddLine(X1, Y1, X2, Y2, Models::kWall); }
inline int HWall(Integer X1, Integer Y1, Integer X2, Integer Y2) { return AddLine(X1, Y1, X2, Y2, Models::kHWall); }
inline int Arc(Integer X1, Integer Y1, Integer X2, Integer Y2) { return AddLine(X1, Y1, X2, Y2, Models::kArc); }
void SetStart(Integer X, Integer Y, double Angle);
void SetFinish(Integer X1, Integer Y1, Integer X2, Integer Y2);
// Appends a model of segments {X, Y, Z} (nibble-packed) and returns its index.
int AddModel(std::string_view Name, const std::vector<Models::T3DPoint>& Segments);
int AddObject(Byte Index, Integer X, Integer Y, double Angle);
void SetTexture(int Slot, std::string_view Name);

// A closed corridor: start at (1000, 1000) heading 0 (along +X), walls on both sides 10 m apart
// (Y 995 and 1005) from X 900 to X 1400, closed at both ends by high walls, an arch across at
// X 1100 carried by the side walls' ends (the walls are split there), a free-standing arch
// at X 1200, a flat centre line, and the finish rectangle (1300, 996)-(1340, 1004).
void Corridor();

// Writes the four files of Map under the DOS name FileName with SaveMap (the records question,
// if any, answered yes). True on success.
bool Save(const std::string& FileName);
// The map-file bytes of Map as they are stored.
std::vector<Byte> MapFileBytes();
// Writes Bytes to the DOS name FileName (a file of any content, for the readers' tests).
bool WriteFile(const std::string& FileName, const std::vector<Byte>& Bytes);
// The bytes of a "TX" texture of W x H texels in the 8x8x4 palette (so the texels keep their
// indices): Texel(x, y) gives each byte of row y in file order, x up to the row's length
// rounded to 4 (the padding included).
std::vector<Byte> TxPicture(int W, int H, const std::function<Byte(int X, int Y)>& Texel);
// Reads a whole file by its DOS name; empty when it cannot be opened.
std::vector<Byte> ReadFile(const std::string& FileName);

}  // namespace TestMaps
