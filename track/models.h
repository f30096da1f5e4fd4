// Models: the track map of the game and of the track editor. The map records, the four files
// a map is stored in (map file, model library "D3D", objects "RCM", textures "RCT"), loading,
// saving and comparing whole maps, and the load-time marks of arches.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/rtl.h"

namespace Pictures {
struct TPicture;
}
namespace VGACtrls {
struct TPoint;
}

namespace Models {

using Rtl::Boolean;
using Rtl::Byte;
using Rtl::Integer;
using Rtl::Longint;
using Rtl::Shortint;
using Rtl::Word;

// ---------------------------------------------------------------------------------------------
// Which program's copy of the unit runs (Game or Editor); set by the program at start-up.
// The editor's copy records whether a map file carries run records (IsRec) and has NewMap;
// the game's copy has SeekMap and MakeArcs.
extern Rtl::TProgram Copy;

constexpr Integer MaxLines = 5120;
constexpr Integer MaxObjects = 4096;
constexpr int MaxModels = 16;
constexpr int MaxModelLines = 64;
constexpr int MaxTextures = 16;
constexpr Integer MaxCoord = 9999;

// Kind byte of a line: bits 0-1 the base kind (the only part stored), bits 2-3 the free ends of
// an arch (set by MakeArcs), bit 7 the far-line mark of the collision test.
constexpr Byte kFlat = 0;
constexpr Byte kWall = 1;
constexpr Byte kHWall = 2;
constexpr Byte kArc = 3;
constexpr Byte kEnd1 = 4;
constexpr Byte kEnd2 = 8;
constexpr Byte kEnd12 = 12;
constexpr Byte kArc1 = 7;
constexpr Byte kArc2 = 11;
constexpr Byte kArc12 = 15;
constexpr Byte kFar = 128;

struct TLine {
  Integer X1 = 0, Y1 = 0;
  Integer X2 = 0, Y2 = 0;
  Byte Kind = 0;
  Byte Texture = 0;
  Byte CountX = 0;
  Byte CountY = 0;
};
static_assert(sizeof(TLine) == 12);

struct TRectangle {
  Integer X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// The tables are packed records, as the system lays them out, so that their sizes are the
// system's figures and the heap accounting sees the same numbers. A field that is not aligned
// (Angle here, X, Y and Angle of an object) is read and written through its record, by value:
// never bind a reference or a pointer of its type to it (g++ refuses a plain reference).
struct TStart {
  Integer X = 0, Y = 0;
  [[gnu::packed]] double Angle = 0;  // radians
};
static_assert(sizeof(TStart) == 12);

// The line table; Count, the lines and the finish stay on even offsets.
#pragma pack(push, 1)
struct TMap {
  Integer Count = 0;
  TLine Lines[MaxLines];
  TRectangle Finish;
  TStart Start;
  Byte R[3] = {}, G[3] = {}, B[3] = {};  // 0 floor, 1 borders and frames, 2 arches
};
#pragma pack(pop)

struct [[gnu::packed]] TOneObject {
  Byte Index = 0;
  Integer X = 0, Y = 0;
  double Angle = 0;
};
static_assert(sizeof(TOneObject) == 13);

struct TObjects {
  Integer Count = 0;
  TOneObject Points[MaxObjects];
};

// One segment of a model: high nibble the first end, low nibble the second end of each axis.
struct T3DPoint {
  Byte X = 0, Y = 0, Z = 0;
};

struct T3DModel {
  Rtl::String15 Name;
  Byte Count = 0;
  T3DPoint Lines[MaxModelLines];
};

struct TModels {
  Byte Count = 0;
  T3DModel Models[MaxModels];
};

// Declared for an area index of the lines; nothing builds or reads one.
struct TZone {
  Integer X = 0, Y = 0, Number = 0, Priority = 0;
};
struct TZoneMap {
  Integer Count = 0;
  TZone Zones[1000];
};

// The sizes of the three tables as the system allocates them.
constexpr Longint MapTableBytes = 61471;
constexpr Longint ModelTableBytes = 3345;
constexpr Longint ObjectTableBytes = 53250;
static_assert(sizeof(TMap) == MapTableBytes);
static_assert(sizeof(TModels) == ModelTableBytes);
static_assert(sizeof(TObjects) == ObjectTableBytes);

enum TShowMode : Byte { sm1km = 0, sm10km = 1, smAll = 2 };
enum TGridMode : Byte { gmSmall = 0, gmAverage = 1, gmBig = 2, gmNone = 3 };
enum TAction : Byte { aLine = 0, aStart = 1, aFinish = 2, aObject = 3, aNone = 4 };

struct TBigMap {
  TZoneMap* DataZ = nullptr;  // no table
  Boolean ZoneMap = false;    // always false
  TMap* DataL = nullptr;
  Integer MinRed = 0;
  Integer ShX = 0, ShY = 0;   // map coordinates at the top-left of the plan view
  Byte Scale = 0;             // plan-view pixels per metre
  Integer ShXMap = 0, ShYMap = 0;
  double ScaleMap = 0;
  Boolean Snap = false;
  Integer Diff = 0;           // plan-view size in pixels
  TShowMode Tab = sm1km;
  TGridMode Grid = gmSmall;
  TAction Action = aLine;
  Integer SqrMinDist = 0;
  Integer SelectedLine = 0;
  Pictures::TPicture* TxrLibrary[MaxTextures] = {};
  Rtl::String12 TxrNames[MaxTextures];  // file names without folder; empty = empty slot
  TModels* DataM = nullptr;
  Shortint ShiftX = 0, ShiftY = 0, ShiftZ = 0;
  double Rotation = 0;
  Shortint Level = 0;
  Shortint ActiveModel = 0;
  Integer Cx = 0, Cy = 0, Sx = 0, Sy = 0;
  Byte He = 0;      // wall height, 4..40
  Byte DefTex = 0;  // default texture of new lines, 0..15
  Byte DefY = 0;    // default vertical repetitions, 1..99
  TObjects* DataO = nullptr;
  // The editor's drag marks (unused by the game's copy).
  Byte SnapLine[1280] = {};
  Byte SnapStartFin = 0;
  Byte SnapObj[512] = {};
  Boolean Valid = false;
  Boolean IsRec = false;  // the map file carries run records behind the map data
};

extern TBigMap Map;

// The file being read or written, the bytes read so far and its length.
extern Rtl::File F;
extern Longint FPos;
extern Longint FSize;

// ---------------------------------------------------------------------------------------------
// Start values of the unit's state (Copy is left as set). The tables stay allocated, emptied.
void UnitInit();
// The three tables behind DataL, DataM, DataO: allocated once (in this order), freed in the same order.
void AllocMap();
void FreeMap();

// Where the map's landscape colours go: palette entries 1..3 of the 16-colour screen
// (the screen's SetRGB); tests may replace it.
extern void (*SetLandscapeRGB)(Byte Number, Byte R, Byte G, Byte B);
// The one question SaveMap asks ("the map carries run records; saving drops them; save?").
// True = yes. Set to the message box of the controls toolkit by default.
extern Boolean (*AskDropRecords)();
void ResetQuestion();  // back to the message box

// ---------------------------------------------------------------------------------------------
// Map-file sections.
void ByteRead(Byte& B);  // next byte of F, counted in FPos; 0 at or past FSize
void StandRead();        // the map-file section at the current position of F into Map
void StandWrite(Rtl::File& F);  // the map-file section of Map to F at its current position
Boolean ReadMod(const Rtl::String& FileName);  // model library into Map.DataM
void SeekMap();   // game: F at 0 on a map file; moves F behind the map data (FPos untouched)
void MakeArcs();  // game: marks the free ends of arches

// Companion name: the file name up to and including the first "." after its last "\" (nothing
// if there is none), followed by Ext ("D3D", "RCM", "RCT").
// The name is not cut to 255 characters; a name that does not fit cannot be opened or created.
std::string CompanionName(const Rtl::String& FileName, std::string_view Ext);
// Whether a name read from a stored file stays inside its folder: no path separator, no drive,
// no "..". Texture names that are not plain count as empty.
Boolean IsPlainName(std::string_view Name);

// The line order of SaveMap: base-kind rank (walls, high walls, flat lines, arches), then the low
// bytes of X1, Y1, X2, Y2, then Texture, CountX, CountY. Negative, 0 or positive.
int CompareLines(const TLine& A, const TLine& B);

// ---------------------------------------------------------------------------------------------
// Whole maps (the file functions of the editor's document dialogs).
Boolean OpenMap(Rtl::String& FileName);
Boolean SaveMap(Rtl::String& FileName);
// The bytes of the four files SaveMap writes (map file, then D3D, RCM, RCT), after putting the
// lines in their saved order and the finish corners low first, as SaveMap does.
void MapFiles(std::vector<Byte> (&Data)[4]);
Boolean EqualMap(Rtl::String& FileName);
Boolean NewMap(Rtl::String& FileName);
// The default new map in Map (no palette, no view state): what NewMap makes and what EqualMap
// compares an empty file name against.
void SetDefaultMap();

// ---------------------------------------------------------------------------------------------
// Plan view origin, kept inside the map.
void SetShX(Integer X);
void SetShY(Integer Y);

// ---------------------------------------------------------------------------------------------
// Plan view and minimap (16-colour screen).
// The map seen from above in (X1, Y1)-(X2, Y2): (SX, SY) at the top-left corner, S pixels per
// metre. Mini: the overview's form (no editor grid, no objects, the small start mark).
void StandShow(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer SX, Integer SY, double S,
               Boolean Mini);
// Frames the overview by Mode (another value keeps the last framing), draws it and the plan
// view's frame.
void ShowMinimap(Integer X1, Integer Y1, Integer X2, Integer Y2, TShowMode Mode);

// ---------------------------------------------------------------------------------------------
// Map textures (game). LoadMapTxrs fills the 16 slots of TxrLibrary from "textures\" (a slot
// without a usable texture gets a 1 x 1 placeholder of its own); ClearMapTxrs releases them all.
void LoadMapTxrs();
void ClearMapTxrs();
// Tests: called for slot I between the texture check and the load (nullptr: nothing).
extern void (*BeforeTextureLoad)(int I);

// ---------------------------------------------------------------------------------------------
// The editor's operations (editing.cpp).

constexpr Integer Corner = 13;  // screen pixel of the plan view's top-left map pixel
constexpr double L1 = 0.15;     // model view: nearer ends are moved out to this depth
constexpr double L2 = 0.3;      // model view: segments with both ends this near are not drawn

// A segment of the model view's fixed frame (ground edges and the corner mark).
struct TEXLine {
  Integer X_1, Y_1, Z_1, X_2, Y_2, Z_2;
};
extern const TEXLine ExLines[4];

// The angle of (X, Y) reduced into (-2 pi, 0]; the editor stores -Arctg as a heading.
double Arctg(double X, double Y);
// Squared distance from P to the segment AB.
double DistLine(double PX, double PY, double AX, double AY, double BX, double BY);
// Squared distance from grid node P (plain coordinates) to the model segment L (nibbles).
double SqrDist(T3DPoint P, T3DPoint L);

// Plan view of the editor over the screen rectangle, at the map's origin and scale.
void ShowMap(Integer X1, Integer Y1, Integer X2, Integer Y2);
// Mouse position to map coordinates with grid rounding or vertex snapping; true when snapped
// onto a vertex, whose screen position then goes to SX, SY.
Boolean GetRealMXY(Integer MX, Integer MY, Integer& X, Integer& Y, Integer& SX, Integer& SY);
void SelNearestLine(Integer X, Integer Y);  // SelectedLine := the first line near (X, Y) or -1
void Delete(Integer Index);                 // line Index out of the table
void DelNearestO(Integer X, Integer Y);     // the first object near (X, Y) out of the table
Integer FirstObjectNear(Integer X, Integer Y);  // the object DelNearestO removes, or -1
// First: catch, mark and move every vertex near (X, Y); else move every marked vertex there.
void SnapNearestVertexes(Integer X, Integer Y, Boolean First);
Boolean LineMarked(Integer Index);  // an endpoint of line Index is marked in SnapLine
void ClearMarks();                  // every drag mark off

// Model view: SetRot after every change of Rotation; ShowModel draws the active model and the
// frame (WithNodes: the nodes of the plane Y = Level too); Where projects a node, true when it
// is in front of the camera and inside the view.
void SetRot();
void ShowModel(Boolean WithNodes);
Boolean Where(Integer X, Integer Y, Integer Z, VGACtrls::TPoint& P);
void CorLine(double X1, double Y1, double X2, double Y2);  // colour 15; huge values not drawn
void DeleteLine(Integer Model, Integer Index);
void DeleteModel(Integer Index);

}  // namespace Models
