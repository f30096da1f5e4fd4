// Bus models: the drawn parameters, their order, the rare variant, weather and the start state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bus/busobj.h"

namespace {

using BusObj::Bus;
using BusObj::BusInit;

// Drives BusInit with chosen seeds and checks what it leaves in the global Bus against a table of
// nominal values. Init is the usual way in: it resets the unit, sets seed and weather, then builds
// the model. Drawn turns the stored fields back into drawn values, which are compared with the
// nominals or with draws repeated by hand from Rtl::RandSeed. Bus is one shared object, so a test
// that needs an earlier state copies it before building again. The repair and model 6 tests call
// BusInit directly, to see what it carries over.
struct TNominal {
  int Model;
  // Each letter picks a case of the switch in DrawsFollowEachModelsOrder; N is model 2's extra
  // Random(10), which picks the variant and fills no field.
  const char* Order;  // the order of the draws after the mass
  double S, A, M, H, X, B, R, W;
};

// Nominal values of each model (model 2: its usual variant).
const TNominal Nominals[] = {
    {0, "SAMHXBRW", 1.53, 0.0017, 0.005, 800, 2900, 0.5, 0.14, 2000},
    {1, "SAMHXBRW", 1.39, 0.0018, 0.0065, 600, 3000, 0.5, 0.14, 2500},
    {2, "NSHXAMBRW", 1.39, 0.0018, 0.0045, 600, 3000, 0.5, 0.14, 2000},
    {3, "SAMHXBRW", 2.72, 0.0017, 0.0045, 550, 2500, 0.75, 0.17, 1800},
    {4, "SAMHXBRW", 1.6, 0.0018, 0.004, 500, 2600, 0.5, 0.14, 1500},
    {5, "SHXAMWBR", 1.39, 0.0015, 0.006, 600, 3000, 0.5, 0.14, 2200},
};

// Seed and weather must be in place before BusInit, which draws from StartRan and sets the grip
// from Weather.
void Init(int Model, Rtl::Longint Seed, BusObj::TWeather W = BusObj::wNormal) {
  BusObj::UnitInit();
  Bus.StartRan = Seed;
  BusObj::Weather = W;
  BusInit(static_cast<Rtl::Integer>(Model));
}

// The lengths before BusInit took the radius off.
double FullFor() { return Bus.LFor + Bus.LWidth; }

// Every drawn parameter as BusInit leaves it, turned back into the drawn value.
struct TDrawn {
  // Mass is per unit of full length, so one nominal of 1.6 serves every model.
  double Mass, S, A, M, H, X, B, R, W;
};
TDrawn Drawn() {
  // The radius came off both ends, so it is added back twice: for model 0, 7.35 + 1.25 + 2.15 +
  // 1.25 = 12.
  const double len = FullFor() + Bus.LBack + Bus.LWidth;
  // Rot is stored divided by the full front length, so multiplying restores the draw, though
  // perhaps not to the last bit.
  return {Bus.Mass / len, Bus.Strong, Bus.FrAir, Bus.FrMeh, Bus.Hol, Bus.MaxOb, Bus.Brake, Bus.Rot * FullFor(), Bus.BestW};
}

// Rebuilds the global Bus as model 2, so callers must run Init again before reading another bus.
bool IsRare(Rtl::Longint Seed) {
  Init(2, Seed);
  return Bus.Auto == 2;
}

TEST(BusInit, SameSeedGivesTheSameBusBitForBit) {
  for (const TNominal& n : Nominals) {
    Init(n.Model, 987654);
    const BusObj::TBus a = Bus;
    const std::uint64_t h = BusObj::StateHash();
    Init(n.Model, 987654);
    EXPECT_EQ(BusObj::StateHash(), h) << "model " << n.Model;
    // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as equal.
    EXPECT_EQ(std::memcmp(&a.Transmission, &Bus.Transmission, sizeof a.Transmission), 0);
  }
}

TEST(BusInit, AnotherSeedVariesEveryDrawnParameterWithinFivePercent) {
  for (const TNominal& n : Nominals) {
    const Rtl::Longint seeds[] = {1, 2, 123456789, -5, 0x7FFFFFFF};
    // Zeros make the first seed's inequality check pass, as there is no earlier draw yet.
    TDrawn prev{};
    for (Rtl::Longint seed : seeds) {
      Init(n.Model, seed);
      // The rare variant has other nominals. Skipping it also leaves prev at the last usual draw.
      if (n.Model == 2 && Bus.Auto == 2) continue;
      const TDrawn d = Drawn();
      const double got[] = {d.Mass, d.S, d.A, d.M, d.H, d.X, d.B, d.R, d.W};
      const double nom[] = {1.6, n.S, n.A, n.M, n.H, n.X, n.B, n.R, n.W};
      const double old[] = {prev.Mass, prev.S, prev.A, prev.M, prev.H, prev.X, prev.B, prev.R, prev.W};
      for (int i = 0; i < 9; ++i) {
        const double r = got[i] / nom[i];
        // fran scales by 0.95 up to 1.05, so a nominal of 1.53 gives 1.4535 to 1.6065. The slack
        // covers rounding when Drawn undoes the divisions.
        EXPECT_GE(r, 0.95 - 1e-12) << "model " << n.Model << " seed " << seed << " parameter " << i;
        EXPECT_LT(r, 1.05 + 1e-12) << "model " << n.Model << " seed " << seed << " parameter " << i;
        EXPECT_NE(got[i], old[i]) << "model " << n.Model << " seed " << seed << " parameter " << i;
      }
      prev = d;
    }
  }
}

TEST(BusInit, DrawsFollowEachModelsOrder) {
  // Reproduce the draws by hand in the model's order and compare with what BusInit kept.
  for (const TNominal& n : Nominals) {
    const Rtl::Longint Seed = 424242;
    Rtl::Longint s = Seed;
    // Nominals holds only the usual variant of model 2, so step on to the first seed that gives
    // it.
    if (n.Model == 2)
      while (IsRare(s)) ++s;
    Init(n.Model, s);
    const TDrawn d = Drawn();
    // IsRare and Init have used up random numbers, so the generator is set back to the seed before
    // the draws are repeated.
    Rtl::RandSeed = static_cast<std::uint32_t>(s);
    const double Mass = BusObj::fran(1.6);
    TDrawn want{};
    for (const char* p = n.Order; *p; ++p) {
      switch (*p) {
        // The result is dropped, but the call must be made: it advances the generator, and the
        // later draws would not match without it.
        case 'N': Rtl::Random(10); break;
        case 'S': want.S = BusObj::fran(n.S); break;
        case 'A': want.A = BusObj::fran(n.A); break;
        case 'M': want.M = BusObj::fran(n.M); break;
        case 'H': want.H = BusObj::fran(n.H); break;
        case 'X': want.X = BusObj::fran(n.X); break;
        case 'B': want.B = BusObj::fran(n.B); break;
        case 'R': want.R = BusObj::fran(n.R); break;
        case 'W': want.W = BusObj::fran(n.W); break;
      }
    }
    // Compared in the stored form, as dividing the length out again could change the last bit and
    // break exact equality. Rot is treated the same way below.
    EXPECT_EQ(Bus.Mass, (FullFor() + Bus.LBack + Bus.LWidth) * Mass) << n.Model;
    EXPECT_EQ(d.S, want.S) << n.Model;
    EXPECT_EQ(d.A, want.A) << n.Model;
    EXPECT_EQ(d.M, want.M) << n.Model;
    EXPECT_EQ(d.H, want.H) << n.Model;
    EXPECT_EQ(d.X, want.X) << n.Model;
    EXPECT_EQ(d.B, want.B) << n.Model;
    EXPECT_EQ(Bus.Rot, want.R / FullFor()) << n.Model;
    EXPECT_EQ(d.W, want.W) << n.Model;
  }
}

TEST(BusInit, ModelTwoHasARareVariantOneTimeInTen) {
  int Rare = 0;
  Rtl::Longint RareSeed = -1, UsualSeed = -1;
  for (Rtl::Longint s = 1; s <= 2000; ++s) {
    if (IsRare(s)) {
      ++Rare;
      if (RareSeed < 0) RareSeed = s;
    } else if (UsualSeed < 0) {
      UsualSeed = s;
    }
  }
  // One in ten of 2000 seeds is 200. The standard deviation is about 13, so these limits lie some
  // six deviations away.
  EXPECT_GT(Rare, 120);
  EXPECT_LT(Rare, 280);
  // The rare one: the weaker three-gear automatic of kind 2 with the weaker brakes.
  Init(2, RareSeed);
  EXPECT_EQ(Bus.Auto, 2);
  // Five percent of 1.1 is 0.055, and of 0.35 is 0.0175; the tolerances are just above these.
  EXPECT_NEAR(Bus.Strong, 1.1, 0.056);
  EXPECT_NEAR(Bus.Brake, 0.35, 0.018);
  EXPECT_EQ(Bus.CountT, 3);
  EXPECT_EQ(Bus.Transmission[-1], -1.269);
  EXPECT_EQ(Bus.Transmission[3], 2.551);
  // The rare draw is the one right after the mass: seed it by hand.
  Rtl::RandSeed = static_cast<std::uint32_t>(RareSeed);
  // Uses up the mass draw, so that the next call is the one that picks the variant.
  Rtl::Random();
  EXPECT_EQ(Rtl::Random(10), 0);
  Init(2, UsualSeed);
  EXPECT_EQ(Bus.Auto, 1);
  EXPECT_EQ(Bus.Transmission[1], 1.23);
}

TEST(BusInit, WeatherChangesOnlyTheGrip) {
  const std::pair<BusObj::TWeather, double> cases[] = {
      {BusObj::wNormal, 1.0}, {BusObj::wRain, 0.75}, {BusObj::wSnow, 0.5}};
  Init(3, 55);
  BusObj::TBus Normal = Bus;
  for (auto [w, grip] : cases) {
    Init(3, 55, w);
    EXPECT_EQ(Bus.Sensivity, grip);
    // With the grip set back to the normal one, any hash difference left must come from another
    // field.
    Bus.Sensivity = Normal.Sensivity;
    BusObj::TBus b = Bus;
    // StateHash reads the global Bus, so the normal bus is swapped in for its hash and the tested
    // one put back afterwards.
    BusObj::Bus = Normal;
    const std::uint64_t h = BusObj::StateHash();
    BusObj::Bus = b;
    EXPECT_EQ(BusObj::StateHash(), h) << "weather " << int(w);
  }
}

TEST(BusInit, StartStateOfManualAndAutomaticBuses) {
  struct {
    int Model;
    double HydK;
    int Auto;
  } cases[] = {{0, 1, 0}, {1, 1, 0}, {4, 1, 0}, {3, 0, 3}, {5, 0, 5}};
  for (auto c : cases) {
    Init(c.Model, 7);
    EXPECT_EQ(Bus.HydK, c.HydK) << c.Model;
    EXPECT_EQ(Bus.Auto, c.Auto) << c.Model;
    EXPECT_EQ(Bus.Stopped, -10) << c.Model;
    EXPECT_EQ(Bus.LastAcc, 0.5);
    // Derived from the drawn MaxOb, so the expected value changes with the seed.
    EXPECT_EQ(Bus.Temperature, 60 * Bus.MaxOb);
    EXPECT_EQ(Bus.BWK, Bus.BestW / 1500);
    EXPECT_TRUE(Bus.WasStart);
    EXPECT_FALSE(Bus.Crashed || Bus.Fired || Bus.IsHyd);
    EXPECT_EQ(BusObj::Com.Acc_, 479);
    EXPECT_EQ(BusObj::Com.Rt_, 1200);
    EXPECT_EQ(BusObj::Com.ManualIndex_, 0);
    EXPECT_EQ(Bus.Name, c.Model);
  }
  // Model 0 without variation: a 12 m bus, radius 1.25, 7.35 m ahead and 2.15 m behind.
  Init(0, 1);
  EXPECT_DOUBLE_EQ(Bus.LFor, 8.6 - 1.25);
  EXPECT_DOUBLE_EQ(Bus.LBack, 3.4 - 1.25);
  EXPECT_EQ(BusObj::Spidometr.X, 180);
  EXPECT_EQ(BusObj::Tahometr.X, 270);
  EXPECT_EQ(BusObj::Spidometr.Draw, &BusObj::ShowSpeed);
}

TEST(BusInit, RepairRedrawsTheSameParametersAndResetsTheDamage) {
  Init(4, 31);
  const BusObj::TBus First = Bus;
  Bus.Crashed = true;
  Bus.Fired = true;
  Bus.Temp2 = 5e6;
  Bus.X = 123.5;
  BusObj::Spidometr.VisValue = 3;
  // StartRan still holds 31, so the same parameters are drawn again.
  BusInit(4);
  EXPECT_EQ(Bus.Strong, First.Strong);
  EXPECT_EQ(Bus.Mass, First.Mass);
  EXPECT_FALSE(Bus.Crashed || Bus.Fired);
  EXPECT_EQ(Bus.Temp2, 0);
  EXPECT_EQ(Bus.X, 123.5);  // repaired where it stands
  EXPECT_EQ(BusObj::Spidometr.VisValue, 0);
}

TEST(BusInit, ModelSixKeepsThePreviousModelsParameters) {
  Init(3, 8);
  const BusObj::TBus Before = Bus;
  // Model 3's values must survive: 6 takes a new name and dial position but keeps the parameters
  // already in Bus.
  BusInit(6);
  EXPECT_EQ(Bus.Name, 6);
  EXPECT_EQ(Bus.Strong, Before.Strong);
  EXPECT_EQ(Bus.Hol, Before.Hol);
  EXPECT_EQ(Bus.Auto, Before.Auto);
  EXPECT_EQ(Bus.CountT, Before.CountT);
  EXPECT_EQ(Bus.Transmission[5], Before.Transmission[5]);
  EXPECT_EQ(Bus.Stopped, -10);
  EXPECT_EQ(BusObj::Spidometr.X, 260);
}

TEST(BusInit, NamesAreTheModelsCp866Names) {
  EXPECT_EQ(BusObj::BusNames[0], Rtl::CP("МАЗ"));
  EXPECT_EQ(BusObj::BusNames[2], Rtl::CP("ЛиАЗ авт"));
  EXPECT_EQ(BusObj::BusNames[6], Rtl::CP("Тарахтелка"));
  EXPECT_EQ(BusObj::BusNames[3].Length(), 8);
}

TEST(BusInit, FranAndAntiSqr) {
  Rtl::RandSeed = 0xFFFFFFFF;
  const double r = Rtl::Random();
  // The same seed again, so fran gets the very number held in r.
  Rtl::RandSeed = 0xFFFFFFFF;
  EXPECT_EQ(BusObj::fran(200), (r * 0.1 + 0.95) * 200);
  // The values from 0 to 2 fit 1 - (1 - x)², as 0.5 gives 1 - 0.25 = 0.75. All are exact in
  // binary, so plain equality holds.
  const std::pair<double, double> sq[] = {{0, 0}, {1, 1}, {0.5, 0.75}, {0.25, 0.4375}, {2, 0}};
  for (auto [x, y] : sq) EXPECT_EQ(BusObj::AntiSqr(x), y) << x;
}

}  // namespace
