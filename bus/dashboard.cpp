// The dashboard instruments: the needle's spring, the faces of every model and the engine note.
#include "bus/busobj.h"
#include "graphics/colgraph.h"

namespace BusObj {

void ShowDevice(TDevice& D) {
  if (D.Draw) D.Draw(D.X, D.Y, D.VisValue);
  D.DVisValue = 0.7 * D.DVisValue + 0.15 * (D.Value - D.VisValue);
  D.VisValue = D.VisValue + D.DVisValue;
}

void SoundBus() {
  constexpr double Pi = 3.141592653589793;
  timer = timer + Bus.w2 / 800;
  while (timer > 2000 * Pi) timer = timer - 2000 * Pi;
  const double w = Bus.w2, H = Bus.Hol;
  // The run time takes the frequency as a 16-bit word.
  const auto hz = [](double v) { return static_cast<Word>(static_cast<std::uint32_t>(Rtl::Round(v))); };
  if (w > H)
    Rtl::Sound(hz(w / 4));
  else if (w > H / 2)
    Rtl::Sound(hz((w + 0.8 * Rtl::Sin(timer) * (H - w)) / 4));
  else if (w > 10)
    Rtl::Sound(hz((w + 0.8 * Rtl::Sin(timer) * w) / 4));
  else
    Rtl::NoSound();
}

namespace {

using namespace ColGraph;

constexpr Byte Ink = 246;  // outlines, ticks, dots and numbers

// One dial being drawn: its centre and the cosine and sine of the angle last set by its Angle.
struct TDial {
  Integer X, Y;
  double C = 0, S = 0;
  void Set(double Phi) { KeptSinCos(Phi, S, C); }
  // The dial point at (r, q): horizontal radius r, vertical q.
  double PX(double r) const { return X + r * C; }
  double PY(double q) const { return Y + q * S; }
  void Stroke(double r1, double q1, double r2, double q2, Byte Color) const {
    ExLine(PX(r1), PY(q1), PX(r2), PY(q2), Color);
  }
  void Dot(double r, double q) const {
    PutPixel(static_cast<Integer>(Rtl::Round(PX(r))), static_cast<Integer>(Rtl::Round(PY(q))), Ink);
  }
  void Number(double r, double q, Integer d, Longint N) const {
    MidNumberXY(static_cast<Integer>(Rtl::Round(PX(r)) + d), static_cast<Integer>(Rtl::Round(PY(q))), N, Ink);
  }
  // The 3 x 3 hub: only its pixels on the screen (a dial left at (0, 0) by model 6 would
  // otherwise write outside the frame).
  void Hub(Byte Color) const {
    const int x1 = X - 1 < 0 ? 0 : X - 1, y1 = Y - 1 < 0 ? 0 : Y - 1;
    const int x2 = X + 1 > 319 ? 319 : X + 1, y2 = Y + 1 > 199 ? 199 : Y + 1;
    if (x1 <= x2 && y1 <= y2)
      FastBar(static_cast<Integer>(x1), static_cast<Integer>(y1), static_cast<Integer>(x2), static_cast<Integer>(y2), Color);
  }
};

// Models above 6 draw as 6.
int Face() { return Bus.Name > 6 ? 6 : Bus.Name; }

// The speedometer's needle angle for v speed units; the first unit is compressed.
double SpeedAngle(TDial& D, double v) {
  const double a = v < 0 ? -v : v;
  const double Sp = a >= 1 ? a : (v * v + 1) / 2;
  double Phi;
  switch (Face()) {
    case 1:
    case 2: Phi = 0.7854 * Sp - 3.927; break;
    case 4: Phi = 0.7854 * Sp - 3.5343; break;
    case 5: Phi = 0.7854 * Sp - 4.31969; break;
    default: Phi = 0.9 * Sp - 4.5; break;  // 0, 3, 6
  }
  D.Set(Phi);
  return Phi;
}

// The tachometer's needle angle for w rpm (model 6 has none of its own: model 5's).
double RpmAngle(TDial& D, double w) {
  double Phi;
  switch (Face()) {
    case 0: Phi = 0.0015 * w - 3.8208; break;
    case 3: Phi = 0.0014 * w - 3.73; break;
    case 4: Phi = 0.0016 * w + 2.7489; break;
    default: Phi = w < 500 ? 1.1e-6 * w * w - 3.4958 : 0.0011 * w - 3.7708; break;  // 1, 2, 5, 6
  }
  D.Set(Phi);
  return Phi;
}

}  // namespace

void ShowSpeed(Integer X, Integer Y, double A) {
  if (IsSpeed == 2) return;
  TDial D{X, Y};
  const auto Angle = [&](double v) { return SpeedAngle(D, v); };
  switch (Face()) {
    case 1:
    case 2:
      Ellipse(X, Y, 42, 35, Ink);
      Ellipse(X, Y, 30, 25, Ink);
      for (int i = 0; i <= 24; ++i) {
        Angle(i / 4.0);
        if (i % 4 == 0) {
          D.Number(36, 30, 2, 5 * i);
          D.Stroke(27.6, 23, 24, 20, Ink);
        } else if (i % 2 == 0) {
          D.Stroke(27.6, 23, 26.4, 22, Ink);
        } else {
          D.Dot(27.6, 23);
        }
      }
      Angle(A);
      D.Stroke(-9.6, -8, 27.6, 23, 182);
      Circle(X, Y, 2, 182);
      D.Hub(182);
      break;
    case 3:
      Ellipse(X, Y, 42, 35, Ink);
      for (int i = 0; i <= 12; ++i) {
        const double A1 = Angle(i / 2.0) + 0.03, A2 = Angle((i + 1) / 2.0) - 0.03;
        FillPie(X, Y, 20, 24, A1, A2, 164);
        Angle(i / 2.0);
        if (i % 2 == 0)
          D.Number(34.8, 29, 0, 10 * i);
        else
          D.Dot(31.2, 26);
      }
      Angle(A);
      D.Stroke(4.2, 3.5, 28.8, 24, 30);
      Circle(X, Y, 3, Ink);
      break;
    case 4:
      Ellipse(X, Y, 42, 35, Ink);
      for (int i = 0; i <= 24; ++i) {
        Angle(i / 4.0);
        if (i % 4 == 0) D.Number(27.6, 23, 1, 5 * i);
        if (i % 2 == 0)
          D.Stroke(38.4, 32, 33.6, 28, Ink);
        else
          D.Stroke(38.4, 32, 36, 30, Ink);
      }
      Angle(A);
      D.Stroke(-12, -10, 38.4, 32, Ink);
      break;
    case 0:
      Ellipse(X, Y, 42, 35, Ink);
      for (int i = 0; i <= 12; ++i) {
        Angle(i / 2.0);
        D.Stroke(24, 20, 27, 22.5, Ink);
        D.Number(34.8, 29, 0, 10 * i);
      }
      Angle(A);
      D.Stroke(0, 0, 27, 22.5, 3);
      break;
    default:  // 5, 6: the scale starts at 20 km/h
      Ellipse(X, Y, 24, 20, Ink);
      for (int i = 4; i <= 24; ++i) {
        Angle(i / 4.0);
        if (i % 4 == 0) {
          D.Stroke(21, 17.5, 18, 15, Ink);
          D.Number(13.2, 11, 1, 5 * i);
        } else {
          PutPixel(static_cast<Integer>(X + Rtl::Round(21 * D.C)), static_cast<Integer>(Y + Rtl::Round(17.5 * D.S)), Ink);
        }
      }
      Angle(A);
      D.Stroke(-7.2, -6, 20.4, 17, 182);
      D.Hub(182);
      break;
  }
}

void ShowW(Integer X, Integer Y, double A) {
  if (IsObor == 2) return;
  TDial D{X, Y};
  const auto Angle = [&](double w) { return RpmAngle(D, w); };
  // Ticks every 100 rpm, numbers (hundreds) every 1000, and the needle of models 1, 2, 5 and 6.
  const auto smallFace = [&] {
    for (int i = 0; i <= 40; ++i) {
      Angle(100.0 * i);
      if (i % 5 == 0)
        D.Stroke(21.6, 18, 16.8, 14, Ink);
      else
        D.Stroke(21.6, 18, 19.2, 16, Ink);
      if (i % 10 == 0) D.Number(12, 10, 1, i);
    }
    Angle(A);
    D.Stroke(-7.2, -6, 21, 17.5, 182);
    D.Hub(182);
  };
  // Models 0 and 4: a tick from (r, q) inwards at every 100 rpm, long with a number every 500.
  const auto scale = [&](int First, int Last, double R, double Q, double LongR, double LongQ, double ShortR,
                         double ShortQ, double NumR, double NumQ) {
    for (int i = First; i <= Last; ++i) {
      Angle(100.0 * i);
      if (i % 5 == 0) {
        D.Stroke(R, Q, LongR, LongQ, Ink);
        D.Number(NumR, NumQ, 1, i);
      } else {
        D.Stroke(R, Q, ShortR, ShortQ, Ink);
      }
    }
  };
  switch (Face()) {
    case 1:
    case 2:
      Ellipse(X, Y, 24, 20, Ink);
      FillPie(X, Y, 16, 18, Angle(0), Angle(600), 6);
      FillPie(X, Y, 14, 16, Angle(1400), Angle(2200), 16);
      FillPie(X, Y, 16, 18, Angle(2900), Angle(4000), Bus.Auto == 2 ? 246 : 166);
      smallFace();
      break;
    case 3:
      Ellipse(X, Y, 36, 30, Ink);
      for (int i = 0; i <= 30; ++i) {
        double A1 = Angle(100.0 * i) + 0.02, A2 = Angle(100.0 * (i + 1)) - 0.02;
        if (i % 5 == 0)
          A1 = A1 + 0.03;
        else if (i % 5 == 4)
          A2 = A2 - 0.03;
        FillPie(X, Y, 24, 27.5, A1, A2, i >= 10 && i <= 14 ? 32 : (i >= 25 ? 6 : 164));
        if (i % 5 == 0) {
          Angle(100.0 * i);
          D.Number(21.6, 18, 1, i);
        }
      }
      Angle(A);
      D.Stroke(4.2, 3.5, 33, 27.5, 30);
      Circle(X, Y, 3, Ink);
      break;
    case 0:
      Ellipse(X, Y, 24, 20, Ink);
      FillPie(X, Y, 5, 17, Angle(1200), Angle(2200), 32);
      scale(5, 25, 21.6, 18, 16.8, 14, 20.4, 17, 13.2, 11);
      Angle(A);
      D.Stroke(-7.2, -6, 21, 17.5, 30);
      D.Hub(30);
      break;
    case 4:
      Ellipse(X, Y, 36, 30, Ink);
      scale(0, 30, 33, 27.5, 27, 22.5, 30, 25, 21.6, 18);
      Angle(A);
      D.Stroke(-6, -5, 33, 27.5, Ink);
      break;
    default:  // 5, 6
      Ellipse(X, Y, 24, 20, Ink);
      FillPie(X, Y, 16, 18, Angle(0), Angle(600), 6);
      FillPie(X, Y, 16, 18, Angle(1400), Angle(2200), 16);
      FillPie(X, Y, 16, 18, Angle(2200), Angle(4000), 6);
      smallFace();
      break;
  }
}

}  // namespace BusObj
