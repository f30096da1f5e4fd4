// The scripted-session format of the headless backend: one command a line, '#' starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace Platform::Session {

enum class TCmdKind : std::uint8_t { Wait, Move, Press, Release, Key, Hold, Unhold, Shot, Exit, Close, PadAxis, PadButton, PadRemove };

struct TCmd {
  TCmdKind Kind = TCmdKind::Exit;
  int Line = 0;                 // 1-based line of the script
  int A = 0, B = 0;         // wait: ticks; move: X, Y; press/release: 0 left, 1 right; hold: scan code;
                            // pad axis: axis, value; pad button: button, 1 down / 0 up
  std::string File;         // shot (UTF-8 host name)
  Keys::TStroke Stroke;     // key
};

// Reads the whole script; click and type become their basic commands. On an error Out is left
// empty and Error is "NAME:LINE: what is wrong".
bool ParseScript(std::string_view Text, std::string_view Name, std::vector<TCmd>& Out, std::string& Error);

}  // namespace Platform::Session
