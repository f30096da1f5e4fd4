// The model editor in the test process: drawing, dragging and erasing segments on the node
// grid, renaming, the view keys and their limits, new and deleted models with the map's objects,
// the import of a model from another library, the limit messages, and the mends of the drag
// and of the name edit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/tests/modeleditor/modal.h"

namespace {

using namespace ModalTest;
namespace ME = Zemlor::ModelEditor;
using Rtl::CP;

constexpr double Step = 0.26179938779914946;
constexpr double TwoPi = 6.283185307179586;

std::string Name(int Model) { return Map.DataM->Models[Model].Name.Str(); }

using ModelEditor = Modal;

TEST_F(ModelEditor, EmptyLibraryShowsFrameAndNodesOnlyAndLeftPressesAddNothing) {
  Start(Wait(2) + Click(CellX(3), CellY(3)) + DragCells(1, 1, 6, 6) + Move(5, 470) + Key("Esc"));
  RunEditor(-1);
  EXPECT_EQ(Map.DataM->Count, 0);
  EXPECT_EQ(Map.DataM->Models[0].Count, 0);
  EXPECT_EQ(ME::edName.Caption.Str(), std::string(CP("???")));
  // The view as the model view draws it: background 8, frame and nodes, the two status texts.
  std::vector<int> Shown;
  for (int y = 30; y <= 446; ++y)
    for (int x = 195; x <= 611; ++x) Shown.push_back(Px(x, y));
  VGAGraph::Bar(195, 30, 611, 446, 8);
  VGAGraph::WinMinX = 195, VGAGraph::WinMinY = 30, VGAGraph::WinMaxX = 611, VGAGraph::WinMaxY = 446;
  Models::ShowModel(true);
  VGAGraph::WinMinX = 0, VGAGraph::WinMinY = 0, VGAGraph::WinMaxX = 639, VGAGraph::WinMaxY = 479;
  VGAGraph::OutTextXY(196, 31, Rtl::String(CP("уровень: 0")), 15);
  VGAGraph::OutTextXY(305, 31, Rtl::String(CP("линий: 0")), 15);
  std::size_t i = 0, Differ = 0, Nodes = 0;
  for (int y = 30; y <= 446; ++y)
    for (int x = 195; x <= 611; ++x, ++i) {
      Differ += Shown[i] != Px(x, y);
      Nodes += Px(x, y) == 15;
    }
  EXPECT_EQ(Differ, 0u);
  EXPECT_GT(Nodes, 256u);
  EXPECT_EQ(Rtl::MemAvail(), HeapAtStart);
}

TEST_F(ModelEditor, DrawsDragsErasesAndRenames) {
  const std::string Script =
      Wait(2) + Key("Alt+Z") +
      DragCells(2, 3, 5, 7) +                                      // A (5,0,7), B (2,0,3)
      DragCells(9, 2, 9, 9) +                                      // A (9,0,9), B (9,0,2)
      Click(CellX(5), CellY(7)) +                                  // zero length at (5,0,7)
      Key("Alt+T") + DragCells(1, 1, 3, 1) +                       // level 1: A (3,1,1), B (1,1,1)
      Key("Alt+G") + Move(CellX(5), CellY(7)) + Press("right") + Release("right") +  // (5,0,7)
      Click(611, 446) +                                            // last pixel: node 15, not 16
      Click(EditX, EditY) + Key("End") + Key("Backspace") + Key("Backspace") + Key("Backspace") +
      Key("Backspace") + Key("Backspace") + Key("Backspace") + Key("Backspace") + Key("Backspace") +
      Key("Backspace") + Type("Дом") + Key("Esc");
  Start(Script);
  RunEditor(-1);
  ASSERT_EQ(Map.DataM->Count, 1);
  // The right press took the two segments through (5,0,7), apart in the table; the others keep
  // their order.
  const std::vector<std::uint32_t> Want = {Packed(Seg(9, 0, 9, 9, 0, 2)), Packed(Seg(3, 1, 1, 1, 1, 1)),
                                           Packed(Seg(15, 0, 15, 15, 0, 15))};
  EXPECT_EQ(Segments(0), Want);
  EXPECT_EQ(Name(0), std::string(CP("Дом")));
  EXPECT_EQ(Map.Level, 0);
}

TEST_F(ModelEditor, ViewKeysStopAtTheirLimits) {
  struct Case {
    const char* Keys;  // each typed Times times
    int Times;
    Rtl::Shortint Models::TBigMap::*Field;
    int Want;
  };
  const Case cases[] = {
      {"Alt+T", 17, &Models::TBigMap::Level, 15},  {"Alt+G", 3, &Models::TBigMap::Level, 0},
      {"Alt+E", 12, &Models::TBigMap::ShiftZ, 10}, {"Alt+D", 12, &Models::TBigMap::ShiftZ, -10},
      {"Alt+W", 7, &Models::TBigMap::ShiftY, -15}, {"Alt+S", 12, &Models::TBigMap::ShiftY, -30},
      {"Alt+Q", 12, &Models::TBigMap::ShiftX, 10}, {"Alt+A", 12, &Models::TBigMap::ShiftX, -10},
  };
  for (const Case& c : cases) {
    std::string s = Wait(2);
    for (int i = 0; i < c.Times; ++i) s += Key(c.Keys);
    Start(s + Key("Esc"));
    RunEditor(-1);
    EXPECT_EQ(Map.*c.Field, c.Want) << c.Keys;
  }
}

// A cube of the library, the model the turning view is checked with.
void Cube() {
  FillLibrary(1);
  Models::T3DModel& C = Map.DataM->Models[0];
  const int E[12][6] = {{0, 0, 0, 15, 0, 0},    {0, 0, 0, 0, 15, 0},    {0, 0, 0, 0, 0, 15},    {15, 15, 0, 0, 15, 0},
                        {15, 15, 0, 15, 0, 0},  {15, 15, 0, 15, 15, 15}, {0, 15, 15, 0, 0, 15},  {0, 15, 15, 15, 15, 15},
                        {0, 15, 15, 0, 15, 0},  {15, 0, 15, 0, 0, 15},   {15, 0, 15, 15, 15, 15}, {15, 0, 15, 15, 0, 0}};
  C.Count = 12;
  for (int k = 0; k < 12; ++k) C.Lines[k] = Seg(E[k][0], E[k][1], E[k][2], E[k][3], E[k][4], E[k][5]);
}

// The rotation after N events of Key: two steps each (DelayCom 2), wrapped as the editor wraps.
double Turned(int N, bool Up) {
  double r = 0.1;
  for (int i = 0; i < 2 * N; ++i) {
    if (Up) {
      r = r + Step;
      if (r > TwoPi) r = r - TwoPi;
    } else {
      r = r - Step;
      if (r < 0) r = r + TwoPi;
    }
  }
  return r;
}

std::string Events(const char* K, int N) {
  std::string s = Wait(2);
  for (int i = 0; i < N; ++i) s += Key(K) + Wait(1);
  return s + Key("Esc");
}

// One key event of Alt+R or Alt+F makes two steps; the view of a cube after 0, 1 and 6 events
// of Alt+R has the golden hashes below.
TEST_F(ModelEditor, OneTurningKeyMakesTwoSteps) {
  const struct {
    int N;
    std::uint64_t Hash;
  } views[] = {{0, 10928200287124431993ull}, {1, 2804596817023471680ull}, {6, 5025356458138301895ull}};
  for (const auto& v : views) {
    Start(Events("Alt+R", v.N));
    Cube();
    RunEditor(0);
    EXPECT_EQ(Map.Rotation, Turned(v.N, true)) << v.N;
    EXPECT_EQ(Hash(195, 30, 611, 446), v.Hash) << v.N << " events";
  }
  Start(Events("Alt+F", 1));
  RunEditor(-1);
  EXPECT_EQ(Map.Rotation, Turned(1, false));
}

// 24 events of Alt+R are 48 steps, twice round: back to the start, never outside [0, 2 pi].
TEST_F(ModelEditor, TheTurnStaysInRangeAndComesBack) {
  Start(Events("Alt+R", 24));
  Cube();
  ME::Enter(0);
  int Steps = 0;
  double Last = Map.Rotation;
  while (!ME::CanClose) {
    ME::Pass();
    EXPECT_GE(Map.Rotation, 0);
    EXPECT_LE(Map.Rotation, TwoPi);
    Steps += Map.Rotation != Last;
    Last = Map.Rotation;
  }
  ME::Leave();
  EXPECT_EQ(Steps, 48);
  EXPECT_NEAR(Map.Rotation, 0.1, 1e-12);
  EXPECT_EQ(Map.Rotation, Turned(24, true));
}

TEST_F(ModelEditor, DeletingAModelRemovesItsObjectsAndRenumbersTheLaterOnes) {
  Start(Wait(2) + Click(ListX, Row(2)) + Key("Alt+X") + Key("Esc"));
  FillLibrary(4);
  const int Index[] = {0, 1, 2, 3, 2, 3, 1, 0, 2};
  Models::TObjects& O = *Map.DataO;
  O.Count = 9;
  for (int k = 0; k < 9; ++k) {
    Models::TOneObject Ob;
    Ob.Index = static_cast<Rtl::Byte>(Index[k]);
    Ob.X = static_cast<Rtl::Integer>(100 * k);
    Ob.Y = 7;
    Ob.Angle = 0.5 * k;
    O.Points[k] = Ob;
  }
  RunEditor(-1);
  ASSERT_EQ(Map.DataM->Count, 3);
  EXPECT_EQ(Name(0) + Name(1) + Name(2), "m1m2m4");
  EXPECT_EQ(Packed(Map.DataM->Models[2].Lines[0]), Packed(Seg(3, 0, 0, 3, 0, 1)));
  // Objects of model 2 gone, those of 3 now 2, the rest as they were, in their order.
  const int WantIndex[] = {0, 1, 2, 2, 1, 0};
  const int WantX[] = {0, 100, 300, 500, 600, 700};
  ASSERT_EQ(O.Count, 6);
  for (int k = 0; k < 6; ++k) {
    const Models::TOneObject Ob = O.Points[k];
    EXPECT_EQ(Ob.Index, WantIndex[k]) << k;
    EXPECT_EQ(Ob.X, WantX[k]) << k;
    EXPECT_EQ(Ob.Angle, 0.5 * (WantX[k] / 100)) << k;
  }
  // The list's selection stays on row 2, which now names m4: the edit shows that name.
  EXPECT_EQ(ME::lModels.Index, 2);
  EXPECT_EQ(ME::edName.Caption.Str(), "m4");
}

TEST_F(ModelEditor, DeletingTheSelectedLastModelLeavesAnEmptyViewThatTakesNoSegments) {
  Start(Wait(2) + Click(ListX, Row(1)) + Key("Alt+X") + DragCells(2, 2, 4, 4) + Move(CellX(4), CellY(4)) +
        Press("right") + Release("right") + Key("Esc"));
  FillLibrary(2);
  RunEditor(-1);
  EXPECT_EQ(Map.DataM->Count, 1);
  EXPECT_EQ(Map.ActiveModel, 1);
  EXPECT_EQ(Map.DataM->Models[1].Count, 0);
  EXPECT_EQ(Segments(0), std::vector<std::uint32_t>{Packed(Seg(0, 0, 0, 0, 0, 1))});
}

// A drag ends when the active model changes or its segment goes; it never writes elsewhere.
TEST_F(ModelEditor, MendsADragEndsWithItsModelOrItsSegment) {
  // New while the button is held: the new model stays empty, the old one keeps the segment as
  // it was when New came.
  Start(Wait(2) + Key("Alt+Z") + Move(CellX(2), CellY(2)) + Press() + Move(CellX(4), CellY(4)) + Key("Alt+Z") +
        Move(CellX(6), CellY(6)) + Release() + Key("Esc"));
  RunEditor(-1);
  ASSERT_EQ(Map.DataM->Count, 2);
  EXPECT_EQ(Segments(0), std::vector<std::uint32_t>{Packed(Seg(4, 0, 4, 2, 0, 2))});
  EXPECT_EQ(Map.DataM->Models[1].Count, 0);

  // Another list item while the button is held (Tab gives the list the focus, Down moves it).
  Start(Wait(2) + Click(ListX, Row(0)) + Move(CellX(2), CellY(2)) + Press() + Move(CellX(4), CellY(4)) +
        Key("Tab") + Key("Down") + Move(CellX(7), CellY(7)) + Release() + Key("Esc"));
  FillLibrary(2);
  RunEditor(-1);
  EXPECT_EQ(Segments(0),
            (std::vector<std::uint32_t>{Packed(Seg(0, 0, 0, 0, 0, 1)), Packed(Seg(4, 0, 4, 2, 0, 2))}));
  EXPECT_EQ(Segments(1), std::vector<std::uint32_t>{Packed(Seg(1, 0, 0, 1, 0, 1))});

  // The dragged segment erased with the right button: the drag ends, nothing is written later.
  Start(Wait(2) + Key("Alt+Z") + Move(CellX(3), CellY(3)) + Press() + Move(CellX(5), CellY(5)) +
        Press("right") + Release("right") + Move(CellX(8), CellY(8)) + Release() + Key("Esc"));
  RunEditor(-1);
  EXPECT_EQ(Map.DataM->Models[0].Count, 0);
  EXPECT_EQ(Map.DataM->Models[0].Lines[0].X, Seg(5, 0, 5, 3, 0, 3).X) << "the slot is left as erased";
}

// When the editor chooses the list's item itself, the edit shows that model: giving the edit the
// focus then renames nothing.
TEST_F(ModelEditor, MendsFocusingTheEditRenamesNoModel) {
  Start(Wait(2) + Click(EditX, EditY) + Key("Esc"));
  FillLibrary(3);
  RunEditor(2);
  EXPECT_EQ(Name(0) + Name(1) + Name(2), "m1m2m3");

  Start(Wait(2) + Click(ListX, Row(0)) + Key("Alt+X") + Click(EditX, EditY) + Key("Esc"));
  FillLibrary(3);
  RunEditor(-1);
  EXPECT_EQ(Name(0) + Name(1), "m2m3");
}

TEST_F(ModelEditor, NewModelsAreNumberedAndNamesMayRepeat) {
  Start(Wait(2) + Key("Alt+Z") + Key("Alt+Z") + Key("Alt+Z") + Click(ListX, Row(1)) + Key("Alt+X") + Key("Alt+Z") +
        Key("Esc"));
  RunEditor(-1);
  ASSERT_EQ(Map.DataM->Count, 3);
  const std::string N = std::string(CP("Модель №"));
  EXPECT_EQ(Name(0), N + "1");
  EXPECT_EQ(Name(1), N + "3");
  EXPECT_EQ(Name(2), N + "3");
  EXPECT_EQ(Map.ActiveModel, 2);
  EXPECT_EQ(ME::lModels.Index, 2);
}

TEST_F(ModelEditor, LimitsOf64SegmentsAnd16ModelsShowTheirMessages) {
  Start(Wait(2) + Click(ListX, Row(0)) + Move(CellX(3), CellY(0)) + Press() + Wait(3) + "shot lines.bmp\n" +
        Key("Enter") + Release() + Move(5, 5) + Key("Alt+Z") + Wait(3) + "shot models.bmp\n" + Key("Enter") +
        Key("Alt+C") + Wait(3) + "shot import.bmp\n" + Key("Enter") + Key("Esc"));
  FillLibrary(16);
  Map.DataM->Models[0].Count = 64;
  RunEditor(-1);
  EXPECT_EQ(Map.DataM->Count, 16);
  EXPECT_EQ(Map.DataM->Models[0].Count, 64);
  EXPECT_EQ(Rtl::MemAvail(), HeapAtStart);
  EXPECT_TRUE(ShowsMessage(G.Maps() / "lines.bmp", std::string(CP("Максимум 64 линии!")), 300));
  EXPECT_TRUE(ShowsMessage(G.Maps() / "models.bmp", std::string(CP("Максимум 16 моделей!")), 300));
  EXPECT_TRUE(ShowsMessage(G.Maps() / "import.bmp", std::string(CP("Максимум 16 моделей!")), 300));
}

class Import : public Modal {
 protected:
  TModelFile Other;
  void SetUp() override {
    Modal::SetUp();
    Other.Models_ = {{"tree", {Seg(1, 2, 3, 4, 5, 6)}},
                     {"lamp", {Seg(7, 7, 0, 7, 7, 15), Seg(7, 7, 0, 9, 7, 0), Seg(1, 1, 1, 1, 1, 1)}},
                     {std::string("\0\r\xFF" "x", 4), {Seg(0, 0, 0, 15, 15, 15)}}};
    WriteBytes(G.Maps() / "other.d3d", Other.Bytes());
  }
};

TEST_F(Import, CopiesTheChosenModelAndSelectsIt) {
  Start(Wait(2) + Key("Alt+C") + OpenName("other") + Key("Down") + Key("Enter") + Key("Esc"));
  FillLibrary(2);
  RunEditor(-1);
  ASSERT_EQ(Map.DataM->Count, 3);
  const Models::T3DModel& M = Map.DataM->Models[2];
  EXPECT_EQ(M.Name.Str(), "lamp");
  const std::vector<std::uint32_t> Want = {Packed(Seg(7, 7, 0, 7, 7, 15)), Packed(Seg(7, 7, 0, 9, 7, 0)),
                                           Packed(Seg(1, 1, 1, 1, 1, 1))};
  EXPECT_EQ(Segments(2), Want);
  for (int k = 3; k < Models::MaxModelLines; ++k) EXPECT_EQ(Packed(M.Lines[k]), 0u) << "whole record, slot " << k;
  EXPECT_EQ(ME::lModels.Index, 2);
  EXPECT_EQ(ME::edName.Caption.Str(), "lamp");
  EXPECT_EQ(Rtl::MemAvail(), HeapAtStart) << "the temporary library is freed";
  EXPECT_EQ(Zemlor::Path, DosFolder(G.Maps())) << "the dialog works on a copy of Path";
}

TEST_F(Import, NamesWithControlBytesAreCopiedAsTheyAre) {
  Start(Wait(2) + Key("Alt+C") + OpenName("other") + Key("Down") + Key("Down") + Wait(2) + "shot names.bmp\n" +
        Key("Enter") + Wait(2) + Key("Esc"));
  RunEditor(-1);
  ASSERT_EQ(Map.DataM->Count, 1);
  EXPECT_EQ(Name(0), std::string("\0\r\xFF" "x", 4));
  EXPECT_EQ(Rtl::MemAvail(), HeapAtStart);
}

TEST_F(Import, CancelMissingFileAndCloseChangeNothingAndFreeTheTemporaryLibrary) {
  struct Case {
    const char* Name;
    std::string Script;
  };
  const Case cases[] = {
      {"picker cancelled", Key("Alt+C") + OpenName("other") + Key("Esc")},
      {"dialog cancelled", Key("Alt+C") + Wait(2) + Key("Esc") + Wait(2)},
      {"missing file", Key("Alt+C") + OpenName("nosuch") + Move(5, 5) + "shot missing.bmp\n" + Key("Enter")},
      {"window closed in the picker", Key("Alt+C") + OpenName("other") + "close\nwait 3\n"},
  };
  for (const Case& c : cases) {
    Start(Wait(2) + c.Script + Key("Esc"));
    Platform::CatchClose(true);
    FillLibrary(2);
    RunEditor(-1);
    EXPECT_EQ(Map.DataM->Count, 2) << c.Name;
    EXPECT_EQ(Name(0) + Name(1), "m1m2") << c.Name;
    EXPECT_EQ(ME::lModels.Index, 1) << c.Name << ": the last item is selected";
    EXPECT_EQ(Rtl::MemAvail(), HeapAtStart) << c.Name;
  }
  const std::string Full = Zemlor::Path.Str() + "nosuch.d3d";
  EXPECT_TRUE(ShowsMessage(G.Maps() / "missing.bmp", std::string(CP("Не удаётся открыть файл '")) + Full + "'", 300));
}

TEST_F(ModelEditor, ClosingTheWindowEndsTheEditorAsExitDoes) {
  Start(Wait(2) + Key("Alt+Z") + "close\n" + Wait(5));
  Platform::CatchClose(true);
  RunEditor(-1);
  EXPECT_TRUE(ME::CanClose);
  EXPECT_EQ(Map.DataM->Count, 1);
  EXPECT_TRUE(VGACtrls::CloseWanted) << "the main screen's exit follows";
}

}  // namespace
