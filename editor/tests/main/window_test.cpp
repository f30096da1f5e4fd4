// The editor in a real window under Xvfb, started in maps\ as the README says: a wall drawn
// with the mouse, saved with Alt+A, Esc and Enter to leave. The four files are there and hold
// the wall; the window showed the screen the headless session shows for the same work, and the
// saved track reopens with the wall in the same place, equal to its files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "editor/tests/main/editortest.h"
#include "platform/platform.h"
#include "tests/common/xvfb.h"
#include "track/models.h"
#include "track/testmaps/testmaps.h"

namespace {

using namespace ZemlorTest;
using Models::Map;

// The window as red, green, blue bytes (640 x 480) from a PNG the X session took.
std::vector<std::uint8_t> Rgb(const fs::path& Png) {
  const fs::path Raw = Png.string() + ".rgb";
  const std::string cmd = "convert '" + Png.string() + "' rgb:'" + Raw.string() + "'";
  if (std::system(cmd.c_str()) != 0) return {};
  return TambloTest::ReadAll(Raw);
}

TEST(ZemlorWindow, AWallDrawnSavedAndReopened) {
  for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
    if (!XvfbTest::OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  GameFolder G("window", true);
  // The wall runs from (100, 200) to (250, 200) on the screen; the mouse then rests in the
  // corner, off the plan view (no hover panel, no snap marker).
  std::ofstream(G.Maps() / "drive.sh") << "#!/bin/sh\n" << XvfbTest::WindowShell << R"(
cd "$1" || exit 1
# In a sanitizer build the leak check stays off here: the system's D-Bus library, opened by SDL,
# keeps blocks to the end. The headless sessions check the program's own heap.
ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" ./zemlor --scale 1 >out.txt 2>err.txt &
pid=$!
findwindow || { echo nowindow >rc.txt; exit 0; }
m() { xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.3; }
k() { xdotool key --delay 120 "$@"; sleep 0.5; }
m 639 479
k alt+e
m 100 200
xdotool mousedown 1; sleep 0.3
m 150 200
m 200 200
m 250 200
xdotool mouseup 1; sleep 0.3
m 639 479
sleep 0.5
import -window "$wid" drawn.png
k alt+a
k Delete Delete Delete
xdotool type --delay 150 wall; sleep 0.3
k Return
sleep 0.5
k Escape
k Return
endwith rc.txt
)";
  std::string why;
  ASSERT_TRUE(XvfbTest::Drive(G.Maps().string(), why)) << why;
  std::string rc;
  std::ifstream(G.Maps() / "rc.txt") >> rc;
  ASSERT_EQ(rc, "0") << "the program's exit (nowindow / hung / code)";

  // The four files, the map holding the one wall where the mouse drew it (view at 4800, 4800).
  const auto Four = G.Four("wall");
  for (const auto& f : Four) EXPECT_FALSE(f.empty());
  Platform::InitHeadless("", false);
  TestMaps::Begin();
  Rtl::String Name((G.Maps() / "wall.rc").string());
  ASSERT_TRUE(Models::OpenMap(Name));
  ASSERT_EQ(Map.DataL->Count, 1);
  const Models::TLine& L = Map.DataL->Lines[0];
  EXPECT_EQ(L.Kind & 3, Models::kWall);
  EXPECT_EQ(L.X1, 4800 + 100 - 13);
  EXPECT_EQ(L.Y1, 4800 + 200 - 13);
  EXPECT_EQ(L.X2, 4800 + 250 - 13);
  EXPECT_EQ(L.Y2, 4800 + 200 - 13);

  // The same work headless, shot before the save: the window showed every pixel of it.
  const std::string Script = Move(639, 479) + Key("Alt+E") + Drag(100, 200, 250, 200) + Move(639, 479) +
                             "wait 2\nshot drawn.bmp\nexit\n";
  std::ofstream(G.Maps() / "headless.txt") << Script;
  const std::string run = "cd '" + G.Maps().string() + "' && ./zemlor --headless headless.txt --shots . >/dev/null 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0);
  TambloTest::Bmp Headless;
  ASSERT_TRUE(TambloTest::ReadBmp(G.Maps() / "drawn.bmp", Headless));
  const auto Shown = Rgb(G.Maps() / "drawn.png");
  ASSERT_EQ(Shown.size(), 640u * 480 * 3) << "a 640x480 window";
  EXPECT_EQ(XvfbTest::ScreenDiff(Shown, [&](int X, int Y) { return Headless.Pal[Headless.Index(X, Y)]; }), "");

  // Reopened, the track shows in the plan view as it was drawn. Opening centres the view on the
  // start, (4900, 5000): 100 m west of the new map's view, so everything shows 100 px further
  // right (the finish square, near the right edge then, is left out).
  // Exit then only asks whether to leave (yes/no), not whether to save: the map equals its files.
  std::ofstream(G.Maps() / "reopen.txt") << Move(639, 479) + "wait 2\nshot reopened.bmp\n" + Key("Esc") +
                                                "wait 2\nshot leave.bmp\n" + Key("Enter") + "wait 5\n";
  const std::string reopen =
      "cd '" + G.Maps().string() + "' && ./zemlor --headless reopen.txt --shots . wall >/dev/null 2>&1";
  ASSERT_EQ(std::system(reopen.c_str()), 0);
  TambloTest::Bmp Reopened;
  ASSERT_TRUE(TambloTest::ReadBmp(G.Maps() / "reopened.bmp", Reopened));
  EXPECT_EQ(XvfbTest::ScreenDiff(Shown,
                                 [&](int X, int Y) -> const std::uint8_t* {
                                   // Outside the compared part of the plan view, the window's own pixel.
                                   if (X < 13 || X > 290 || Y < 13 || Y > 412) return &Shown[(static_cast<std::size_t>(Y) * 640 + X) * 3];
                                   return &Reopened.Pal[Reopened.Index(X + 100, Y)][0];
                                 }),
            "");
  EXPECT_EQ(G.Four("wall"), Four) << "reopening writes nothing";
  TambloTest::Bmp Leave;
  ASSERT_TRUE(TambloTest::ReadBmp(G.Maps() / "leave.bmp", Leave));
  EXPECT_EQ(TambloTest::BoxOn(Leave), TambloTest::Box::YesNo200) << TambloTest::NameOf(TambloTest::BoxOn(Leave));
}

}  // namespace
