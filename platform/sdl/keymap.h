// Host keys by position for the window backend.
#pragma once

#include <SDL.h>

#include "platform/keys.h"

namespace Platform::Sdl {

int Set1Of(SDL_Scancode Sc);  // set-1 make code (Keys::Grey for E0h keys), -1 none
// The named key (Enter, arrows, F-keys …) of a host key; keypad keys count only with Num Lock off.
bool NamedOf(SDL_Scancode Sc, bool NumLock, Keys::Named& K);
char LatinOf(SDL_Scancode Sc);  // the US-layout character of a letter/digit key, 0 otherwise

}  // namespace Platform::Sdl
