// Bus models: the parameter sets, their random variation and the start of a run.
#include "bus/busobj.h"

namespace BusObj {

// Holds the bus and gauge globals, fills them from a table of models, and digests the simulation
// state into one number. BusInit seeds the generator from Bus.StartRan, copies a randomly varied
// parameter set into Bus through SetModel, then derives further values from it. Each draw advances
// the shared generator, so the same seed gives the same bus only while the number and order of
// draws stay unchanged. StateHash folds Bus and the controls into 64 bits, and UnitInit puts the
// globals back to their starting values.
TWeather Weather = wNormal;
TBus Bus;
TDevice Spidometr, Tahometr;
Byte IsSpeed = 0, IsObor = 0;
double timer = 0;

// Indexed by the number passed to BusInit. Entry 2 stands for both automatic sets, and entry 6 has
// no case there.
const Rtl::String15 BusNames[7] = {
    Rtl::CP("МАЗ"),      Rtl::CP("ЛиАЗ руч"), Rtl::CP("ЛиАЗ авт"),  Rtl::CP("Волжанин"),
    Rtl::CP("Икарус"),   Rtl::CP("Гудилка"),  Rtl::CP("Тарахтелка")};

// Scales x by a factor from 0.95 up to 1.05 and uses up one random value: a draw of 0.5 returns x
// itself, a draw of 0 turns 800 into 760.
double fran(double x) { return (Rtl::Random() * 0.1 + 0.95) * x; }

// Equals 1 - (1 - x)², so it rises quickly at first and flattens towards 1: 0.5 gives 0.75, 1
// gives 1. Past 1 it falls again.
double AntiSqr(double x) { return 2 * x - x * x; }

namespace {

// One column of the model table: the nominal values of the drawn parameters, the order in
// which they are drawn, and the fixed values.
struct TModelSet {
  double Strong, FrAir, FrMeh, Hol, MaxOb, Brake, Rot, BestW;
  const char* Order;  // S A M H X B R W in draw order
  Byte Auto, CountT;
  double Reverse;
  // Only the first CountT entries are read.
  double Forward[6];
  double LWidth, LFor, LBack;
  Integer SpeedX, SpeedY, RpmX, RpmY;
};

constexpr TModelSet Maz = {1.53, 0.0017, 0.005, 800, 2900, 0.5, 0.14, 2000, "SAMHXBRW", 0, 6, -0.424,
                           {0.391, 0.681, 1.116, 1.761, 2.5, 3.165}, 1.25, 8.6, 3.4, 180, 160, 270, 160};
constexpr TModelSet LiazManual = {1.39, 0.0018, 0.0065, 600, 3000, 0.5, 0.14, 2500, "SAMHXBRW", 0, 5, -0.389,
                                  {0.405, 0.796, 1.397, 2.5, 3.41}, 1.25, 8.4, 3.0, 180, 160, 270, 160};
constexpr TModelSet LiazAutoRare = {1.1, 0.0018, 0.006, 650, 3150, 0.35, 0.14, 2000, "SHXAMBRW", 2, 3, -1.269,
                                    {1.029, 1.736, 2.551}, 1.25, 8.4, 3.0, 180, 160, 270, 160};
constexpr TModelSet LiazAuto = {1.39, 0.0018, 0.0045, 600, 3000, 0.5, 0.14, 2000, "SHXAMBRW", 1, 3, -1.389,
                                {1.23, 1.748, 2.5}, 1.25, 8.4, 3.0, 180, 160, 270, 160};
constexpr TModelSet Volzhanin = {2.72, 0.0017, 0.0045, 550, 2500, 0.75, 0.17, 1800, "SAMHXBRW", 3, 5, -1.2,
                                 {1.0, 1.5, 2.15, 3.0, 3.8}, 1.25, 10.7, 4.5, 260, 160, 170, 160};
constexpr TModelSet Ikarus = {1.6, 0.0018, 0.004, 500, 2600, 0.5, 0.14, 1500, "SAMHXBRW", 0, 6, -0.463,
                              {0.427, 0.733, 1.111, 1.596, 2.222, 3.0}, 1.25, 8.6, 3.4, 260, 160, 170, 160};
// The one set that draws W before B and R; sorting its letters like the others would change the
// bus a given seed produces.
constexpr TModelSet Hidden = {1.39, 0.0015, 0.006, 600, 3000, 0.5, 0.14, 2200, "SHXAMWBR", 5, 1, -2.8,
                              {2.8}, 1.25, 8.7, 3.3, 255, 160, 195, 160};

// Leaves Rot, LFor and LBack in their raw table form; the common end of BusInit converts them.
void SetModel(const TModelSet& m) {
  for (const char* p = m.Order; *p; ++p) {
    switch (*p) {
      case 'S': Bus.Strong = fran(m.Strong); break;
      case 'A': Bus.FrAir = fran(m.FrAir); break;
      case 'M': Bus.FrMeh = fran(m.FrMeh); break;
      case 'H': Bus.Hol = fran(m.Hol); break;
      case 'X': Bus.MaxOb = fran(m.MaxOb); break;
      case 'B': Bus.Brake = fran(m.Brake); break;
      case 'R': Bus.Rot = fran(m.Rot); break;
      case 'W': Bus.BestW = fran(m.BestW); break;
    }
  }
  Bus.Auto = m.Auto;
  Bus.CountT = m.CountT;
  Bus.Transmission[-1] = m.Reverse;
  Bus.Transmission[0] = 0;
  // After a six-gear model, a three-gear one still holds the old ratios in 4 to 6, and StateHash
  // includes them.
  for (int g = 1; g <= m.CountT; ++g) Bus.Transmission[g] = m.Forward[g - 1];  // the rest stay
  Bus.LWidth = m.LWidth;
  Bus.LFor = m.LFor;
  Bus.LBack = m.LBack;
  Spidometr.X = m.SpeedX;
  Spidometr.Y = m.SpeedY;
  Tahometr.X = m.RpmX;
  Tahometr.Y = m.RpmY;
}

}  // namespace

void BusInit(Integer Ind) {
  ++RunCounter;
  // Common start.
  Bus.WasStart = true;
  timer = 0;
  // Must come before the first fran call below, or the drawn values would not follow from
  // StartRan.
  Rtl::RandSeed = static_cast<std::uint32_t>(Bus.StartRan);
  Bus.Speed = 0;
  Bus.Index = 0;
  Bus.ManualIndex = 0;
  Com.ManualIndex_ = 0;
  Bus.Temp2 = 0;
  Bus.Name = static_cast<Byte>(Ind);
  Bus.Power = 0;
  // Drawn ahead of the model's own parameters, as a mass per unit of length; the common end
  // multiplies it by the bus length.
  Bus.Mass = fran(1.6);
  Bus.RPMStop = 0;
  Bus.Fuel = 1000000;

  switch (Ind) {
    case 0: SetModel(Maz); break;
    case 1: SetModel(LiazManual); break;
    case 2:
      // The first draw picks the rare variant (one case in ten).
      SetModel(Rtl::Random(10) == 0 ? LiazAutoRare : LiazAuto);
      break;
    case 3: SetModel(Volzhanin); break;
    case 4: SetModel(Ikarus); break;
    case 5:
      SetModel(Hidden);
      Bus.RPMStop = 0;
      break;
    default:
      // No parameter set: the previous model's values stay.
      break;
  }

  // Common end.
  Bus.LastAcc = 0.5;
  // Uses the varied MaxOb, so it has to follow SetModel.
  Bus.Temperature = 60 * Bus.MaxOb;
  // This and the mass need the full lengths, so both come before the trimming by LWidth. For set 0
  // the length is 8.6 + 3.4 = 12, a nominal mass of 19.2, and LFor then becomes 7.35.
  Bus.Rot = Bus.Rot / Bus.LFor;
  Bus.Mass = (Bus.LFor + Bus.LBack) * Bus.Mass;
  Bus.LFor = Bus.LFor - Bus.LWidth;
  Bus.LBack = Bus.LBack - Bus.LWidth;
  Bus.w1 = 0;
  Bus.w2 = 0;
  Bus.BWK = Bus.BestW / 1500;
  Bus.HydK = Bus.Auto == 0 ? 1 : 0;
  Bus.IsHyd = false;
  Com.Acc_ = 479;
  Com.Rt_ = 1200;
  Bus.Crashed = false;
  Bus.Fired = false;
  Bus.Stopped = -10;
  // Weather is read only here within BusInit, so a later change leaves Sensivity as it is until
  // the next start.
  switch (Weather) {
    case wRain: Bus.Sensivity = 0.75; break;
    case wSnow: Bus.Sensivity = 0.5; break;
    default: Bus.Sensivity = 1.0; break;
  }
  for (TDevice* D : {&Spidometr, &Tahometr}) {
    D->Value = 0;
    D->VisValue = 0;
    D->DVisValue = 0;
  }
  Spidometr.Draw = ShowSpeed;
  Tahometr.Draw = ShowW;
}

namespace {

// FNV-1a over little-endian bytes.
struct THasher {
  std::uint64_t H = 14695981039346656037ull;
  void Bytes(std::uint64_t V, int N) {
    for (int i = 0; i < N; ++i) {
      H ^= (V >> (8 * i)) & 0xFF;
      H *= 1099511628211ull;
    }
  }
  // Hashes the exact bit pattern, so even a difference in the last bit, or 0.0 against -0.0,
  // changes the result.
  void D(double V) {
    std::uint64_t b;
    std::memcpy(&b, &V, 8);
    Bytes(b, 8);
  }
  void I(std::int64_t V, int N) { Bytes(static_cast<std::uint64_t>(V), N); }
};

}  // namespace

// Field order and byte widths are part of the result: changing either gives different hashes for
// the same state. Negative integers go in as the low bytes of their two's complement, so Stopped =
// -10 enters as 0xF6.
std::uint64_t StateHash() {
  THasher h;
  const TBus& b = Bus;
  h.I(b.StartRan, 4);
  h.D(b.X); h.D(b.Y); h.D(b.Angle); h.D(b.Speed); h.D(b.w1); h.D(b.w2); h.D(b.Hol); h.D(b.MaxOb);
  h.I(b.CountT, 1);
  for (double t : b.Transmission.V) h.D(t);
  h.I(b.Index, 1); h.I(b.ManualIndex, 1); h.I(b.Auto, 1);
  h.D(b.Mass); h.D(b.Strong); h.D(b.FrMeh); h.D(b.FrAir); h.D(b.Brake); h.D(b.Rot);
  h.D(b.Temperature); h.D(b.Temp2);
  h.I(b.Name, 1);
  h.D(b.HydK); h.D(b.BestW); h.D(b.BWK); h.D(b.LWidth); h.D(b.LFor); h.D(b.LBack); h.D(b.Tag);
  h.I(b.Crashed, 1); h.I(b.Fired, 1); h.I(b.Stopped, 1);
  h.D(b.Power); h.D(b.Sensivity);
  h.I(b.WasStart, 1);
  h.D(b.RPMStop);
  h.I(b.IsHyd, 1);
  h.D(b.Fuel); h.D(b.LastAcc);
  // The controls of the step.
  h.D(Acc); h.D(Rt);
  h.I(Com.Acc_, 2); h.I(Com.Rt_, 2); h.I(Com.ManualIndex_, 1);
  return h.H;
}

// RunCounter is advanced rather than reset, so it keeps counting across calls.
void UnitInit() {
  ++RunCounter;
  Weather = wNormal;
  Bus = TBus{};
  Spidometr = TDevice{};
  Tahometr = TDevice{};
  IsSpeed = 0;
  IsObor = 0;
  timer = 0;
  Com = TComand{};
  GamerBuf = nullptr;
  RacerBuf = nullptr;
  TmpRecFile = Rtl::File{};
  CanWrite = false;
  Acc = 0;
  Rt = 0;
}

}  // namespace BusObj
