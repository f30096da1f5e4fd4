// The PC speaker through host audio: a square wave at the requested frequency, phase kept
// across tone changes, gently low-passed, with the --volume setting. The device opens at the
// first tone, not before; no device: silence.
#include <SDL.h>

#include <atomic>
#include <cmath>

#include "platform/internal.h"

namespace Platform::Sdl {

void TSquareWave::Setup(int SampleRate, int Volume) {
  Rate = SampleRate > 0 ? SampleRate : 48000;
  // About 6 kHz.
  K = static_cast<float>(1.0 - std::exp(-2.0 * 3.14159265358979 * 6000.0 / Rate));
  Amplitude = static_cast<float>(0.4 * Volume / 100.0);
  Phase = 0;
  Smooth = 0;
}

void TSquareWave::Fill(float* Out, int Count, unsigned Hz) {
  // Above half the sample rate a square wave cannot be played; it is kept silent.
  double step = (Hz > 0 && Hz * 2 < static_cast<unsigned>(Rate)) ? double(Hz) / Rate : 0;
  for (int i = 0; i < Count; ++i) {
    float x = 0;
    if (step > 0) {
      Phase += step;
      if (Phase >= 1) Phase -= 1;
      x = Phase < 0.5 ? Amplitude : -Amplitude;
    }
    Smooth += K * (x - Smooth);
    Out[i] = Smooth;
  }
}

namespace {

SDL_AudioDeviceID Device = 0;
bool Tried = false;  // the device was asked for (once per start: a missing one stays silent)
std::atomic<unsigned> ToneHz{0};
TSquareWave Wave;

void Fill(void*, Uint8* Stream, int Len) {
  Wave.Fill(reinterpret_cast<float*>(Stream), Len / static_cast<int>(sizeof(float)),
            ToneHz.load(std::memory_order_relaxed));
}

}  // namespace

void AudioStart() {
  Tried = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;  // about 21 ms
  want.callback = Fill;
  Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (Device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Wave.Setup(have.freq, Core::Opt.Volume);
  ToneHz.store(Core::CurTone);
  SDL_PauseAudioDevice(Device, 0);
}

void AudioStop() {
  Tried = false;
  if (Device) {
    SDL_CloseAudioDevice(Device);
    Device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void ToneChanged(std::uint16_t Hz) {
  ToneHz.store(Hz, std::memory_order_relaxed);
  if (Hz != 0 && !Tried) AudioStart();
}

bool AudioOpen() { return Device != 0; }

}  // namespace Platform::Sdl
