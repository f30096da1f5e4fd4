// The model editor and the settings dialog reached from the main screen of the real program,
// headless, in a scratch game folder: each session edits, saves with the main screen's keys and
// leaves; the four files it saved are compared byte by byte with the same map built and saved
// by the map unit in the test process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/tests/sessions/sessions.h"

namespace {

using namespace SessionTest;
using Rtl::CP;
using ModalSession = Session;

// A field clicked, Erase characters before its end removed, Text typed.
std::string Field(int X, int Y, int Erase, const std::string& Text) {
  std::string s = Click(X, Y) + Key("End");
  for (int i = 0; i < Erase; ++i) s += Key("Backspace");
  return s + Type(Text);
}

// A new map: a model built, part of it erased, renamed, saved under a new name.
TEST_F(ModalSession, ModelEditorBuildsErasesRenamesAndTheMapSavesIt) {
  const std::string Script =
      Wait(3) + Key("Alt+O") + Key("Alt+Z") +
      DragCells(2, 3, 5, 7) +                           // A (5,0,7), B (2,0,3)
      DragCells(9, 2, 9, 9) +                           // A (9,0,9), B (9,0,2)
      Click(CellX(5), CellY(7)) +                       // a press without moving: (5,0,7) twice
      Key("Alt+T") + DragCells(1, 1, 3, 1) +            // level 1: A (3,1,1), B (1,1,1)
      Key("Alt+G") + Move(CellX(5), CellY(7)) + Press("right") + Release("right") +  // both through (5,0,7)
      Key("Alt+R") + Key("Alt+E") +                     // the view turned and moved: cells stay
      DragCells(0, 15, 15, 0) +                         // A (15,0,0), B (0,0,15)
      Field(EditX, EditY, 9, "Дом") + Key("Esc") + Wait(2) + SaveAs("town") + Leave();
  std::string Out;
  ASSERT_EQ(Run(Script, "", &Out), 0);
  EXPECT_EQ(Out, "") << "no memory report";

  Expected([] {
    TestMaps::AddModel(CP("Дом").View(), {Seg(9, 0, 9, 9, 0, 2), Seg(3, 1, 1, 1, 1, 1), Seg(15, 0, 0, 0, 0, 15)});
  });
  ExpectSameMap("town");
}

// A map with four models and objects of each: the second model deleted, the objects renumbered.
TEST_F(ModalSession, DeletingAModelTakesItsObjectsFromTheSavedMap) {
  const int Of[] = {0, 1, 2, 3, 2, 3, 1, 0, 1};
  auto Build = [&Of](bool Deleted) {
    TestMaps::SetStart(1000, 1000, 0);
    TestMaps::Wall(990, 990, 1010, 990);
    for (int m = 0; m < 4; ++m) {
      if (Deleted && m == 1) continue;
      TestMaps::AddModel("m" + std::to_string(m + 1), {Seg(m, 0, 0, m, 1, 1)});
    }
    for (int k = 0; k < 9; ++k) {
      if (Deleted && Of[k] == 1) continue;
      const int i = Deleted && Of[k] > 1 ? Of[k] - 1 : Of[k];
      TestMaps::AddObject(static_cast<Rtl::Byte>(i), static_cast<Rtl::Integer>(1000 + 7 * k), 1020, 0.25 * k);
    }
  };
  Fixture("del", [&] { Build(false); });
  ASSERT_EQ(Run(Wait(3) + Key("Alt+O") + Click(ListX, Row(1)) + Key("Alt+X") + Key("Esc") + Wait(2) + Key("F2") +
                    Wait(3) + Leave(),
                "del.rc"),
            0);
  Expected([&] { Build(true); });
  ExpectSameMap("del");
}

// A model imported from another map's library: the picker's second model joins this map's.
TEST_F(ModalSession, ImportCopiesAModelFromAnotherMapsLibrary) {
  const std::string Odd("\0\r\xFF" "x", 4);
  Fixture("other", [&] {
    TestMaps::AddModel("tree", {Seg(1, 2, 3, 4, 5, 6)});
    TestMaps::AddModel("lamp", {Seg(7, 7, 0, 7, 7, 15), Seg(7, 7, 0, 9, 7, 0)});
    TestMaps::AddModel(Odd, {Seg(0, 0, 0, 15, 15, 15)});
  });
  Fixture("mine", [] { TestMaps::AddModel("house", {Seg(0, 0, 0, 1, 1, 1)}); });
  const std::string Script = Wait(3) + Key("Alt+O") + Key("Alt+C") + OpenName("other") + Key("Down") + Key("Enter") +
                             Key("Alt+C") + OpenName("other") + Key("Down") + Key("Down") + Key("Enter") +
                             Key("Alt+C") + OpenName("nosuch") + Key("Enter") +  // the message, nothing added
                             Key("Esc") + Wait(2) + Key("F2") + Wait(3) + Leave();
  std::string Out;
  ASSERT_EQ(Run(Script, "mine.rc", &Out), 0);
  EXPECT_EQ(Out, "") << "the temporary libraries are freed";
  Expected([&] {
    TestMaps::AddModel("house", {Seg(0, 0, 0, 1, 1, 1)});
    TestMaps::AddModel("lamp", {Seg(7, 7, 0, 7, 7, 15), Seg(7, 7, 0, 9, 7, 0)});
    TestMaps::AddModel(Odd, {Seg(0, 0, 0, 15, 15, 15)});
  });
  ExpectSameMap("mine");
}

// The settings dialog from a right click on a wall: a texture added to the map and selected,
// two vertical repeats, radius 30, Apply, Exit, save.
TEST_F(ModalSession, SettingsAppliedWithinTheRadiusAreSaved) {
  // Start (1000, 1000): the plan view shows map point (X, Y) at (X - 787, Y - 787).
  auto Lines = [](bool Applied) {
    TestMaps::SetStart(1000, 1000, 0);
    TestMaps::SetTexture(0, "brick.txr");
    const Rtl::Byte T = Applied ? 1 : 0;
    // Listed in the order the map file keeps them and the program reads them: walls first,
    // then high walls, then flat lines. wide.txr is 128 x 32, walls are 5 m high (He 10).
    TestMaps::AddLine(1050, 900, 1100, 900, Models::kWall, 0, 1, 1);  // 30 m from the nearest end: outside
    // The edited wall, 20 m: it keeps its horizontal count as its field shows it.
    TestMaps::AddLine(1000, 900, 1020, 900, Models::kWall, T, 3, Applied ? 2 : 1);
    // 40 m: ratio 40 * 32 / (128 * 5) = 2, two repeats: 4.
    TestMaps::AddLine(1020, 900, 1020, 940, Models::kWall, T, Applied ? 4 : 1, Applied ? 2 : 1);
    // 150 m, 18.33 m high: yH = round(11 * 2 / 3) = 7, ratio 150 * 32 / (128 * 18.33) = 2.045:
    // 7 * 2.045 = 14.3.
    TestMaps::AddLine(1000, 900, 1000, 750, Models::kHWall, T, Applied ? 14 : 1, Applied ? 7 : 1);
    // A flat line takes the last wall's ratio: 2 * 2.045 = 4.1.
    TestMaps::AddLine(1000, 910, 1060, 990, Models::kFlat, T, Applied ? 4 : 1, Applied ? 2 : 1);
  };
  Fixture("set", [&] { Lines(false); });
  const std::string Script = Wait(3) + Move(1010 - 787, 900 - 787) + Wait(2) + Press("right") + Release("right") +
                             Wait(3) + Click(PicturesX, RowY(1)) + Key("Alt+S") + Click(TexturesX, RowY(1)) +
                             Key("Alt+Z") + Field(300, 129, 2, "2") + Field(380, 367, 3, "30") + Key("Alt+E") +
                             Wait(2) + "shot dialog.bmp\n" + Key("Esc") + Wait(2) + Key("F2") + Wait(3) + Leave();
  ASSERT_EQ(Run(Script, "set.rc"), 0);
  Expected([&] {
    Lines(true);
    TestMaps::SetTexture(1, "wide.txr");
  });
  ExpectSameMap("set");
}

// A right click on empty ground: only the colours can change. The first red bar to its end,
// Preview of a texture on the way, Exit, save: the saved map differs in that one byte.
TEST_F(ModalSession, ColoursFromEmptyGroundAndPreview) {
  auto Ground = [] {
    TestMaps::SetStart(1000, 1000, 0);
    TestMaps::SetTexture(0, "brick.txr");
    TestMaps::AddLine(1000, 900, 1020, 900, Models::kWall, 0, 3, 1);
  };
  Fixture("ground", Ground);
  const auto Before = G.Four("ground");
  const std::string Script = Wait(3) + Move(300, 300) + Wait(2) + Press("right") + Release("right") + Wait(3) +
                             Key("Tab") + Key("Tab") + Key("Tab") + Key("End") + Click(PicturesX, RowY(0)) +
                             Key("Alt+X") + Wait(3) + "shot preview.bmp\n" + Key("Esc") + Wait(3) +
                             "shot back.bmp\n" + Key("Esc") + Wait(2) + Key("F2") + Wait(3) + Leave();
  ASSERT_EQ(Run(Script, "ground.rc"), 0);
  const auto After = G.Four("ground");
  ASSERT_EQ(After.size(), Before.size());
  int Changed = 0;
  for (std::size_t f = 0; f < After.size(); ++f) {
    ASSERT_EQ(After[f].size(), Before[f].size()) << "file " << f;
    for (std::size_t i = 0; i < After[f].size(); ++i)
      if (After[f][i] != Before[f][i]) {
        ++Changed;
        EXPECT_EQ(f, 0u) << "only the map file holds the colours";
        EXPECT_EQ(After[f][i], 63) << "the red bar at its end";
      }
  }
  EXPECT_EQ(Changed, 1);
  const TambloTest::Bmp Preview = Shot("preview.bmp"), Back = Shot("back.bmp");
  EXPECT_EQ(Preview.W, 320);
  EXPECT_EQ(Preview.H, 200);
  EXPECT_EQ(Back.W, 640);
  EXPECT_EQ(Back.H, 480);
}

}  // namespace
