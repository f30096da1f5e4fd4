// Controls, engine, clutch, gearbox and motion of the bus, one step of DTime at a time.
#include "bus/busobj.h"
#include "controls/vgactrls.h"

namespace BusObj {

double Acc = 0;
double Rt = 0;

namespace {
double Sqr(double x) { return x * x; }
double Abs(double x) { return x < 0 ? -x : x; }
}  // namespace

// A crashed bus returns before any command is recorded or taken, so a live run and its replay stop
// using the stream at the same step.
void GetAccRt(std::string_view FileName, Boolean DoWrite, TComandHistory* Buf) {
  if (Bus.Crashed) return;
  if (FileName.empty()) {
    // The wheel's travel narrows with speed.
    if (Abs(Bus.Speed) > 1.1) {
      // Going forward at speed 2, K is 660 and the zone is 540..1859; at 1.1 the quotient is 1200,
      // which joins the full zone without a jump.
      const Longint K = Rtl::Trunc(1320 / Bus.Speed);
      VGACtrls::MouseZone(static_cast<Integer>(1200 - K), 0, static_cast<Integer>(K + 1199), 479);
    } else {
      VGACtrls::MouseZone(0, 0, 2399, 479);
    }
    const Rtl::Char k = VGACtrls::Key;
    if (k >= '0' && k <= '9' && k - '0' <= Bus.CountT) Com.ManualIndex_ = static_cast<Shortint>(k - '0');
    if (k == 8) Com.ManualIndex_ = 63;
    // Bit 6 joins the gear code, so gear 3 with the pedal held is 67, and SetClutch tests for
    // values above 63.
    if (VGACtrls::RMouse) Com.ManualIndex_ = static_cast<Shortint>(Com.ManualIndex_ | 64);
    if (Bus.Auto == 0) SetClutch();
    // The wheel turns at most 50 positions per step.
    if (VGACtrls::Mx + 50 < Com.Rt_) {
      VGACtrls::Mx = static_cast<Integer>(Com.Rt_ - 50);
      VGACtrls::SetMouseXY();
    } else if (VGACtrls::Mx > Com.Rt_ + 50) {
      VGACtrls::Mx = static_cast<Integer>(Com.Rt_ + 50);
      VGACtrls::SetMouseXY();
    }
    Com.Rt_ = static_cast<Word>(VGACtrls::Mx);
    Com.Acc_ = static_cast<Word>(VGACtrls::My);
    // Recorded before the clutch bit is masked off and before SetIndex can rewrite the lever, so a
    // replay starts from the same raw command.
    if (DoWrite) BufWriteComand(Com, Buf);
  } else {
    BufReadComand(FileName, Com, Buf);
    if (Bus.Auto == 0) SetClutch();
  }
  Com.ManualIndex_ = static_cast<Shortint>(Com.ManualIndex_ & 63);
  // The two offsets step over zero: position 1199 gives -1/1200 and 1200 gives +1/1200, while the
  // ends 0 and 2399 give -1 and +1.
  if (Com.Rt_ < 1200)
    Rt = (static_cast<double>(Com.Rt_) - 1200) / 1200;
  else
    Rt = (static_cast<double>(Com.Rt_) - 1199) / 1200;
  // Positions 160..319 are a dead zone; 0 is full accelerator and 479 full brake.
  if (Com.Acc_ < 160)
    Acc = (160 - static_cast<double>(Com.Acc_)) / 160;
  else if (Com.Acc_ >= 320)
    Acc = (319 - static_cast<double>(Com.Acc_)) / 160;
  else
    Acc = 0;
  SetIndex();
}

void SetClutch() {
  if (Com.ManualIndex_ > 63) {
    // A fully engaged clutch opens in three steps: 1, 0.6, 0.2, 0. SetIndex accepts a new gear
    // only below 0.01.
    Bus.HydK = Bus.HydK - 0.4;
    if (Bus.HydK < 0) Bus.HydK = 0;
    Bus.WasStart = 0.8 * Bus.Hol > Bus.w1;
  } else {
    if (Abs(Bus.w1 - Bus.w2) > 2000)
      Bus.HydK = Bus.HydK + 0.01;
    else if (Bus.WasStart && Bus.Index != 0)
      Bus.HydK = Bus.HydK * 1.1 + 0.003;
    else
      Bus.HydK = Bus.HydK + 0.15;
    if (Bus.HydK > 1) Bus.HydK = 1;
  }
}

namespace {

// The lever code of the command as the gear lever position.
void ReadLever(Shortint L) {
  // A gear code above CountT matches no branch and leaves the lever where it was.
  if (L == 63)
    Bus.ManualIndex = -1;
  else if (L >= 1 && L <= Bus.CountT)
    Bus.ManualIndex = L;
  else if (L == 0)
    Bus.ManualIndex = 0;
}

}  // namespace

void SetIndex() {
  const Shortint L = Com.ManualIndex_;
  if (Bus.Auto >= 1) {
    ReadLever(L);
    if (Bus.Name == 3 && Bus.ManualIndex > 0) Bus.ManualIndex = static_cast<Shortint>(Bus.CountT);
    if (Bus.ManualIndex == 0) Bus.Index = 0;
    // U is the threshold for leaving the present gear upwards, D the lower one for staying above a
    // gear. With LastAcc 0 they are 0.6 and 0.55, with 1 they are 1 and 0.85, so a pressed pedal
    // delays upshifts and the gap stops hunting.
    const double U = 0.4 * Sqr(Bus.LastAcc) + 0.6;
    const double D = 0.3 * Sqr(Bus.LastAcc) + 0.55;
    if (Bus.ManualIndex > 0) {
      // Searches down from the lever for the highest gear already outrun; the gear above it is
      // used, capped by the lever. With lever 4 and a stop at K = 2, gear 3 is chosen.
      int K = Bus.ManualIndex;
      for (; K > 0; --K) {
        const double c = Bus.Index > K ? D : U;
        if (Bus.Transmission[K] * c * Bus.BWK <= Bus.Speed) break;
      }
      if (Bus.ManualIndex > K) K = K + 1;
      if (K == 0) K = 1;
      if (K != Bus.Index) {
        // Inverts the speed formula at the end of AccPM, so a gear change leaves the road speed
        // unchanged.
        Bus.w1 = Bus.Speed / Bus.Transmission[K] * 1500;
        if (Bus.Auto == 2)
          Bus.HydK = 0;
        else if (Bus.Auto == 4 && Bus.Index == 1)
          Bus.HydK = 0.15 * AntiSqr(Bus.LastAcc);
        else
          Bus.HydK = 0.3 * AntiSqr(Bus.LastAcc);
        Bus.Index = static_cast<Shortint>(K);
      }
    } else if (Bus.ManualIndex < 0 && Bus.Index != -1) {
      Bus.Index = -1;
      Bus.w1 = Bus.Speed / Bus.Transmission[-1] * 1500;
      Bus.HydK = Bus.Auto == 2 ? 0 : 0.3 * AntiSqr(Bus.LastAcc);
    }
    if (Abs(Bus.w1 - Bus.w2) > 0.6 * (Bus.MaxOb - Bus.Hol / 2) && Bus.Index != 0 && Bus.HydK > 0.05)
      Bus.Fired = true;
    if (Bus.Fired) Bus.Index = 0;
    Bus.Temp2 = 0;
  } else {
    if (Bus.HydK < 0.01) {
      ReadLever(L);
      Bus.Index = Bus.ManualIndex;
      if (Bus.Index == 0)
        Bus.w1 = 400;
      else
        Bus.w1 = Bus.Speed / Bus.Transmission[Bus.Index] * 1500;
    } else {
      // With the clutch engaged the gear stays, and the request is overwritten so that it does not
      // take effect later in a live run.
      Com.ManualIndex_ = Bus.ManualIndex == -1 ? Shortint{63} : Bus.ManualIndex;
    }
    const double Burn = 700 * Bus.MaxOb;
    if (Bus.Temp2 >= Burn) {
      Bus.Index = 0;
      Bus.Fired = true;
    }
    // Heat grows with the square of the slip: 1000 rpm at half engagement adds 500000. Once Temp2
    // reaches Burn it no longer cools, so the test above forces neutral on every later step.
    if (Bus.Index != 0) Bus.Temp2 = Bus.Temp2 + Sqr(Bus.w2 - Bus.w1) * Bus.HydK;
    if (Bus.Temp2 < Burn) {
      if (Bus.Index == 0)
        Bus.Temp2 = Bus.Temp2 * 0.9;
      else
        Bus.Temp2 = Bus.Temp2 * (0.9 + 0.09 * Bus.HydK);
    }
    if (Bus.Temp2 > Burn) Bus.Temp2 = Burn;
  }
}

// Returns the engine's drive or drag for AccPM and also advances the Stopped counter, so it must
// run once per step.
double f(double w, double Acc) {
  if (0.4 * Bus.Hol > Abs(w) && Bus.Stopped == 0 && !Bus.Fired) Bus.Stopped = 40;
  if (Bus.Stopped > 1) Bus.Stopped = static_cast<Shortint>(Bus.Stopped - 1);
  if (Bus.Stopped < -1) Bus.Stopped = static_cast<Shortint>(Bus.Stopped + 1);
  if (Bus.Stopped != 0 && Bus.Stopped >= -7 && Bus.Stopped <= 7) {
    // The starter window.
    if (Bus.Index == 0) {
      if (Bus.Stopped == 1 || Bus.Stopped == -1) Bus.Stopped = 0;
      return 0.00077 * Bus.Hol;
    }
    Bus.Stopped = 40;
    // The dead engine brakes; below -20 rpm the root's argument would be negative, so the
    // mirrored form of the running law takes over there.
    if (w / 20 + 1 >= 0) return (1 - Rtl::Sqrt(w / 20 + 1)) * 40;
    return (Rtl::Sqrt(1 - w / 20) - 1) * 40;
  }
  const double minw = Bus.Hol / 2;
  // The pedal sets the speed where drive ends: Hol at 0, MaxOb at 1, and three quarters of the way
  // between at 0.5.
  const double maxw = AntiSqr(Acc) * (Bus.MaxOb - Bus.Hol) + Bus.Hol;
  double r;
  if (w > maxw) {
    r = (1 - Rtl::Sqrt((w - maxw) / 20 + 1)) * 40;
  } else if (w > minw) {
    const double x = (w - minw) / (maxw - minw);
    // Drive is zero at both ends of the range, which joins the neighbouring branches without a
    // jump.
    r = (1 - x) * x * ((1 - x) + Sqr(Sqr(x))) * (maxw - minw);
  } else if (w > 0) {
    r = (w - minw) * w / minw;
  } else {
    r = (Rtl::Sqrt(1 - w / 20) - 1) * 40;
  }
  r = r / (Bus.MaxOb - minw) * 6.6;
  if (minw < w && w < maxw) r = r + 0.6 * (Acc - 1) * (2 * Sqr(r) - Sqr(Sqr(r)));
  return r;
}

// Chooses between slipping and locked coupling. Was widens the slipping range once entered, so the
// state does not flicker at a threshold.
void GetHydK(double PedalAcc) {
  const double LA = Bus.LastAcc;
  const double LA2 = Sqr(LA);
  const Boolean Was = Bus.IsHyd;
  const int Ix = Bus.Index;
  const double w1 = Bus.w1;
  switch (Bus.Auto) {
    case 1:
      Bus.IsHyd = Ix == 1 || Ix == -1;
      break;
    case 2:
      if (Ix < Bus.CountT)
        Bus.IsHyd = true;
      else if (Was)
        Bus.IsHyd = 0.7 * Bus.BestW + 50 + 250 * LA2 > w1;
      else
        Bus.IsHyd = 0.7 * Bus.BestW + 150 * LA2 > w1;
      break;
    case 3:
      Bus.IsHyd = (Ix == 1 || Ix == -1) &&
                  (Was ? Bus.Hol + 100 + 400 * LA2 > w1 : Bus.Hol + 300 * LA2 > w1);
      break;
    case 4:
      Bus.IsHyd = Ix == 1 || ((Ix == -1 || Ix == 2) &&
                              (Was ? Bus.Hol + 300 + 500 * LA2 > w1 : Bus.Hol + 100 + 400 * LA2 > w1));
      break;
    case 5:
      Bus.IsHyd = (Ix == 1 || Ix == -1) &&
                  (Was ? Bus.Hol + 200 + 500 * LA2 > w1 : Bus.Hol + 150 + 400 * LA2 > w1);
      break;
    default:
      break;
  }
  // Taken from the old HydK before it is replaced: engagement rises by at most 0.04 or 0.06 a step
  // but may fall at once.
  const double m = Bus.IsHyd ? Bus.HydK + 0.04 : Bus.HydK + 0.06;
  if (Ix == 0) {
    Bus.HydK = 0;
  } else if (!Bus.IsHyd) {
    Bus.HydK = 1;
  } else if (PedalAcc > -0.8 || Abs(Bus.Speed) > 0.05) {
    const double top = Bus.Auto == 5 ? 1.4 * Bus.BestW : Bus.BestW;
    if (Bus.w2 <= 0)
      Bus.HydK = 0;
    else if (Bus.w2 <= top)
      Bus.HydK = 0.5 * Sqr(Bus.w2 / top);
    else
      Bus.HydK = 0.5;
  } else {
    Bus.HydK = 0;
  }
  if (Bus.HydK > m) Bus.HydK = m;
}

void AccPM(double Acc) {
  double UAcc, TAcc;
  if (Acc > 0) {
    UAcc = Acc;
    TAcc = 0;
  } else {
    UAcc = 0;
    TAcc = -Acc;
  }
  // The average follows a full pedal by a tenth of the gap per step, but decays by only 1/300 when
  // released.
  Bus.LastAcc = Bus.LastAcc + (UAcc - Bus.LastAcc) / (300 - 290 * UAcc);
  if (TAcc > Bus.Sensivity) TAcc = Bus.Sensivity;
  if (Bus.Auto >= 1)
    GetHydK(Acc);
  else
    Bus.IsHyd = false;
  const double RtR = Rt * 0.5;
  const double Mass_ = Bus.Mass / Rtl::Cos(RtR);
  const double dw = Bus.w2;
  Bus.w2 = Bus.w2 + f(Bus.w2, UAcc) * (Bus.MaxOb - Bus.Hol / 2) / 10;
  if ((dw > 0 && Bus.w2 < 0) || (dw < 0 && Bus.w2 > 0)) Bus.w2 = 0;
  if (Bus.Index == 0) {
    const double R = Sqr(Bus.Speed) * Bus.FrAir + Bus.FrMeh + Bus.Brake * TAcc * Rtl::Cos(Rt);
    if (Bus.Speed >= 0) {
      Bus.Speed = Bus.Speed - R / Bus.Mass;
      if (Bus.Speed < 0) Bus.Speed = 0;
    } else {
      Bus.Speed = Bus.Speed + R / Bus.Mass;
      if (Bus.Speed > 0) Bus.Speed = 0;
    }
    return;
  }
  const double Tr = Bus.Transmission[Bus.Index];
  const double SMD = Sqr(Tr) * Mass_ / Bus.Strong;
  double h = Bus.HydK;
  if (Bus.IsHyd && 2 * Abs(Bus.w1) + Abs(Bus.w2) > 0.001) {
    if (Bus.Auto == 5)
      h = 12 * Abs(Bus.w2) / (14 * Abs(Bus.w1) + Abs(Bus.w2)) * Bus.HydK;
    else
      h = 2.5 * Abs(Bus.w2) / (2 * Abs(Bus.w1) + Abs(Bus.w2)) * Bus.HydK;
  }
  // Closes h / (SMD + h) of the gap between the shafts: with SMD 3 and h 1, a quarter. The guard
  // avoids dividing by nearly zero.
  if (Abs(SMD + h) > 1e-10) Bus.w1 = Bus.w1 + (Bus.w2 - Bus.w1) * h / (SMD + h);
  const double R = Sqr(Bus.Speed) * Bus.FrAir + Bus.FrMeh + Bus.Brake * TAcc * Rtl::Cos(RtR);
  if (Bus.w1 >= 0) {
    Bus.w1 = Bus.w1 - R / Bus.Mass / Abs(Tr) * 1500;
    if (Bus.w1 < 0) Bus.w1 = 0;
  } else {
    Bus.w1 = Bus.w1 + R / Bus.Mass / Abs(Tr) * 1500;
    if (Bus.w1 > 0) Bus.w1 = 0;
  }
  // At HydK 1 the engine takes exactly the speed of w1, including the resistance just subtracted.
  Bus.w2 = Bus.w2 - (Bus.w2 - Bus.w1) * Bus.HydK;
  Bus.Speed = Bus.w1 * Tr / 1500;
}

// Uses Acc and Rt as GetAccRt left them, so that call comes first in a step.
void Move(Boolean Check) {
  if (Bus.Crashed) {
    Bus.Speed = 0;
    Bus.w1 = 0;
    Bus.w2 = 0;
    Bus.Index = 0;
  } else {
    const double s0 = Bus.Speed;
    AccPM(Acc);
    const double a = Bus.Speed - s0;
    const double Lim = 1.1 * Bus.Sensivity;
    double St = Rt;
    if (Abs(Bus.Speed) > Lim) {
      const double Sign = Rt > 0 ? 1 : (Rt < 0 ? -1 : 0);
      const double Max = Lim / Abs(Bus.Speed);
      St = Sign * (Abs(Rt) < Max ? Abs(Rt) : Max);
    }
    double dA;
    // Turning grows linearly with speed and meets the constant rate below at half of Sensivity.
    if (Abs(Bus.Speed) < 0.5 * Bus.Sensivity)
      dA = St * Bus.Rot * Bus.Speed * 2;
    else if (Bus.Speed > 0)
      dA = St * Bus.Rot * Bus.Sensivity;
    else
      dA = -St * Bus.Rot * Bus.Sensivity;
    // Braking reduces the turn: a = -0.1 gives 0.68, and beyond -0.3125 the bus goes straight on.
    double k = 3.2 * a + 1;
    if (k < 0) k = 0;
    const double A_ = Bus.Angle + k * dA;
    const double X_ = Bus.X + Rtl::Cos(A_) * Bus.Speed * SpdKoef;
    const double Y_ = Bus.Y + Rtl::Sin(A_) * Bus.Speed * SpdKoef;
    // The new pose is tried before it is stored, so a crashed bus keeps its last free pose; its
    // speed is cleared by the next Move.
    if (Check && Crash(X_, Y_, A_)) {
      Bus.Crashed = true;
    } else {
      Bus.X = X_;
      Bus.Y = Y_;
      Bus.Angle = A_;
    }
    if (Bus.Strong < 0) Bus.Strong = 0;
  }
  if (Check) {
    Spidometr.Value = IsSpeed == 0 ? Abs(Bus.Speed) : 0;
    Tahometr.Value = IsObor == 0 ? Abs(Bus.w2) : 0;
  }
}

}  // namespace BusObj
