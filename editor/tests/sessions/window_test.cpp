// The model editor and the settings dialog in a real window under Xvfb, worked with xdotool as a
// person would: Alt+O, a segment drawn with the mouse, one turn with Alt+R, Esc; a right click on
// a wall, a texture's preview, Esc, Esc; save, leave. The two screens in the window are compared
// pixel by pixel with the headless program's screens after the same steps, and the saved models
// with the headless session's.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "editor/tests/sessions/sessions.h"
#include "tests/common/xvfb.h"

namespace {

using namespace SessionTest;

bool Have(const char* Tool) { return std::system(("command -v " + std::string(Tool) + " >/dev/null 2>&1").c_str()) == 0; }

// The window's picture as RGB rows; empty when it cannot be read.
std::vector<std::uint8_t> Rgb(const fs::path& Png) {
  const fs::path Raw = fs::path(Png).replace_extension(".rgb");
  const std::string cmd = "convert '" + Png.string() + "' rgb:'" + Raw.string() + "'";
  if (std::system(cmd.c_str()) != 0) return {};
  return TambloTest::ReadAll(Raw);
}

// Pixels of the window's picture that differ from the headless screenshot's colours. The mouse
// rests in the corner: its one pixel there is left out.
int Differences(const std::vector<std::uint8_t>& Shown, const TambloTest::Bmp& Headless, const char* What) {
  int bad = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (x == 639 && y == 479) continue;
      const std::uint8_t* got = &Shown[(static_cast<std::size_t>(y) * 640 + x) * 3];
      const auto& pal = Headless.Pal[Headless.Index(x, y)];
      if (got[0] != pal[0] || got[1] != pal[1] || got[2] != pal[2]) {
        if (bad < 5)
          ADD_FAILURE() << What << ": window pixel (" << x << ", " << y << ") is " << int(got[0]) << "," << int(got[1])
                        << "," << int(got[2]) << " instead of " << int(pal[0]) << "," << int(pal[1]) << ","
                        << int(pal[2]);
        ++bad;
      }
    }
  return bad;
}

class Window : public Session {};

TEST_F(Window, ModelEditorAndSettingsInARealWindow) {
  for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
  auto Build = [] {
    TestMaps::SetStart(1000, 1000, 0);
    TestMaps::SetTexture(0, "brick.txr");
    TestMaps::AddLine(1000, 900, 1020, 900, Models::kWall, 0, 3, 1);
    TestMaps::AddModel("house", {{0x00, 0x00, 0x0F}});
  };
  Fixture("win", Build);
  // The segment from node (3, 0, 4) to node (8, 0, 10); the wall's middle is at (223, 113).
  const int AX = CellX(3), AY = CellY(4), BX = CellX(8), BY = CellY(10);
  std::ofstream(G.Maps() / "drive.sh") << R"(#!/bin/sh
cd "$1" || exit 1
# In a sanitizer build the leak check stays off here: the system's D-Bus library, opened by SDL,
# keeps blocks to the end. The headless sessions check the program's own heap.
ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" ./zemlor --scale 1 win.rc >out.txt 2>err.txt &
pid=$!
wid=""
for i in $(seq 100); do
  wid=$(xdotool search --onlyvisible --name . 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { kill $pid; echo nowindow >rc.txt; exit 0; }
xdotool windowfocus --sync "$wid" 2>/dev/null
m() { xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.4; }
k() { xdotool key --delay 120 "$@"; sleep 0.6; }
m 639 479
k alt+o
m )" + std::to_string(AX) + " " + std::to_string(AY) + R"(
xdotool mousedown 1; sleep 0.4
m )" + std::to_string((AX + BX) / 2) + " " + std::to_string((AY + BY) / 2) + R"(
m )" + std::to_string(BX) + " " + std::to_string(BY) + R"(
xdotool mouseup 1; sleep 0.4
k alt+r
m 639 479
sleep 0.5
import -window "$wid" editor.png
k Escape
m 223 113
xdotool click 3; sleep 1
m 320 195
xdotool click 1; sleep 0.4
m 639 479
sleep 0.5
import -window "$wid" dialog.png
k alt+x
sleep 1
import -window "$wid" preview.png
k Escape
sleep 0.5
k Escape
k F2
sleep 0.5
k Escape
k Return
for i in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill $pid; echo hung >rc.txt; exit 0; }
wait $pid
echo $? >rc.txt
)";
  XvfbTest::Xvfb x;
  std::string why;
  ASSERT_TRUE(x.Start(G.Maps().string() + "/", why, "800x600x24")) << why;
  const std::string cmd = "cd '" + G.Maps().string() + "' && " + x.Env() + "sh ./drive.sh '" + G.Maps().string() +
                          "' >drive.log 2>&1";
  const int status = std::system(cmd.c_str());
  x.Stop();
  ASSERT_EQ(status, 0) << "the X session failed";
  std::string rc;
  std::ifstream(G.Maps() / "rc.txt") >> rc;
  ASSERT_EQ(rc, "0") << "the program's exit (nowindow / hung / code)";
  const auto Window = G.Four("win");

  // The same steps headless, from the same map.
  Fixture("win", Build);
  const std::string Script = Wait(3) + Move(639, 479) + Key("Alt+O") + Drag(AX, AY, BX, BY) + Key("Alt+R") +
                             Move(639, 479) + Wait(3) + "shot editor.bmp\n" + Key("Esc") + Move(223, 113) +
                             Press("right") + Release("right") + Wait(3) + Click(320, 195) + Move(639, 479) +
                             Wait(3) + "shot dialog.bmp\n" + Key("Esc") + Wait(2) + Key("F2") + Wait(3) + Leave();
  ASSERT_EQ(Run(Script, "win.rc"), 0);
  EXPECT_EQ(G.Four("win"), Window) << "the window's session saved what the headless one saves";
  EXPECT_EQ(Window[1], (std::vector<std::uint8_t>{1, 5, 'h', 'o', 'u', 's', 'e', 2, 0x00, 0x00, 0x0F, 0x83, 0x00, 0xA4}))
      << "the segment drawn in the window: its end node in the high nibbles";

  for (const char* Screen : {"editor", "dialog"}) {
    const auto Shown = Rgb(G.Maps() / (std::string(Screen) + ".png"));
    ASSERT_EQ(Shown.size(), 640u * 480 * 3) << Screen << ": a 640x480 window";
    EXPECT_EQ(Differences(Shown, Shot(std::string(Screen) + ".bmp"), Screen), 0) << Screen;
  }
  // The preview of the noise texture in the 256-colour mode shows far more than 16 colours.
  const std::string count = "convert '" + (G.Maps() / "preview.png").string() + "' -format %k info: >'" +
                            (G.Maps() / "colours.txt").string() + "'";
  ASSERT_EQ(std::system(count.c_str()), 0);
  int colours = 0;
  std::ifstream(G.Maps() / "colours.txt") >> colours;
  EXPECT_GT(colours, 40) << "the texture preview is on the screen";
}

}  // namespace
