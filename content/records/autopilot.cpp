// The sample records' autopilot: see autopilot.h.
#include "content/records/autopilot.h"

namespace Autopilot {

namespace {
constexpr double Pi = 3.14159265358979323846;
double Abs(double x) { return x < 0 ? -x : x; }
double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
double Wrap(double a) {
  while (a > Pi) a -= 2 * Pi;
  while (a <= -Pi) a += 2 * Pi;
  return a;
}
double Dist(double x1, double y1, double x2, double y2) { return Rtl::Sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)); }
}  // namespace

double Atan2(double Y, double X) {
  if (X > 0) return Rtl::ArcTan(Y / X);
  if (X < 0) return Y >= 0 ? Rtl::ArcTan(Y / X) + Pi : Rtl::ArcTan(Y / X) - Pi;
  return Y > 0 ? Pi / 2 : (Y < 0 ? -Pi / 2 : 0);
}

TPilot::TPilot(const Tracks::TTrack& Track, double Cruise_) : T(Track), Cruise(Cruise_) {}

TInput TPilot::Next(const BusObj::TBus& B, bool Counting) {
  TInput In;
  const auto& C = T.Centre;
  // Where the bus is along the road: the nearest centre point not behind the last one.
  {
    double Best = 1e18;
    std::size_t At = Progress;
    for (std::size_t i = Progress; i < C.size() && i < Progress + 12; ++i) {
      const double d = Dist(B.X, B.Y, C[i].X, C[i].Y);
      if (d < Best) Best = d, At = i;
    }
    Progress = At;
  }
  // Metres to the stop point along the road.
  {
    double Along = 0;
    bool Found = false;
    double x = B.X, y = B.Y;
    for (std::size_t i = Progress; i < C.size(); ++i) {
      if (C[i].X == T.Stop.X && C[i].Y == T.Stop.Y) {
        Along += Dist(x, y, C[i].X, C[i].Y);
        Found = true;
        break;
      }
      Along += Dist(x, y, C[i].X, C[i].Y);
      x = C[i].X;
      y = C[i].Y;
    }
    // Past the stop point: the distance back to it, as negative.
    Remaining = Found ? Along : -Dist(B.X, B.Y, T.Stop.X, T.Stop.Y);
    if (Found && Progress > 0) {
      // Once level with the stop point, measure along the heading to it.
      const double ahead = (T.Stop.X - B.X) * Rtl::Cos(B.Angle) + (T.Stop.Y - B.Y) * Rtl::Sin(B.Angle);
      if (Along < 12) Remaining = ahead;
    }
  }
  const double V = Abs(B.Speed) * 20;  // km/h
  // Steering: pursue a point some metres ahead on the centre line.
  {
    const double Ld = 10 + V * 0.35;
    double Along = 0;
    std::size_t i = Progress;
    double tx = C[i].X, ty = C[i].Y;
    while (i + 1 < C.size() && Along < Ld) {
      Along += Dist(C[i].X, C[i].Y, C[i + 1].X, C[i + 1].Y);
      ++i;
      tx = C[i].X;
      ty = C[i].Y;
    }
    const double Alpha = Wrap(Atan2(ty - B.Y, tx - B.X) - B.Angle);
    const double Step = Abs(B.Speed) * BusObj::SpdKoef;  // metres this step
    const double Turn = 2 * Rtl::Sin(Alpha) * Step / Ld;  // radians this step
    const double Per = B.Rot * B.Sensivity;
    const double Rt = Per > 0 ? Clamp(Turn / Per * 1.3, -1, 1) : 0;
    In.X = static_cast<Rtl::Integer>(Clamp(1200 + Rtl::Round(Rt * 1199), 0, 2399));
  }
  ++Frames;
  if (Counting) {
    In.X = 1200;
    In.Y = 479;
    return In;
  }
  // The engine first: neutral and the brake until it runs.
  if (Phase == 0) {
    In.Y = 479;
    if (B.Stopped == 0 && B.w2 > 0.9 * B.Hol) {
      Phase = 1;
      Shift = 0;
    }
    return In;
  }
  const bool Manual = B.Auto == 0;
  if (Phase == 1) {
    // Engaging the first gear: the clutch down for a few frames, the gear, then away.
    ++Shift;
    In.Y = 479;
    if (Manual) {
      In.Clutch = Shift <= 5;
      if (Shift == 4) In.Key = '1';
      if (Shift > 5) In.Y = 110;
    } else if (Shift == 2) {
      // An automatic gearbox: drive in its top gear, it changes down by itself.
      In.Key = static_cast<char>('0' + B.CountT);
    }
    if (Shift > 6) {
      Phase = 2;
      Shift = 0;
      Gear = 1;
    }
    if (In.Y != 479) return In;
    return In;
  }
  // Driving: hold the cruise speed, slow down for the stop.
  double Target = Cruise;
  if (Remaining < 60) Target = Clamp(Remaining * 0.55, 0, Cruise);
  if (Remaining < 1.5) Target = 0;
  const double Err = Target - V;
  if (Target == 0) {
    In.Y = 479;
  } else if (Err > 0.5) {
    In.Y = static_cast<Rtl::Integer>(160 - Rtl::Round(160 * Clamp(Err / 12, 0.12, 0.7)));
  } else if (Err < -1.5) {
    In.Y = static_cast<Rtl::Integer>(319 + Rtl::Round(160 * Clamp(-Err / 15, 0.1, 1)));
  } else {
    In.Y = 200;
  }
  // A slipping clutch gets little throttle, or it burns.
  if (Manual && B.HydK < 0.9 && In.Y < 110) In.Y = 110;
  if (Manual) {
    // Gear changes on the gearbox side's speed; the clutch held while slowing to a stop.
    if (Shift > 0) {
      ++Shift;
      In.Clutch = Shift <= 5;
      In.Y = 200;
      if (Shift == 4) In.Key = static_cast<char>('0' + Gear);
      if (Shift > 5) Shift = 0;
    } else if (B.HydK > 0.95 && B.w1 > 0.62 * B.MaxOb && Gear < B.CountT && Target > 0) {
      ++Gear;
      Shift = 1;
      In.Clutch = true;
      In.Y = 200;
    } else if (V < 12 && Target < V) {
      In.Clutch = true;
    }
  }
  return In;
}

}  // namespace Autopilot
