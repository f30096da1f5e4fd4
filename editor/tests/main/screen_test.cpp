// The editor's main screen in the test process on the headless screen: the texture-repeat
// ratio, re-texturing after a drag, scrolling and zooming, the minimap, the focus ring, and
// scripted mouse work that draws, drags, deletes and saves a track.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "controls/vgactrls.h"
#include "editor/tests/main/editortest.h"
#include "editor/zemlor.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "tests/common/golden.h"
#include "track/models.h"
#include "track/testmaps/testmaps.h"

namespace {

using namespace ZemlorTest;
using Models::Map;

// What the main loop handed to the model editor and the settings dialog.
std::vector<int> EditorCalls, CustomizeCalls;
void RecordEditor(Rtl::Integer Index) { EditorCalls.push_back(Index); }
void RecordCustomize(Rtl::Integer SelLine) { CustomizeCalls.push_back(SelLine); }

class Screen : public ::testing::Test {
 protected:
  GameFolder G{"screen"};
  fs::path Home;
  bool Started = false;

  void SetUp() override {
    Home = fs::current_path();
    fs::current_path(G.Maps());
  }
  void TearDown() override {
    if (Started) {
      Zemlor::EndRun();
      Zemlor::Done();
    }
    fs::current_path(Home);
  }
  // A fresh editor with an empty map, playing Script; Base (if given) is opened first.
  void Start(const std::string& Script, const std::string& Base = "") {
    if (Started) {
      Zemlor::EndRun();
      Zemlor::Done();
    }
    Models::FreeMap();  // tables a test filled before are not the editor's
    Platform::InitHeadless(Script, false);
    Platform::CatchClose(true);  // as the program does
    Zemlor::StartUnits();
    Zemlor::Init();
    Zemlor::ModelEditorProc = RecordEditor;
    Zemlor::CustomizeProc = RecordCustomize;
    EditorCalls.clear();
    CustomizeCalls.clear();
    Rtl::String Dir;
    Rtl::GetDir(0, Dir);
    Zemlor::Path = Rtl::String(Dir.Str() + "\\");
    if (!Base.empty()) {
      Zemlor::FileName = Rtl::String(Base);
      ASSERT_TRUE(Models::OpenMap(Zemlor::FileName)) << Base;
      Map.ShX = 4800;  // the scripts' mouse positions take the view there
      Map.ShY = 4800;
    }
    Zemlor::SetUpControls();
    Zemlor::Screen();
    Zemlor::T = Platform::Ticks();
    Started = true;
  }
  // An empty map with the editor's view settings (NewMap's).
  static void EmptyMap() {
    TestMaps::Begin();
    Rtl::String n;
    Models::NewMap(n);
  }
  static void Passes(int N) {
    for (int i = 0; i < N && !Zemlor::CanClose; ++i) Zemlor::Pass();
  }
  // An empty map with two models, brick.txr in slot 0 and wide.txr in slot 1, DefY 3.
  static void BaseTables() {
    EmptyMap();
    TestMaps::AddModel("tree", {{0x77, 0x77, 0x0F}});
    TestMaps::AddModel("post", {{0x11, 0x11, 0x0F}});
    TestMaps::SetTexture(0, "brick.txr");
    TestMaps::SetTexture(1, "wide.txr");
    Map.DefY = 3;
  }
  // The base tables as a map file in maps\.
  static void BaseMap(const std::string& Name) {
    BaseTables();
    ASSERT_TRUE(TestMaps::Save(Name));
  }
  // The track the drawing test draws, built by hand on the base tables: a flat line, a wall,
  // a high wall, an arch, the start, the finish and two objects.
  static void TrackMap(const std::string& Name) {
    BaseTables();
    const int x = 4800 - 13;
    TestMaps::AddLine(x + 50, x + 50, x + 150, x + 50, Models::kFlat, 0, 1, 3);
    TestMaps::AddLine(x + 150, x + 50, x + 150, x + 150, Models::kWall, 0, 60, 3);  // 100 m / 5 m x 3
    // 50 m high wall at He 10: 50 / (11 x 5 / 3) x 3 = 8.18.
    TestMaps::AddLine(x + 200, x + 50, x + 200, x + 100, Models::kHWall, 0, 8, 3);
    TestMaps::AddLine(x + 250, x + 60, x + 260, x + 60, Models::kArc, 0, 8, 3);
    TestMaps::SetStart(x + 100, x + 300, -Models::Arctg(20, 20));
    TestMaps::SetFinish(x + 350, x + 350, x + 320, x + 330);
    TestMaps::AddObject(0, x + 300, x + 100, -Models::Arctg(10, 20));
    TestMaps::AddObject(1, x + 350, x + 100, -Models::Arctg(-10, -10));
    ASSERT_TRUE(TestMaps::Save(Name));
  }
  // Screen position of a map point at scale 1 with the view at (4800, 4800).
  static int Sx(int X) { return X - 4800 + 13; }
  static int Sy(int Y) { return Y - 4800 + 13; }
};

// ---------------------------------------------------------------------------------------------
// The texture-repeat ratio.

TEST_F(Screen, QuotientOfTheFourKindsAndAFailedLookup) {
  Start("");
  EmptyMap();
  TestMaps::SetTexture(0, "brick.txr");
  TestMaps::SetTexture(1, "wide.txr");
  Map.He = 5;
  const int Wall = TestMaps::Wall(1000, 1000, 1000, 1020);   // 20 m
  const int HWall = TestMaps::HWall(1000, 1000, 1025, 1000);  // 25 m
  const int Flat = TestMaps::Flat(0, 0, 30, 40);             // 50 m
  const int Arc = TestMaps::Arc(0, 0, 3, 4);
  const int Long = TestMaps::Wall(0, 0, 9999, 9999);
  struct Case {
    const char* What;
    int Line;
    const char* Texture;
    double Want;
    int CountX1, CountX3;  // CountX for CountY 1 and 3
  };
  const Case Cases[] = {
      {"wall on 64x64", Wall, "brick.txr", 4.0, 4, 12},
      {"wall on 128x32", Wall, "wide.txr", 1.0, 1, 3},
      {"high wall at He 5 on 64x64: 2.5", HWall, "brick.txr", 2.5, 2, 8},
      {"flat keeps the last wall's ratio", Flat, "brick.txr", 2.5, 2, 8},
      {"arch keeps it too", Arc, "wide.txr", 2.5, 2, 8},
      {"a very long wall: 99 at most", Long, "brick.txr", 64 * std::sqrt(2.0 * 9999 * 9999) / (64 * 5.0), 99, 99},
      {"no line", -1, "brick.txr", -1, 1, 1},
      {"a missing file", Wall, "none.txr", -1, 1, 1},
      {"after a failed lookup every ratio is -1", HWall, "brick.txr", -1, 1, 1},
  };
  for (const Case& c : Cases) {
    Map.SelectedLine = static_cast<Rtl::Integer>(c.Line);
    Zemlor::GetQuotient(Rtl::String(c.Texture));
    EXPECT_NEAR(Zemlor::Quotient, c.Want, 1e-9) << c.What;
    EXPECT_EQ(Zemlor::CountXFor(1), c.CountX1) << c.What;
    EXPECT_EQ(Zemlor::CountXFor(3), c.CountX3) << c.What;
  }
  EXPECT_EQ(Zemlor::LastName, std::string_view(".."));
  // The settings dialog's reset: the next lookup reads the file again.
  Zemlor::LastName = "...";
  Map.SelectedLine = static_cast<Rtl::Integer>(Wall);
  Zemlor::GetQuotient(Rtl::String("brick.txr"));
  EXPECT_DOUBLE_EQ(Zemlor::Quotient, 4.0);
  EXPECT_DOUBLE_EQ(Zemlor::WallX, 20);
  EXPECT_DOUBLE_EQ(Zemlor::WallY, 5);
  EXPECT_DOUBLE_EQ(Zemlor::TxrX, 64);
}

TEST_F(Screen, DraggedLinesAreRetexturedWithTheirOwnCounts) {
  Start("");
  EmptyMap();
  TestMaps::SetTexture(0, "brick.txr");
  TestMaps::AddLine(1000, 1000, 1000, 1010, Models::kWall, 0, 7, 2);    // marked: 2 x 2 = 4
  TestMaps::AddLine(2000, 2000, 2000, 2010, Models::kWall, 0, 7, 2);    // not marked: keeps 7
  TestMaps::AddLine(1000, 1000, 1000, 1040, Models::kWall, 200, 7, 2);  // no such slot: 1
  TestMaps::AddLine(1000, 1000, 1000, 1030, Models::kWall, 0, 7, 5);    // ratio -1 now: 1
  Models::SnapNearestVertexes(1000, 1000, true);
  Zemlor::RemakeSnapedLines();
  const Models::TMap& D = *Map.DataL;
  EXPECT_EQ(D.Lines[0].CountX, 4);
  EXPECT_EQ(D.Lines[1].CountX, 7);
  EXPECT_EQ(D.Lines[2].CountX, 1);
  EXPECT_EQ(D.Lines[3].CountX, 1);
  EXPECT_EQ(Map.SelectedLine, 3);
}

// ---------------------------------------------------------------------------------------------
// Scrolling, zooming, the minimap and the focus.

TEST_F(Screen, ScrollButtonsMoveByAHundredPixels) {
  // Alt+L scrolls twice per press: the key is reported for two polls.
  Start(Click(420, 200) + Click(420, 200) + Click(200, 420) + Key("Alt+L") + "wait 3\n");
  Passes(3);
  EXPECT_EQ(Map.ShX, 4900);
  Passes(3);
  EXPECT_EQ(Map.ShX, 5000);
  Passes(3);
  EXPECT_EQ(Map.ShY, 4900);
  Passes(4);
  EXPECT_EQ(Map.ShX, 5200);
  // At scale 10 a step is 10 metres; at the map's edge the view stays inside.
  Start(Click(200, 5) + Click(5, 200) + Click(5, 200));
  Map.Scale = 10;
  Zemlor::tbScale.Position = 10;
  Map.ShX = 15;
  Map.ShY = 5000;
  Passes(9);
  EXPECT_EQ(Map.ShY, 4990);
  EXPECT_EQ(Map.ShX, 0);
}

TEST_F(Screen, ZoomKeepsTheCentreAndStaysInside) {
  // The scale bar: a click on its right end, then Home and End keys on it.
  Start(Click(425, 473) + Key("Home") + "wait 2\n");
  Map.ShX = 4800;
  Map.ShY = 9600;
  Passes(3);
  EXPECT_EQ(Map.Scale, 10);
  EXPECT_EQ(Map.ShX, 4800 + 200 - 20);
  EXPECT_EQ(Map.ShY, 9600 + 200 - 20);
  Passes(3);
  EXPECT_EQ(Map.Scale, 1);
  // Back at 1: on the 100 m steps again.
  EXPECT_EQ(Map.ShX, 4800);
  EXPECT_EQ(Map.ShY, 9600);
  // 1 -> 2 keeps the centre: ShX grows by 200 div 1 - 200 div 2 = 100.
  Start(Key("Right") + "wait 2\n");
  Zemlor::tbScale.Selected = true;
  Passes(3);
  EXPECT_EQ(Map.Scale, 2);
  EXPECT_EQ(Map.ShX, 4900);
  EXPECT_EQ(Map.ShY, 4900);
}

TEST_F(Screen, MinimapDragCentresTheView) {
  // "10 км" frames the whole map at 199 pixels for 10 km. The plan view centres on the point
  // dragged to.
  Start(Click(560, 218) + Move(534, 109) + Press() + Move(584, 159) + Release() + "wait 2\n");
  Passes(3);
  ASSERT_EQ(Map.Tab, Models::sm10km);
  Passes(2);
  // (534 - 434) / 0.0199 = 5025 centred: 4825, on the 100 m steps 4800.
  EXPECT_EQ(Map.ShX, 5000 - 200);
  EXPECT_EQ(Map.ShY, 5000 - 200);
  EXPECT_TRUE(Zemlor::LMiniRect);
  Passes(1);
  EXPECT_EQ(Map.ShX, 7500 - 200);
  EXPECT_EQ(Map.ShY, 7500 - 200);
  Passes(2);
  EXPECT_FALSE(Zemlor::LMiniRect);
}

TEST_F(Screen, TabWalksTheControlsInOrder) {
  std::string s;
  for (int i = 0; i < 8; ++i) s += Key("Tab");
  Start(s);
  const bool* Flags[7] = {&Zemlor::cbSnap.Selected,  &Zemlor::tbScale.Selected,   &Zemlor::bgTab.Selected,
                          &Zemlor::bgGrid.Selected,  &Zemlor::bgElement.Selected, &Zemlor::tbHe.Selected,
                          &Zemlor::lObjects.Selected};
  EXPECT_EQ(Zemlor::Tab, -1);
  for (int step = 0; step < 8; ++step) {
    Passes(2);
    const int want = step % 7;
    EXPECT_EQ(Zemlor::Tab, want) << step;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(*Flags[i], i == want) << step << " " << i;
    EXPECT_EQ(Zemlor::LSelOb, want == 6 || (want < 4 && step >= 7)) << step;
  }
}

// ---------------------------------------------------------------------------------------------
// Drawing with the mouse.

TEST_F(Screen, ATrackDrawnWithTheMouseIsSavedAsItWasDrawn) {
  BaseMap("base.rc");
  const std::string Script =
      // A flat line, a wall from its end (the press lands 2 px off and snaps), a high wall, an arch.
      Drag(50, 50, 150, 50) + Key("Alt+E") + Drag(152, 51, 150, 150) + Key("Alt+W") + Drag(200, 50, 200, 100) +
      Key("Alt+R") + Drag(250, 60, 260, 60) +
      // The start, turned by the drag to face south-east; the finish drawn right to left.
      Key("Alt+T") + Drag(100, 300, 120, 320) + Key("Alt+Y") + Drag(350, 350, 320, 330) +
      // Two objects: the first and the second model, each turned by its drag.
      Click(460, 392) + Drag(300, 100, 310, 120) + Click(460, 400) + Drag(350, 100, 340, 90) +
      SaveAs("track");
  Start(Script, "base.rc");
  Passes(80);
  ASSERT_TRUE(fs::exists(G.Maps() / "track.rc"));

  // The same map built by hand.
  TrackMap("ref.rc");
  const auto Got = G.Four("track"), Want = G.Four("ref");
  const char* Names[4] = {"map file", "D3D", "RCM", "RCT"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(Want[i].empty()) << Names[i];
    EXPECT_EQ(Got[i], Want[i]) << Names[i];
  }
}

// A start heading whose stored step rounds to 256 (a hair off east) is kept as heading 0, so
// the saved map compares equal to its files and Exit does not ask to save again; one step
// further round it is kept as drawn.
TEST_F(Screen, AStartHeadingThatStoresAsAFullTurnIsKeptAsEast) {
  struct Case {
    int DY;  // the drag's end below the press, 200 px east of it
    double Angle;
  };
  const Case Cases[] = {{1, 0}, {2, 0}, {3, -Models::Arctg(200, 3)}};
  for (const Case& c : Cases) {
    BaseMap("hair.rc");
    Start(Key("Alt+T") + Drag(100, 300, 300, 300 + c.DY) + Key("F2") + "wait 3\n", "hair.rc");
    Passes(40);
    EXPECT_EQ(Map.DataL->Start.Angle, c.Angle) << c.DY;
    Rtl::String Name("hair.rc");
    EXPECT_TRUE(Models::EqualMap(Name)) << c.DY;
  }
}

TEST_F(Screen, RightButtonDragMovesEverythingOnThePoint) {
  // A corner of two walls at (4900, 4900), the finish corner and the start moved onto it, an
  // object there; a far wall. Element 5, right drag from the corner to (5000, 4950).
  EmptyMap();
  TestMaps::SetTexture(0, "brick.txr");
  TestMaps::AddLine(4900, 4900, 4900, 5000, Models::kWall, 0, 1, 1);
  TestMaps::AddLine(4800 + 50, 4900, 4900, 4900, Models::kWall, 0, 1, 2);
  TestMaps::AddLine(5200, 5200, 5250, 5200, Models::kWall, 0, 1, 1);
  TestMaps::SetStart(4902, 4901, 0.5);
  TestMaps::SetFinish(4899, 4899, 4950, 4950);
  TestMaps::AddObject(0, 4900, 4903, 1.0);
  ASSERT_TRUE(TestMaps::Save("corner.rc"));
  Start(Key("Alt+Y") + Move(Sx(4900) + 1, Sy(4900)) + Press("right") + Move(Sx(4950), Sy(4930)) +
            Move(Sx(5000), Sy(4950)) + Release("right"),
        "corner.rc");
  Passes(40);
  const Models::TMap& D = *Map.DataL;
  struct Want {
    int X1, Y1, X2, Y2, CountX;
  };
  // Lengths after the drag: 111.8 m, 158.1 m; CountX = length / 5 x CountY.
  // (The lines in the order the saved file holds them.)
  const Want Lines[3] = {{5000, 4950, 4900, 5000, 22}, {5200, 5200, 5250, 5200, 1}, {4850, 4900, 5000, 4950, 63}};
  ASSERT_EQ(D.Count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(D.Lines[i].X1, Lines[i].X1) << i;
    EXPECT_EQ(D.Lines[i].Y1, Lines[i].Y1) << i;
    EXPECT_EQ(D.Lines[i].X2, Lines[i].X2) << i;
    EXPECT_EQ(D.Lines[i].Y2, Lines[i].Y2) << i;
    EXPECT_EQ(D.Lines[i].CountX, Lines[i].CountX) << i;
  }
  EXPECT_EQ(D.Start.X, 5000);
  EXPECT_EQ(D.Start.Y, 4950);
  EXPECT_EQ(D.Finish.X1, 5000);
  EXPECT_EQ(D.Finish.Y1, 4950);
  EXPECT_EQ(D.Finish.X2, 4950);
  EXPECT_EQ(D.Finish.Y2, 4950);
  const Models::TOneObject Ob = Map.DataO->Points[0];
  EXPECT_EQ(Ob.X, 5000);
  EXPECT_EQ(Ob.Y, 4950);
  EXPECT_EQ(Map.SnapStartFin, 0) << "the release clears the marks";
  EXPECT_EQ(Map.Action, Models::aNone);
}

TEST_F(Screen, DelRemovesTheHoveredLineAndRightClicksRemoveObjectsOrOpenTheDialog) {
  EmptyMap();
  TestMaps::AddModel("tree", {{0x77, 0x77, 0x0F}});
  TestMaps::Flat(4900, 4900, 5000, 4900);
  TestMaps::Flat(4900, 4950, 5000, 4950);
  TestMaps::AddObject(0, 5100, 5100, 0);
  TestMaps::AddObject(0, 5150, 5100, 0);
  TestMaps::AddObject(0, 5180, 5100, 0);
  ASSERT_TRUE(TestMaps::Save("del.rc"));
  Start(Move(Sx(4950), Sy(4951)) + Key("Del") + Click(Sx(4950), Sy(4800), "right") +
            Click(Sx(4950), Sy(4900), "right") + Click(460, 392) + Click(Sx(5150), Sy(5101), "right") +
            Click(Sx(5180), Sy(5100), "right") + "wait 2\n",
        "del.rc");
  Passes(4);
  ASSERT_EQ(Map.DataL->Count, 1);
  EXPECT_EQ(Map.DataL->Lines[0].Y1, 4900);
  Passes(6);
  EXPECT_EQ(CustomizeCalls, (std::vector<int>{-1, 0}));
  Passes(12);
  ASSERT_EQ(Map.DataO->Count, 1);
  EXPECT_EQ(Map.DataO->Points[0].X, 5100);
}

TEST_F(Screen, TheModelEditorOpensFromTheListAndAltO) {
  BaseMap("models.rc");
  // A double click on the second model, on the editor item, then Alt+O.
  Start(Click(460, 400) + Click(460, 400) + "wait 8\n" + Click(460, 408) + Click(460, 408) + Key("Alt+O"), "models.rc");
  Passes(30);
  EXPECT_EQ(EditorCalls, (std::vector<int>{1, 2, -1}));
}

TEST_F(Screen, TablesFullAndNoModelChosen) {
  BaseMap("full.rc");
  struct Case {
    const char* What;
    std::string Script;
  };
  const Case Cases[] = {
      {"lines", Click(200, 200)},
      {"objects", Click(460, 392) + Click(200, 200)},
      {"no model", Click(460, 408) + Click(200, 200)},
  };
  for (const Case& c : Cases) {
    fs::remove(G.Maps() / "msg.bmp");
    Start(c.Script + "wait 2\nshot msg.bmp\nkey Enter\nwait 3\n", "full.rc");
    Map.DataL->Count = Models::MaxLines;
    Map.DataO->Count = Models::MaxObjects;
    if (std::string(c.What) == "no model") Map.DataO->Count = 0;
    Passes(16);
    TambloTest::Bmp Shot;
    ASSERT_TRUE(TambloTest::ReadBmp(G.Maps() / "msg.bmp", Shot)) << c.What;
    EXPECT_EQ(TambloTest::BoxOn(Shot), TambloTest::Box::OK200) << c.What;
    EXPECT_EQ(Map.DataL->Count, Models::MaxLines) << c.What;
    EXPECT_EQ(Map.DataO->Count, std::string(c.What) == "no model" ? 0 : Models::MaxObjects) << c.What;
    EXPECT_EQ(Map.Action, Models::aNone) << c.What;
    EXPECT_FALSE(Zemlor::LRect) << c.What;
  }
}

// ---------------------------------------------------------------------------------------------
// Golden frames of the main screen.

const std::string ScreenFixtures = std::string(VORKAT_SOURCE_DIR) + "/editor/tests/main/fixtures/screen.txt";

// FNV-1a of the colours a shot shows. The program path at the top right is the test
// program's, which differs between builds: that bar is left out.
std::string ShownHash(const TambloTest::Bmp& B) {
  std::uint64_t h = 14695981039346656037ull;
  for (int y = 0; y < B.H; ++y)
    for (int x = 0; x < B.W; ++x) {
      if (y <= 10 && x >= 200 && x <= 416) continue;
      for (int k = 0; k < 3; ++k) h = (h ^ B.Pal[B.Index(x, y)][k]) * 1099511628211ull;
    }
  char t[17];
  std::snprintf(t, sizeof t, "%016llx", static_cast<unsigned long long>(h));
  return t;
}

TEST_F(Screen, FramesMatchTheirGoldenHashes) {
  // VORKAT_UPDATE_ZEMLOR=1 writes the hashes of this build as the new fixtures.
  const bool Update = std::getenv("VORKAT_UPDATE_ZEMLOR") != nullptr;
  TrackMap("track.rc");
  struct Scene {
    const char* Name;
    const char* Base;
    int X, Y;  // where the mouse rests
  };
  const Scene Scenes[] = {
      {"start", "", 639, 479},        // a new map, the mouse off the plan view
      {"track", "track.rc", 639, 479},  // every element, two objects
      {"hover", "track.rc", 100, 52},   // over the flat line: the hover panel with its texture
      {"marker", "track.rc", 151, 52},  // near the flat line's end: the spinning snap marker
  };
  auto Want = Golden::Read(ScreenFixtures);
  std::map<std::string, std::string> Got;
  for (const Scene& c : Scenes) {
    fs::remove(G.Maps() / "frame.bmp");
    Start(Move(c.X, c.Y) + "wait 3\nshot frame.bmp\n", c.Base);
    Passes(8);
    TambloTest::Bmp Shot;
    ASSERT_TRUE(TambloTest::ReadBmp(G.Maps() / "frame.bmp", Shot)) << c.Name;
    Got[c.Name] = ShownHash(Shot);
    if (!Update) {
      EXPECT_EQ(Got[c.Name], Want[c.Name]) << c.Name;
    }
  }
  if (Update) Golden::Write(ScreenFixtures, Got);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Closing the window.

namespace {

void CloseInside(Rtl::Integer) { VGACtrls::CloseWanted = true; }

}  // namespace

TEST_F(Screen, ClosingTheWindowActsAsExit) {
  struct Case {
    const char* What;
    bool Changed;
    std::string Answer;
    bool Leaves;
    bool Saved;
  };
  const Case Cases[] = {
      {"changed, yes", true, Key("Enter"), true, true},
      {"changed, no", true, Key("Alt+N"), true, false},
      {"changed, cancel", true, Key("Esc"), false, false},
      {"changed, closed again", true, "close\nwait 2\n", true, false},
      {"unchanged, yes", false, Key("Enter"), true, false},
      {"unchanged, no", false, Key("Esc"), false, false},
  };
  for (const Case& c : Cases) {
    BaseMap("close.rc");
    const auto Before = G.Four("close");
    Start((c.Changed ? Drag(50, 50, 150, 50) : std::string()) + "close\nwait 2\n" + c.Answer + "wait 4\n", "close.rc");
    Passes(c.Changed ? 14 : 8);
    EXPECT_EQ(Zemlor::CanClose, c.Leaves) << c.What;
    EXPECT_EQ(G.Four("close") != Before, c.Saved) << c.What;
    if (!c.Leaves) {
      EXPECT_FALSE(VGACtrls::CloseWanted) << c.What;  // the editor goes on as before
    }
  }
}

TEST_F(Screen, AWindowClosedInsideTheModelEditorOrTheDialogLeadsToTheExitQuestion) {
  BaseMap("inside.rc");
  for (int Dialog = 0; Dialog < 2; ++Dialog) {
    // A right click on nothing opens the settings dialog; Alt+O the model editor. The map is
    // unchanged: the exit asks "Вы действительно хотите выйти?" and Enter answers yes.
    fs::remove(G.Maps() / "ask.bmp");
    Start((Dialog ? Click(300, 300, "right") : Key("Alt+O")) + "wait 3\nshot ask.bmp\nkey Enter\nwait 3\n",
          "inside.rc");
    Zemlor::ModelEditorProc = CloseInside;
    Zemlor::CustomizeProc = CloseInside;
    Passes(12);
    EXPECT_TRUE(Zemlor::CanClose) << Dialog;
    TambloTest::Bmp Shot;
    ASSERT_TRUE(TambloTest::ReadBmp(G.Maps() / "ask.bmp", Shot)) << Dialog;
    EXPECT_EQ(TambloTest::BoxOn(Shot), TambloTest::Box::YesNo200) << Dialog;
  }
}
