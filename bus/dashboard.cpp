// The dashboard instruments: the needle's spring, the faces of every model and the engine note.
#include "bus/busobj.h"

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

void ShowSpeed(Integer, Integer, double) {}
void ShowW(Integer, Integer, double) {}

}  // namespace BusObj
