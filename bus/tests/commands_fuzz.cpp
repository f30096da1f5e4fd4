// Command streams of any bytes replay within their limits: every command read is clamped, the
// buffer never holds more than 4096 commands and the refill offset may point anywhere.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bus/busobj.h"
#include "platform/platform.h"
#include "track/testmaps/testmaps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static bool Started = false;
  if (!Started) {
    Platform::InitHeadless("", false);
    Models::Copy = Rtl::TProgram::Game;
    TestMaps::Corridor();
    Started = true;
  }
  static const std::string Name = "fuzz_commands.rec";
  if (Size < 4) return 0;
  // The first 4 bytes choose the start offset; the rest is the file.
  const std::uint32_t Pos = Data[0] | (Data[1] << 8) | (Data[2] << 16) | (static_cast<std::uint32_t>(Data[3]) << 24);
  {
    int H = -1;
    if (Platform::FileCreate(Name, H) != 0) return 0;
    std::uint32_t Put = 0;
    Platform::FileWrite(H, Data + 4, static_cast<std::uint32_t>(Size - 4), Put);
    Platform::FileClose(H);
  }
  static BusObj::TComandHistory Buf;
  Buf.Count = 0;
  Buf.Pos = static_cast<Rtl::Longint>(Pos % 65536);
  BusObj::TComand C;
  for (int i = 0; i < 5000; ++i) {
    BusObj::BufReadComand(Name, C, &Buf);
    if (C.Acc_ > 479 || C.Rt_ > 2399 || C.ManualIndex_ < 0 || C.ManualIndex_ > 127 || Buf.Count >= 4096) std::abort();
  }
  // The same stream drives a bus the race's way: any commands give a sound state.
  BusObj::UnitInit();
  BusObj::Bus.StartRan = static_cast<Rtl::Longint>(Pos);
  BusObj::Weather = static_cast<BusObj::TWeather>(Data[0] % 3);
  BusObj::BusInit(static_cast<Rtl::Integer>(Data[1] % 6));
  const Models::TStart& S = Models::Map.DataL->Start;
  BusObj::Bus.X = S.X;
  BusObj::Bus.Y = S.Y;
  BusObj::Bus.Angle = -S.Angle;
  Buf.Count = 0;
  Buf.Pos = 0;
  const int Steps = static_cast<int>((Size - 4) / 4);
  for (int i = 0; i < Steps && i < 3000; ++i) {
    BusObj::GetAccRt(Name, false, &Buf);
    BusObj::Move(true);
    const BusObj::TBus& b = BusObj::Bus;
    if (!(b.Speed == b.Speed) || !(b.w1 == b.w1) || !(b.w2 == b.w2) || !(b.X == b.X) || b.HydK < 0 || b.HydK > 1)
      std::abort();
  }
  Platform::FileErase(Name);
  return 0;
}
