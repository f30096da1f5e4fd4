// Gamepads and wheels in the window: each device's events feed the one virtual pad of the
// platform. A device plugged in during a race is taken at the next poll; one pulled out leaves
// the wheel straight and both pedals up, and nothing waits for it.
#include "platform/sdl/pad.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pad.h"

namespace Platform::Sdl {

namespace {

using namespace Core;

static_assert(static_cast<int>(Pad::Axis::Count) == SDL_CONTROLLER_AXIS_MAX);
static_assert(static_cast<int>(Pad::Button::Count) == SDL_CONTROLLER_BUTTON_MAX);
static_assert(static_cast<int>(Pad::Axis::RightTrigger) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
static_assert(static_cast<int>(Pad::Button::DpRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);

struct TDevice {
  SDL_JoystickID Id = -1;
  SDL_GameController* Pad = nullptr;  // a game controller: its buttons and axes by name
  SDL_Joystick* Joy = nullptr;        // else a wheel: axes by --wheel-axes, buttons by number
};
std::vector<TDevice> Devices;
bool PadsOn = false;

TDevice* Find(SDL_JoystickID Id) {
  for (TDevice& d : Devices)
    if (d.Id == Id) return &d;
  return nullptr;
}

void Add(int DeviceIndex) {
  TDevice d;
  if (SDL_IsGameController(DeviceIndex)) {
    d.Pad = SDL_GameControllerOpen(DeviceIndex);
    if (d.Pad) d.Id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(d.Pad));
  } else if (Opt.WheelAxes.Set) {
    d.Joy = SDL_JoystickOpen(DeviceIndex);
    if (d.Joy) d.Id = SDL_JoystickInstanceID(d.Joy);
  }
  if (d.Id < 0) return;
  if (Find(d.Id)) {  // announced twice (as a joystick and as a controller): opened once
    if (d.Pad) SDL_GameControllerClose(d.Pad);
    if (d.Joy) SDL_JoystickClose(d.Joy);
    return;
  }
  Devices.push_back(d);
}

void Close(const TDevice& d) {
  if (d.Pad) SDL_GameControllerClose(d.Pad);
  if (d.Joy) SDL_JoystickClose(d.Joy);
}

void Remove(SDL_JoystickID Id) {
  auto it = std::find_if(Devices.begin(), Devices.end(), [Id](const TDevice& d) { return d.Id == Id; });
  if (it == Devices.end()) return;
  Close(*it);
  Devices.erase(it);
  Pad::Neutral();
}

void WheelAxis(int Axis, int Raw) {
  const auto& w = Opt.WheelAxes;
  if (Axis == w.Axis[0]) Pad::SetAxis(Pad::Axis::LeftX, Pad::SteerValue(Raw, w.Inverted[0]));
  else if (Axis == w.Axis[1]) Pad::SetAxis(Pad::Axis::RightTrigger, Pad::PedalValue(Raw, w.Inverted[1]));
  else if (Axis == w.Axis[2]) Pad::SetAxis(Pad::Axis::LeftTrigger, Pad::PedalValue(Raw, w.Inverted[2]));
}

// A wheel's first hat is its d-pad.
void WheelHat(Uint8 Value) {
  Pad::SetButton(Pad::Button::DpUp, Value & SDL_HAT_UP);
  Pad::SetButton(Pad::Button::DpDown, Value & SDL_HAT_DOWN);
  Pad::SetButton(Pad::Button::DpLeft, Value & SDL_HAT_LEFT);
  Pad::SetButton(Pad::Button::DpRight, Value & SDL_HAT_RIGHT);
}

// Each mapping of the file (checked at start) for this host: a line that names another platform
// is left out, one that names none counts for every platform (SDL's own file reader would skip it).
void AddMappings(const std::string& File) {
  std::ifstream f(File, std::ios::binary);
  std::stringstream text;
  text << f.rdbuf();
  const std::string all = text.str();
  const std::string here = std::string("platform:") + SDL_GetPlatform();
  std::size_t pos = 0;
  std::string_view ln;
  while (NextLine(all, pos, ln)) {
    if (ln.empty() || ln[0] == '#') continue;
    const std::string line(ln);
    const std::size_t p = line.find("platform:");
    if (p != std::string::npos && line.compare(p, here.size(), here) != 0) continue;
    if (SDL_GameControllerAddMapping(line.c_str()) < 0)
      std::fprintf(stderr, "%s: pad mapping file \"%s\": %s\n", ProgName.c_str(), File.c_str(), SDL_GetError());
  }
}

}  // namespace

void PadOpen() {
  if (Opt.PadOff || PadsOn) return;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;  // no pads: mouse and keys remain
  PadsOn = true;
  // The devices present now arrive as "added" events, after these mappings are known.
  if (!Opt.PadMapping.empty()) AddMappings(Opt.PadMapping);
}

void PadClose() {
  for (const TDevice& d : Devices) Close(d);
  Devices.clear();
  if (PadsOn) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  PadsOn = false;
}

int PadCount() { return static_cast<int>(Devices.size()); }

void PadEvent(const SDL_Event& E) {
  if (!PadsOn) return;
  switch (E.type) {
    case SDL_JOYDEVICEADDED:
    case SDL_CONTROLLERDEVICEADDED:
      Add(E.type == SDL_JOYDEVICEADDED ? E.jdevice.which : E.cdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      Remove(E.jdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      Remove(E.cdevice.which);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (const TDevice* d = Find(E.caxis.which); d && d->Pad)
        Pad::SetAxis(static_cast<Pad::Axis>(E.caxis.axis), E.caxis.value);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const TDevice* d = Find(E.cbutton.which); d && d->Pad)
        Pad::SetButton(static_cast<Pad::Button>(E.cbutton.button), E.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_JOYAXISMOTION:
      if (const TDevice* d = Find(E.jaxis.which); d && d->Joy) WheelAxis(E.jaxis.axis, E.jaxis.value);
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      // A wheel's buttons count as the controller's buttons of the same number (A, B, X, Y, …).
      if (const TDevice* d = Find(E.jbutton.which); d && d->Joy)
        Pad::SetButton(static_cast<Pad::Button>(E.jbutton.button), E.type == SDL_JOYBUTTONDOWN);
      break;
    case SDL_JOYHATMOTION:
      if (const TDevice* d = Find(E.jhat.which); d && d->Joy && E.jhat.hat == 0) WheelHat(E.jhat.value);
      break;
    case SDL_WINDOWEVENT:
      // Unfocused, the window gets no pad events: whatever was held is let go now.
      if (E.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Pad::Neutral();
      break;
    default:
      break;
  }
}

}  // namespace Platform::Sdl
