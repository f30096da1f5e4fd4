// Host keys by position: SDL scancodes to PC scan codes (set 1) and to the keys of the BIOS buffer.
#include "platform/sdl/keymap.h"

namespace Platform::Sdl {

// Translates physical SDL key positions into three separate views of a key press: the PC set 1
// make code, a named key and a US-layout character. The functions share no state and do not call
// each other, so one press can be asked about in each view independently, in whatever order. Each
// works from the scancode, not the host's layout, and covers runs of consecutive scancodes by
// arithmetic or a table before a switch takes the rest. A key outside a view gives -1, false or 0
// respectively.
int Set1Of(SDL_Scancode Sc) {
  // Indexed in alphabetical order, as SDL numbers letters. Set 1 numbers them along the keyboard
  // rows, so no formula would do: A is entry 0, 0x1E, while Q is entry 16, 0x10.
  static const std::uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (Sc >= SDL_SCANCODE_A && Sc <= SDL_SCANCODE_Z) return letters[Sc - SDL_SCANCODE_A];
  // SDL puts 0 after 9, just as the PC's digit row does, so one offset serves all ten: 1 gives
  // 0x02 and 0 gives 0x0B.
  if (Sc >= SDL_SCANCODE_1 && Sc <= SDL_SCANCODE_0) return 0x02 + (Sc - SDL_SCANCODE_1);
  // This run ends at F10 with 0x44. F11 and F12 have codes elsewhere, 0x57 and 0x58, and are
  // handled in the switch.
  if (Sc >= SDL_SCANCODE_F1 && Sc <= SDL_SCANCODE_F10) return 0x3B + (Sc - SDL_SCANCODE_F1);
  // Grey keys share their low code with keypad keys: Home is G | 0x47 and keypad 7 is plain 0x47.
  // Without the flag the two could not be told apart.
  constexpr int G = Keys::Grey;
  switch (Sc) {
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    // The same code as backslash, so the result does not reveal which of the two SDL keys was
    // pressed.
    case SDL_SCANCODE_NONUSHASH: return 0x2B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_CAPSLOCK: return 0x3A;
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    case SDL_SCANCODE_PRINTSCREEN: return G | 0x37;
    case SDL_SCANCODE_SCROLLLOCK: return 0x46;
    case SDL_SCANCODE_INSERT: return G | 0x52;
    case SDL_SCANCODE_HOME: return G | 0x47;
    case SDL_SCANCODE_PAGEUP: return G | 0x49;
    case SDL_SCANCODE_DELETE: return G | 0x53;
    case SDL_SCANCODE_END: return G | 0x4F;
    case SDL_SCANCODE_PAGEDOWN: return G | 0x51;
    case SDL_SCANCODE_RIGHT: return G | 0x4D;
    case SDL_SCANCODE_LEFT: return G | 0x4B;
    case SDL_SCANCODE_DOWN: return G | 0x50;
    case SDL_SCANCODE_UP: return G | 0x48;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 0x45;
    case SDL_SCANCODE_KP_DIVIDE: return G | 0x35;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_KP_ENTER: return G | 0x1C;
    case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_KP_PERIOD: return 0x53;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_LCTRL: return 0x1D;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_LALT: return 0x38;
    case SDL_SCANCODE_LGUI: return G | 0x5B;
    case SDL_SCANCODE_RCTRL: return G | 0x1D;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_RALT: return G | 0x38;
    case SDL_SCANCODE_RGUI: return G | 0x5C;
    // Negative, so a caller must test for it before narrowing the result to a byte.
    default: return -1;
  }
}

// K is written only when the result is true; on false it keeps the caller's old value.
bool NamedOf(SDL_Scancode Sc, bool NumLock, Keys::Named& K) {
  using N = Keys::Named;
  if (Sc >= SDL_SCANCODE_F1 && Sc <= SDL_SCANCODE_F10) {
    // Relies on F1 to F10 being consecutive in Keys::Named: F3 becomes F1 + 2. F11 and F12 get no
    // name here.
    K = static_cast<N>(static_cast<int>(N::F1) + (Sc - SDL_SCANCODE_F1));
    return true;
  }
  // These keys keep their names whatever Num Lock says, keypad Enter included, so they are matched
  // before it is tested.
  switch (Sc) {
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: K = N::Enter; return true;
    case SDL_SCANCODE_ESCAPE: K = N::Esc; return true;
    case SDL_SCANCODE_TAB: K = N::Tab; return true;
    case SDL_SCANCODE_BACKSPACE: K = N::Backspace; return true;
    case SDL_SCANCODE_INSERT: K = N::Ins; return true;
    case SDL_SCANCODE_DELETE: K = N::Del; return true;
    case SDL_SCANCODE_HOME: K = N::Home; return true;
    case SDL_SCANCODE_END: K = N::End; return true;
    case SDL_SCANCODE_PAGEUP: K = N::PgUp; return true;
    case SDL_SCANCODE_PAGEDOWN: K = N::PgDn; return true;
    case SDL_SCANCODE_UP: K = N::Up; return true;
    case SDL_SCANCODE_DOWN: K = N::Down; return true;
    case SDL_SCANCODE_LEFT: K = N::Left; return true;
    case SDL_SCANCODE_RIGHT: K = N::Right; return true;
    default: break;
  }
  if (NumLock) return false;
  // The keypad's second meaning with Num Lock off.
  switch (Sc) {
    case SDL_SCANCODE_KP_0: K = N::Ins; return true;
    case SDL_SCANCODE_KP_PERIOD: K = N::Del; return true;
    case SDL_SCANCODE_KP_7: K = N::Home; return true;
    case SDL_SCANCODE_KP_1: K = N::End; return true;
    case SDL_SCANCODE_KP_9: K = N::PgUp; return true;
    case SDL_SCANCODE_KP_3: K = N::PgDn; return true;
    case SDL_SCANCODE_KP_8: K = N::Up; return true;
    case SDL_SCANCODE_KP_2: K = N::Down; return true;
    case SDL_SCANCODE_KP_4: K = N::Left; return true;
    case SDL_SCANCODE_KP_6: K = N::Right; return true;
    // Keypad 5 ends here too, having no second meaning.
    default: return false;
  }
}

// Shift and Caps Lock play no part: letters come back in lower case.
char LatinOf(SDL_Scancode Sc) {
  if (Sc >= SDL_SCANCODE_A && Sc <= SDL_SCANCODE_Z) return static_cast<char>('a' + (Sc - SDL_SCANCODE_A));
  // Stops at 9 because SDL's 0 follows it, and '1' + 9 would be ':' in ASCII.
  if (Sc >= SDL_SCANCODE_1 && Sc <= SDL_SCANCODE_9) return static_cast<char>('1' + (Sc - SDL_SCANCODE_1));
  switch (Sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_MINUS: return '-';
    case SDL_SCANCODE_EQUALS: return '=';
    case SDL_SCANCODE_LEFTBRACKET: return '[';
    case SDL_SCANCODE_RIGHTBRACKET: return ']';
    case SDL_SCANCODE_BACKSLASH: return '\\';
    case SDL_SCANCODE_SPACE: return ' ';
    // Other punctuation, such as comma or semicolon, also yields 0.
    default: return 0;
  }
}

}  // namespace Platform::Sdl
