// Gamepads and wheels for the window backend: SDL's game controllers (its mapping database and
// --pad-mapping) and plain joysticks with --wheel-axes, opened and closed as they come and go.
#pragma once

#include <SDL.h>

namespace Platform::Sdl {

void PadOpen();                      // with the window (nothing with --pad off)
void PadClose();
void PadEvent(const SDL_Event& E);   // every host event passes here first
int PadCount();                      // devices open now (tests)

}  // namespace Platform::Sdl
