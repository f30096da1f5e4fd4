// Shared set-up of the toolkit's tests: a headless session with a script, the 16-colour screen
// with the game's font, and polls paced by the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "controls/vgactrls.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"

namespace CtlTest {

// Each test process works in a folder of its own, so that tests run in parallel do not share files.
inline void EnterWorkDir() {
  static bool entered = false;
  if (entered) return;
  entered = true;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "all";
  const auto dir = std::filesystem::path(VORKAT_BINARY_DIR) / "ctltmp" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
}

// Starts a fresh session: script, unit start values, 640x480 screen, the font.
inline void Start(std::string_view Script, Rtl::TProgram Copy = Rtl::TProgram::Editor) {
  EnterWorkDir();
  Platform::InitHeadless(Script, false);
  VGAGraph::UnitInit();
  VGACtrls::UnitInit();
  VGACtrls::Copy = Copy;
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  VGAGraph::ReadCharTable(VORKAT_BINARY_DIR "/game/stand8x8.fnt");
  VGAGraph::ClearBuffer();
}

// One poll of a screen's loop: GetInputState, then the next tick.
inline void Poll() {
  VGACtrls::GetInputState();
  Platform::WaitTickChange(Platform::Ticks());
}

inline Rtl::Byte Px(int X, int Y) {
  return VGAGraph::GetPixel(static_cast<Rtl::Integer>(X), static_cast<Rtl::Integer>(Y));
}

// Number of pixels of colour C in the rectangle (inclusive).
inline int CountColor(int X1, int Y1, int X2, int Y2, Rtl::Byte C) {
  int n = 0;
  for (int y = Y1; y <= Y2; ++y)
    for (int x = X1; x <= X2; ++x) n += Px(x, y) == C;
  return n;
}

// Pixels that are not black in the rectangle.
inline int Ink(int X1, int Y1, int X2, int Y2) {
  return (X2 - X1 + 1) * (Y2 - Y1 + 1) - CountColor(X1, Y1, X2, Y2, 0);
}

inline VGACtrls::TRect R(int X1, int Y1, int X2, int Y2, bool Enabled = true) {
  return {Enabled, static_cast<Rtl::Integer>(X1), static_cast<Rtl::Integer>(Y1), static_cast<Rtl::Integer>(X2),
          static_cast<Rtl::Integer>(Y2)};
}

// CP866 text of a UTF-8 literal made at run time (test tables).
inline std::string C(std::string_view Utf8) { return Rtl::Utf8ToCp866(Utf8); }

}  // namespace CtlTest
