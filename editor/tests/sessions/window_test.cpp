// The model editor and the settings dialog in a real window under Xvfb, worked with xdotool as a
// person would: a model drawn, turned, renamed, another imported from a second map; a wall's
// settings from a right click: the first colour bar moved, a texture added and selected, two
// vertical repeats applied within the radius, a texture's preview; save, leave. The same steps
// run headless; the two screens in the window equal the headless program's pixel for pixel, and
// the saved map equals the headless session's byte for byte.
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

// One step of the session, written both as xdotool commands and as a headless script.
struct Step {
  std::string X, Script;
};
Step MoveTo(int X, int Y) {
  return {"m " + std::to_string(X) + " " + std::to_string(Y) + "\n", Move(X, Y)};
}
Step Down() { return {"xdotool mousedown 1; sleep 0.4\n", Press()}; }
Step Up() { return {"xdotool mouseup 1; sleep 0.4\n", Release()}; }
Step LeftClick() { return {"xdotool click 1; sleep 0.5\n", Press() + Release()}; }
Step RightClick() { return {"xdotool click 3; sleep 1\n", Press("right") + Release("right") + Wait(3)}; }
Step Keys(const std::string& X, const std::string& Script, int Times = 1) {
  Step s;
  for (int i = 0; i < Times; ++i) {
    s.X += "k " + X + "\n";
    s.Script += Key(Script);
  }
  return s;
}
Step Text(const std::string& Ascii) {
  Step s{"xdotool type --delay 150 " + Ascii + "; sleep 0.5\n", ""};
  for (char c : Ascii) s.Script += Key(std::string(1, c));
  return s;
}
// A picture of the window with the mouse in the corner (its one pixel there is left out).
Step Picture(const std::string& Name) {
  return {"m 639 479\nsleep 0.5\nimport -window \"$wid\" " + Name + ".png\n",
          Move(639, 479) + Wait(3) + "shot " + Name + ".bmp\n"};
}
Step Pause(int Ticks) { return {"sleep " + std::to_string(Ticks / 10.0) + "\n", Wait(Ticks)}; }

class ModalWindow : public Session {};

TEST_F(ModalWindow, APersonEditsAModelAndALineInARealWindow) {
  for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed";
  auto Build = [] {
    TestMaps::SetStart(1000, 1000, 0);
    TestMaps::SetTexture(0, "brick.txr");
    TestMaps::AddLine(1000, 900, 1020, 900, Models::kWall, 0, 3, 1);   // its middle at (223, 113)
    TestMaps::AddLine(1020, 900, 1020, 940, Models::kWall, 0, 1, 1);   // within the radius
    TestMaps::AddLine(1200, 900, 1300, 900, Models::kWall, 0, 1, 1);   // outside it
    TestMaps::AddModel("house", {{0x00, 0x00, 0x0F}});
  };
  Fixture("other", [] { TestMaps::AddModel("lamp", {{0x77, 0x70, 0x0F}, {0x79, 0x77, 0x00}}); });
  // The segment from node (3, 0, 4) to node (8, 0, 10).
  const int AX = CellX(3), AY = CellY(4), BX = CellX(8), BY = CellY(10);
  const std::vector<Step> Steps = {
      MoveTo(639, 479), Keys("alt+o", "Alt+O"),
      MoveTo(AX, AY), Down(), MoveTo((AX + BX) / 2, (AY + BY) / 2), MoveTo(BX, BY), Up(),
      Keys("alt+r", "Alt+R"),
      MoveTo(ListX, Row(0)), LeftClick(), MoveTo(EditX, EditY), LeftClick(), Keys("End", "End"), Keys("BackSpace", "Backspace", 5), Text("hut"),
      Keys("alt+c", "Alt+C"), Pause(5), Keys("Delete", "Del", 3), Text("other"), Keys("Return", "Enter"), Pause(5),
      Keys("Return", "Enter"),
      Picture("editor"), Keys("Escape", "Esc"),
      MoveTo(223, 113), Pause(3), RightClick(),
      Keys("Tab", "Tab", 3), Keys("End", "End"),
      MoveTo(PicturesX, RowY(1)), LeftClick(), Keys("alt+s", "Alt+S"),
      MoveTo(TexturesX, RowY(1)), LeftClick(), Keys("alt+z", "Alt+Z"),
      MoveTo(300, 129), LeftClick(), Keys("End", "End"), Keys("BackSpace", "Backspace", 2), Text("2"),
      Keys("alt+e", "Alt+E"),
      Picture("dialog"), Keys("alt+x", "Alt+X"), Pause(10)};
  const std::vector<Step> Closing = {Keys("Escape", "Esc"), Pause(5), Keys("Escape", "Esc"), Keys("F2", "F2"),
                                     Pause(5), Keys("Escape", "Esc"), Keys("Return", "Enter")};
  std::string X, Script = Wait(3);
  for (const Step& s : Steps) {
    X += s.X;
    Script += s.Script;
  }
  X += "import -window \"$wid\" preview.png\n";
  for (const Step& s : Closing) {
    X += s.X;
    Script += s.Script;
  }
  Script += Wait(3);
  std::ofstream(G.Maps() / "drive.sh") << R"(#!/bin/sh
cd "$1" || exit 1
# In a sanitizer build the leak check stays off here: the system's D-Bus library, opened by SDL,
# keeps blocks to the end. The headless sessions check the program's own heap.
ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" ./zemlor --scale 1 win.rc >out.txt 2>err.txt &
pid=$!
wid=""
for i in $(seq 300); do
  wid=$(xdotool search --onlyvisible --name . 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { kill $pid; echo nowindow >rc.txt; exit 0; }
xdotool windowfocus --sync "$wid" 2>/dev/null
m() { xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.4; }
k() { xdotool key --delay 120 "$@"; sleep 0.6; }
)" + X + R"(for i in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill $pid; echo hung >rc.txt; exit 0; }
wait $pid
echo $? >rc.txt
)";
  Fixture("win", Build);
  const auto Before = G.Four("win");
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
  ASSERT_EQ(Run(Script, "win.rc"), 0);
  const auto Headless = G.Four("win");
  const char* Ext[] = {".rc", ".D3D", ".RCM", ".RCT"};
  for (int f = 0; f < 4; ++f) EXPECT_EQ(Window[f], Headless[f]) << Ext[f] << ": the window's session saved it otherwise";
  // What the window's session made of the map: the drawn segment (its end node in the high
  // nibbles) in the renamed model, the imported one after it.
  EXPECT_EQ(Window[1], (std::vector<std::uint8_t>{2, 3, 'h', 'u', 't', 2, 0x00, 0x00, 0x0F, 0x83, 0x00, 0xA4,
                                                  4, 'l', 'a', 'm', 'p', 2, 0x77, 0x70, 0x0F, 0x79, 0x77, 0x00}));
  // The lines in the file's order (by the low bytes of their ends): the far wall, the edited one
  // (its fields' 3 x 2), the one within the radius (40 m of 128 x 32 on a 5 m wall: 2 x 2 = 4).
  const std::vector<std::uint8_t> Counts(Window[3].end() - 9, Window[3].end());
  EXPECT_EQ(Counts, (std::vector<std::uint8_t>{0, 1, 1, 1, 3, 2, 1, 4, 2}));

  // The map file differs in one byte: the first red bar moved to its end.
  ASSERT_EQ(Window[0].size(), Before[0].size());
  std::vector<std::uint8_t> Changed;
  for (std::size_t i = 0; i < Window[0].size(); ++i)
    if (Window[0][i] != Before[0][i]) Changed.push_back(Window[0][i]);
  EXPECT_EQ(Changed, std::vector<std::uint8_t>{63});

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
