// Fuzz target: any map files, any pose and any view options give one whole race frame.
// Input (little-endian):
//   byte 0: bits 0-1 weather (3 = clear), bit 2 grey, bit 3 wheel and pedals, bits 4-5 time
//           display, bits 6-7 minimap;
//   byte 1: bits 0-1 view side, bits 2-3 time of day, bits 4-5 speedometer, bits 6-7 rev counter;
//   byte 2: bits 0-2 bus model (7 = 6), bits 3-5 opponent model (5..7: none);
//   byte 3: bit 7 sets the gear to (bits 0-3) - 1;
//   byte 4: which values below are set: bit 0 the pose, 1 Acc, 2 Rt, 3 clutch, 4 speed,
//           5 run time; bit 6 runs the map file's commands (the steps below);
//   byte 5: steps of the command stream before the frame;
//   bytes 6..93: eleven 8-byte reals: pose X, Y, angle; opponent X, Y, angle; Acc, Rt, clutch,
//           speed, run time (NaN and huge values pass as they are);
//   bytes 94..101: 16-bit lengths of the map file and its three companions (models, objects,
//           textures); then the four files, then the bytes of every texture the map names.
// The same entry serves the tests of chosen inputs, which look at the frame through AfterFrame.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bus/busobj.h"
#include "game/vorkat.h"
#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "pictures/pictures.h"
#include "platform/platform.h"
#include "tools/raceview/raceview.h"
#include "track/testmaps/testmaps.h"

namespace RaceViewFuzz {
// Called with the frame drawn, before the race is torn down (the tests look at it there).
void (*AfterFrame)() = nullptr;
}  // namespace RaceViewFuzz

namespace {

const char* const Names[4] = {"fz.rc", "fz.D3D", "fz.RCM", "fz.RCT"};

double Real(const std::uint8_t* At) {
  double v;
  std::memcpy(&v, At, sizeof v);
  return v;
}

void Remove(const std::string& Name) {
  Rtl::File F;
  Rtl::Assign(F, Name);
  Rtl::Erase(F);
  Rtl::IOResult();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  constexpr std::size_t Head = 102;
  static bool started = false;
  if (!started) {
    Platform::InitHeadless("", false);
    // A folder of its own: the map, its companions and the textures are written there.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("raceview-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "textures");
    std::filesystem::current_path(dir);
    // The folder goes when the run ends.
    static const std::filesystem::path Dir = dir;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::current_path(Dir.parent_path(), ec);
      std::filesystem::remove_all(Dir, ec);
    });
    started = true;
  }
  if (Size < Head) return 0;
  ColGraph::UnitInit();
  VGAGraph::UnitInit();
  Pictures::UnitInit();
  BusObj::UnitInit();
  Vorkat::ViewInit();
  RaceView::Prepare();
  TestMaps::Begin();

  std::size_t pos = Head;
  for (int k = 0; k < 4; ++k) {
    std::size_t want = static_cast<std::size_t>(Data[94 + 2 * k] | (Data[95 + 2 * k] << 8));
    if (want > Size - pos) want = Size - pos;
    TestMaps::WriteFile(Names[k], std::vector<std::uint8_t>(Data + pos, Data + pos + want));
    pos += want;
  }
  Rtl::String map(Names[0]);
  if (Models::OpenMap(map)) {
    // Every texture the map names gets the rest of the bytes.
    const std::vector<std::uint8_t> txr(Data + pos, Data + Size);
    std::vector<std::string> written;
    for (const Rtl::String12& N : Models::Map.TxrNames)
      if (N.Length() > 0 && Models::IsPlainName(N.View())) {
        written.push_back("textures\\" + std::string(N.View()));
        TestMaps::WriteFile(written.back(), txr);
      }

    RaceView::TOptions O;
    O.MapFile = Names[0];
    const int w = Data[0] & 3;
    O.Weather = w == 1 ? BusObj::wRain : w == 2 ? BusObj::wSnow : BusObj::wNormal;
    O.Gray = (Data[0] >> 2) & 1;
    O.Rule = (Data[0] >> 3) & 1;
    O.Time = ((Data[0] >> 4) & 3) % 3;
    O.Minimap = ((Data[0] >> 6) & 3) % 3;
    O.View = Data[1] & 3;
    O.Night = (Data[1] >> 2) & 3;
    O.SpeedMode = ((Data[1] >> 4) & 3) % 3;
    O.RpmMode = ((Data[1] >> 6) & 3) % 3;
    O.Model = std::min(Data[2] & 7, 6);
    O.HasOpponent = ((Data[2] >> 3) & 7) < 5;
    O.OppModel = (Data[2] >> 3) & 7;
    O.HasGear = Data[3] >> 7;
    O.Gear = (Data[3] & 15) - 1;
    const std::uint8_t has = Data[4];
    O.HasStart = has & 1;
    O.StartX = Real(Data + 6), O.StartY = Real(Data + 14), O.StartAngle = Real(Data + 22);
    O.OppX = Real(Data + 30), O.OppY = Real(Data + 38), O.OppAngle = Real(Data + 46);
    O.HasAcc = has & 2, O.AccV = Real(Data + 54);
    O.HasRt = has & 4, O.RtV = Real(Data + 62);
    O.HasClutch = has & 8, O.ClutchV = Real(Data + 70);
    O.HasSpeed = has & 16, O.SpeedV = Real(Data + 78);
    O.HasRunTime = has & 32, O.RunTimeV = Real(Data + 86);
    // The map file itself as a command stream: any bytes are commands.
    if (has & 64) O.Commands = Names[0];
    O.Steps = has & 64 ? Data[5] : 0;
    std::string err;
    if (RaceView::SetUp(O, err)) {
      RaceView::DrawOne();
      // The frame is shown, so the palette's values reach the display.
      ColGraph::OutBuffer();
      if (RaceViewFuzz::AfterFrame != nullptr) RaceViewFuzz::AfterFrame();
    }
    Vorkat::RaceTearDown();
    for (const std::string& n : written) Remove(n);
  }
  for (const char* n : Names) Remove(n);
  return 0;
}
