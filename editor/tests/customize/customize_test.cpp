// The line and map settings dialog in the test process: Apply and the per-line change over
// tables of lines, the texture lists as the dialog opens them, the recommendation, the buttons
// that change the map's texture table and defaults, the colours, Preview and closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blurtool/tests/bmpfiles.h"
#include "editor/tests/modeleditor/modal.h"

namespace {

using namespace ModalTest;
namespace S = Zemlor::Settings;
using Models::TLine;
using Rtl::CP;

TLine L(int X1, int Y1, int X2, int Y2, Rtl::Byte Kind, Rtl::Byte Texture = 0, Rtl::Byte CX = 1, Rtl::Byte CY = 1) {
  TLine l;
  l.X1 = static_cast<Rtl::Integer>(X1);
  l.Y1 = static_cast<Rtl::Integer>(Y1);
  l.X2 = static_cast<Rtl::Integer>(X2);
  l.Y2 = static_cast<Rtl::Integer>(Y2);
  l.Kind = Kind;
  l.Texture = Texture;
  l.CountX = CX;
  l.CountY = CY;
  return l;
}

void SetLines(const std::vector<TLine>& Lines) {
  Map.DataL->Count = static_cast<Rtl::Integer>(Lines.size());
  for (std::size_t i = 0; i < Lines.size(); ++i) Map.DataL->Lines[i] = Lines[i];
}

void SetNames(const std::vector<std::string>& Names) {
  for (int k = 0; k < Models::MaxTextures; ++k)
    Map.TxrNames[k] = Rtl::String12(k < static_cast<int>(Names.size()) ? Names[k] : std::string());
}

std::vector<std::string> Names() {
  std::vector<std::string> r;
  for (int k = 0; k < Models::MaxTextures; ++k) r.push_back(Map.TxrNames[k].Str());
  return r;
}

std::vector<std::string> Items(const VGACtrls::TList& List) {
  std::vector<std::string> r;
  for (int i = 0; i < List.Count; ++i) r.push_back(List.Items[i]->Str());
  return r;
}

// Texture, CountX, CountY of every line.
std::vector<std::vector<int>> Counts() {
  std::vector<std::vector<int>> r;
  for (int i = 0; i < Map.DataL->Count; ++i) {
    const TLine& l = Map.DataL->Lines[i];
    r.push_back({l.Texture, l.CountX, l.CountY});
  }
  return r;
}


class Settings : public Modal {
 protected:
  void SetUp() override {
    Modal::SetUp();
    WriteBytes(G.Textures() / "wall64.txr", Texture(64, 64));
    WriteBytes(G.Textures() / "tall.txr", Texture(32, 64));
    WriteBytes(G.Textures() / "bad.txr", {'T', 'X', 1, 2, 3});
  }
  // Apply as the dialog does it, with the fields and the selection set directly.
  void Apply(int Line, const char* Y, const char* Dist, const std::string& Selected) {
    S::SelLine = static_cast<Rtl::Integer>(Line);
    Map.SelectedLine = S::SelLine;
    S::edY.Caption = Y;
    S::edDist.Caption = Dist;
    VGACtrls::ClearList(S::ltTextures);
    S::ltTextures = VGACtrls::TList{};
    for (const char* n : {"wall64.txr", "tall.txr", "ghost.txr", "bad.txr"}) VGACtrls::AddList(S::ltTextures, VGACtrls::TShortString(n));
    S::ltTextures.Index = -1;
    for (int i = 0; i < S::ltTextures.Count; ++i)
      if (S::ltTextures.Items[i]->Str() == Selected) S::ltTextures.Index = static_cast<Rtl::Integer>(i);
    Zemlor::LastName = "...";
    S::Bomb();
    VGACtrls::ClearList(S::ltTextures);
  }
};

// Apply gives every line with an end nearer than the radius to an end of the edited line the
// selected texture (its last slot) and the count of its height; CountX follows the ratio of the
// line's own length, flat lines and arches that of the last wall.
TEST_F(Settings, ApplyChangesTheLinesWithinTheRadius) {
  Start("");
  Map.He = 10;
  SetNames({"wall64.txr", "tall.txr", "", "tall.txr"});
  SetLines({
      L(0, 0, 20, 0, Models::kWall),                      // 0 the edited wall: 20 m, 32x64: ratio 8
      L(0, 0, 0, 20, Models::kWall),                      // 1 first-first, distance 0
      L(50, 50, 3, 4, Models::kFlat),                     // 2 second-first, 5 m: the last wall's ratio
      L(23, 4, 100, 100, Models::kHWall),                 // 3 first-second, 5 m
      L(200, 200, 20, 5, Models::kArc),                   // 4 second-second, 5 m: the last wall's ratio
      L(6, 6, 500, 500, Models::kWall, 5, 9, 9),          // 5 (6, 6) is sqrt(72) from (0, 0)
      L(3000, 3000, 3100, 3000, Models::kWall, 5, 9, 9),  // 6 far away
      L(20, 6, 400, 400, Models::kWall, 5, 9, 9),         // 7 exactly 6 m from (20, 0): outside
  });
  Apply(0, "2", "6", "tall.txr");
  // yL 2 for walls, yH = round(11 * 2 / 3) = 7 for high walls. The high wall (123.07 m, 18.33 m
  // high): ratio 13.425, 7 * 13.425 = 93.98; the arch after it takes that ratio: 2 * 13.425.
  const std::vector<std::vector<int>> Want = {{3, 16, 2}, {3, 16, 2}, {3, 16, 2}, {3, 94, 7},
                                              {3, 27, 2}, {5, 9, 9},  {5, 9, 9},  {5, 9, 9}};
  EXPECT_EQ(Counts(), Want);
}

TEST_F(Settings, ApplyCountsForBothHeightsAndWhatChangesNothing) {
  struct Case {
    const char* Name;
    Rtl::Byte EditedKind, He;
    const char* Y;
    const char* Dist;
    std::string Selected;
    int WallY, HighY;  // -1: no line changes
  };
  const Case cases[] = {
      {"from a high wall, y 4, He 10", Models::kHWall, 10, "4", "100", "wall64.txr", 1, 4},
      {"from a wall, y 3, He 10", Models::kWall, 10, "3", "100", "wall64.txr", 3, 11},
      {"He 40, y 99: both within 1..99", Models::kWall, 40, "99", "100", "wall64.txr", 99, 99},
      {"an empty count field counts as 1", Models::kWall, 10, "", "100", "wall64.txr", 1, 4},
      {"radius 0", Models::kWall, 10, "3", "0", "wall64.txr", -1, -1},
      {"no selection", Models::kWall, 10, "3", "100", "", -1, -1},
      {"an entry no slot holds", Models::kWall, 10, "3", "100", "ghost.txr", -1, -1},
  };
  for (const Case& c : cases) {
    Start("");
    Map.He = c.He;
    SetNames({"wall64.txr"});
    SetLines({L(0, 0, 10, 0, c.EditedKind, 7, 5, 5), L(10, 0, 10, 10, Models::kWall, 7, 5, 5),
              L(10, 10, 0, 10, Models::kHWall, 7, 5, 5)});
    Apply(0, c.Y, c.Dist, c.Selected);
    for (int i = 1; i < 3; ++i) {
      const TLine& l = Map.DataL->Lines[i];
      const int want = c.WallY < 0 ? 5 : (l.Kind == Models::kHWall ? c.HighY : c.WallY);
      EXPECT_EQ(l.CountY, want) << c.Name << ", line " << i;
      EXPECT_EQ(l.Texture, c.WallY < 0 ? 7 : 0) << c.Name << ", line " << i;
      EXPECT_GE(l.CountX, 1) << c.Name;
      EXPECT_LE(l.CountX, 99) << c.Name;
    }
  }
}

// Apply reads the texture's header once for the whole table; changing the lines one by one,
// the file read for each, gives the same table: flat lines and arches before the first wall,
// a texture whose file is missing, a file that is no texture.
TEST_F(Settings, ApplyGivesWhatChangingEachLineGives) {
  const std::vector<TLine> Flats = {L(0, 0, 30, 40, Models::kFlat), L(5, 5, 9, 9, Models::kArc),
                                    L(1, 1, 70, 1, Models::kFlat)};
  const std::vector<TLine> Walls = {L(0, 0, 20, 0, Models::kWall), L(0, 0, 0, 45, Models::kHWall),
                                    L(3, 3, 3, 3, Models::kWall), L(7, 0, 90, 60, Models::kWall)};
  for (const char* Tex : {"tall.txr", "ghost.txr", "bad.txr"})
    for (bool FlatsFirst : {true, false}) {
      std::vector<TLine> Lines = FlatsFirst ? Flats : Walls;
      Lines.insert(Lines.end(), (FlatsFirst ? Walls : Flats).begin(), (FlatsFirst ? Walls : Flats).end());
      Start("");
      Map.He = 10;
      SetNames({"wall64.txr", Tex});
      SetLines(Lines);
      // The edited line is a wall: 3 repeats for walls, round(11 * 3 / 3) = 11 for high walls.
      const int Edited = FlatsFirst ? 3 : 0;
      // Lines before the first wall keep the ratio found before: the same for both.
      Zemlor::Quotient = 2.5;
      Zemlor::LastName = "...";
      for (int i = 0; i < static_cast<int>(Lines.size()); ++i)
        S::ChngLine(static_cast<Rtl::Integer>(i), Lines[i].Kind == Models::kHWall ? 11 : 3, 1);
      const auto LineByLine = Counts();
      SetLines(Lines);
      Zemlor::Quotient = 2.5;
      Apply(Edited, "3", "9999", Tex);
      EXPECT_EQ(Counts(), LineByLine) << Tex << (FlatsFirst ? ", flat lines first" : ", walls first");
    }
  // The header is kept for one Apply only: a later change of the line and the next Apply read
  // the file as it is then. Line 0 is 20 m on a 5 m wall, three repeats.
  Start("");
  Map.He = 10;
  SetNames({"tall.txr"});
  SetLines(Walls);
  Apply(0, "3", "100", "tall.txr");
  EXPECT_EQ(Map.DataL->Lines[0].CountX, 24) << "32 x 64: ratio 8";
  for (int Width : {64, 32}) {
    WriteBytes(G.Textures() / "tall.txr", Texture(Width, 96 - Width));
    Zemlor::LastName = "...";
    S::ChngLine(0, 3, 0);
    EXPECT_EQ(Map.DataL->Lines[0].CountX, Width == 64 ? 6 : 24) << Width << " wide, a line changed after Apply";
  }
  WriteBytes(G.Textures() / "tall.txr", Texture(64, 32));
  Apply(0, "3", "100", "tall.txr");
  EXPECT_EQ(Map.DataL->Lines[0].CountX, 6) << "64 x 32 in the next Apply";
}

TEST_F(Settings, ChangingOneLine) {
  Start("");
  Map.He = 10;
  SetNames({"wall64.txr", "tall.txr"});
  SetLines({L(0, 0, 40, 0, Models::kWall), L(0, 0, 40, 0, Models::kWall), L(0, 0, 9000, 0, Models::kWall)});
  Map.SelectedLine = 2;
  Zemlor::LastName = "...";
  S::ChngLine(0, 3, 1);   // 40 m of 32x64: ratio 16, 3 * 16 = 48
  S::ChngLine(1, 3, 20);  // a number past the slots names no texture: ratio -1, CountX 1
  Zemlor::LastName = "...";
  S::ChngLine(2, 3, 0);   // 9000 m: far above 99
  S::ChngLine(7, 3, 0);   // no such line
  EXPECT_EQ(Counts(), (std::vector<std::vector<int>>{{1, 48, 3}, {20, 1, 3}, {0, 99, 3}}));
  EXPECT_EQ(Map.SelectedLine, 2) << "restored";
}

// Opening: the folder's readable textures, sorted; the map's textures whose file is missing
// leave the map; the line's texture is selected.
TEST_F(Settings, OpeningListsTheFolderAndDropsMissingTextures) {
  Start(Wait(2) + Key("Esc"));
  SetNames({"wall64.txr", "", "gone.txr", "", "", "TALL.TXR", "../wall64.txr"});
  SetLines({L(0, 0, 20, 0, Models::kWall, 5, 4, 1)});
  S::Open(0);
  EXPECT_EQ(Items(S::ltPictures), (std::vector<std::string>{"tall.txr", "wall64.txr"}));
  EXPECT_EQ(S::ltPictures.Index, -1);
  EXPECT_EQ(Items(S::ltTextures), (std::vector<std::string>{"TALL.TXR", "wall64.txr"}));
  EXPECT_EQ(S::ltTextures.Index, 0) << "the line's texture";
  EXPECT_EQ(Names(), (std::vector<std::string>{"wall64.txr", "", "", "", "", "TALL.TXR", "", "", "", "", "", "", "",
                                               "", "", ""}));
  while (!S::CanClose) S::Pass();
  S::Close();
}

TEST_F(Settings, MendsAMissingFolderKeepsTheMapsTextures) {
  fs::remove_all(G.Textures());
  Start(Wait(2) + Key("Esc"));
  SetNames({"wall64.txr", "", "gone.txr"});
  SetLines({L(0, 0, 20, 0, Models::kWall, 2, 4, 1)});
  Zemlor::Customize(0);
  EXPECT_EQ(Names()[0], "wall64.txr");
  EXPECT_EQ(Names()[2], "gone.txr");
  EXPECT_EQ(Map.DataL->Lines[0].Texture, 2);
}

// The recommendation for a 20 m wall of a 64x64 texture at the line's two vertical repeats.
TEST_F(Settings, RecommendationAndCurrentTexture) {
  Start(Wait(2) + Key("Esc"));
  SetNames({"wall64.txr"});
  SetLines({L(0, 0, 20, 0, Models::kWall, 0, 3, 2)});
  S::Open(0);
  std::vector<int> Shown;
  for (int y = 110; y <= 135; ++y)
    for (int x = 320; x <= 499; ++x) Shown.push_back(Px(x, y));
  for (int y = 377; y <= 385; ++y)
    for (int x = 124; x <= 515; ++x) Shown.push_back(Px(x, y));
  const std::string Y14 = std::string(1, '\0') + "\x0E", Back = std::string(1, '\0') + "\x11";
  VGAGraph::Bar(320, 110, 499, 135, 0);
  VGAGraph::COutTextXY(320, 110, Rtl::String(std::string(CP("стена: ")) + Y14 + "20.0" + Back + std::string(CP("м")) +
                                             "X" + Y14 + "5.0" + Back + std::string(CP("м"))), 15);
  VGAGraph::OutTextXY(320, 119, Rtl::String(CP("рекомендуемое число")), 15);
  VGAGraph::COutTextXY(320, 127, Rtl::String(std::string(CP("повторов по X : ")) + Y14 + "8"), 15);
  VGAGraph::Bar(124, 377, 515, 385, 0);
  VGAGraph::OutTextXY(146, 377, Rtl::String(std::string(CP("текущая  текстура: ")) + "wall64.txr"), 15);
  std::size_t i = 0, Differ = 0;
  for (int y = 110; y <= 135; ++y)
    for (int x = 320; x <= 499; ++x) Differ += Shown[i++] != Px(x, y);
  for (int y = 377; y <= 385; ++y)
    for (int x = 124; x <= 515; ++x) Differ += Shown[i++] != Px(x, y);
  EXPECT_EQ(Differ, 0u);
  while (!S::CanClose) S::Pass();
  S::Close();
}

// Add the tall texture, Select it for the line, vertical count 2, radius 30, Apply, Exit.
TEST_F(Settings, AddSelectApplyExit) {
  const std::string Script = Wait(2) + Click(PicturesX, RowY(0)) + Key("Alt+S") + Click(TexturesX, RowY(0)) +
                             Key("Alt+Z") + Click(300, 129) + Key("Backspace") + Key("Backspace") + Type("2") +
                             Click(380, 367) + Key("Backspace") + Key("Backspace") + Key("Backspace") + Type("30") +
                             Key("Alt+E") + Key("Esc");
  Start(Script);
  Map.He = 10;
  SetNames({"wall64.txr"});
  SetLines({L(0, 0, 20, 0, Models::kWall, 0, 4, 1), L(20, 29, 20, 60, Models::kHWall, 0, 4, 1),
            L(20, 30, 20, 200, Models::kWall, 0, 4, 1)});
  Map.SelectedLine = 0;
  Zemlor::Customize(0);
  EXPECT_EQ(Names()[1], "tall.txr") << "the first empty slot";
  // Line 0 keeps its fields' counts on leaving (CountX 4 as the field shows it, CountY 2); the
  // high wall 29 m away took yH = round(11 * 2 / 3) = 7 and its own ratio; the wall 30 m away
  // is outside.
  const double Q = 64 * 31.0 / (32 * (11 * 5.0 / 3));
  const int HighX = static_cast<int>(std::nearbyint(7 * Q));
  EXPECT_EQ(Counts(), (std::vector<std::vector<int>>{{1, 4, 2}, {1, HighX, 7}, {0, 4, 1}}));
}

TEST_F(Settings, DefaultsAndTheTwoTableMessages) {
  std::string Script = Wait(2) + Click(TexturesX, RowY(1)) + Key("Alt+Q") + Click(300, 129) + Key("Backspace") +
                       Type("7") + Key("Alt+W") + Click(PicturesX, RowY(1)) + Key("Alt+S") + Move(5, 5) +
                       "shot twice.bmp\n" + Key("Enter") + Key("Esc");
  Start(Script);
  SetNames({"tall.txr", "wall64.txr", "", "wall64.txr"});
  SetLines({L(0, 0, 20, 0, Models::kWall, 0, 4, 1)});
  Zemlor::Customize(0);
  EXPECT_EQ(Map.DefTex, 1) << "the first slot of the name";
  EXPECT_EQ(Map.DefY, 7);
  EXPECT_EQ(Names()[2], "") << "nothing added twice";

  // Sixteen textures on the map and a seventeenth in the folder.
  std::vector<std::string> Sixteen;
  for (int k = 0; k < 16; ++k) {
    Sixteen.push_back("t" + std::to_string(k + 10) + ".txr");
    WriteBytes(G.Textures() / Sixteen.back(), Texture(8, 8));
  }
  WriteBytes(G.Textures() / "zz.txr", Texture(8, 8));
  // The files sort t10..t25, tall, wall64, zz: zz is the last row (Ctrl+PgDn goes there).
  Start(Wait(2) + Click(PicturesX, RowY(0)) + Key("Ctrl+PgDn") + Key("Alt+S") + Move(5, 5) + "shot full.bmp\n" +
        Key("Enter") + Key("Esc"));
  SetNames(Sixteen);
  Zemlor::Customize(-1);
  EXPECT_EQ(Names(), Sixteen);
  EXPECT_TRUE(ShowsMessage(G.Maps() / "twice.bmp", std::string(CP("Такая текстура уже есть на карте!")), 200));
  EXPECT_TRUE(ShowsMessage(G.Maps() / "full.bmp", std::string(CP("Максимум 16 текстур!")), 200));
}

TEST_F(Settings, DeleteRemovesEverySlotAndEntryOfTheName) {
  Start(Wait(2) + Click(TexturesX, RowY(1)) + Key("Alt+A") + Key("Esc"));
  SetNames({"tall.txr", "wall64.txr", "", "", "wall64.txr"});
  SetLines({L(0, 0, 20, 0, Models::kWall, 4, 4, 1)});
  S::Open(0);
  EXPECT_EQ(Items(S::ltTextures), (std::vector<std::string>{"tall.txr", "wall64.txr", "wall64.txr"}));
  while (!S::CanClose) S::Pass();
  EXPECT_EQ(Items(S::ltTextures), (std::vector<std::string>{"tall.txr"}));
  S::Close();
  EXPECT_EQ(Names()[1], "");
  EXPECT_EQ(Names()[4], "");
  EXPECT_EQ(Map.DataL->Lines[0].Texture, 4) << "lines keep their numbers";
}

// Without a line only the colours change; the line's controls are grey.
TEST_F(Settings, WithoutALineOnlyTheColoursChange) {
  Start(Wait(2) + Key("Tab") + Key("Tab") + Key("Tab") + Key("End") + Key("Esc"));
  SetNames({"wall64.txr"});
  SetLines({L(0, 0, 20, 0, Models::kWall, 0, 4, 3)});
  Map.DataL->R[0] = 5;
  Map.DataL->G[0] = 6;
  Map.DataL->B[0] = 7;
  const auto Before = Counts();
  S::Open(-1);
  EXPECT_FALSE(S::edX.Rect.Enabled);
  EXPECT_FALSE(S::btSelect.Rect.Enabled);
  EXPECT_FALSE(S::btBomb.Rect.Enabled);
  EXPECT_FALSE(S::edDist.Rect.Enabled);
  int Grey = 0, Yellow = 0;
  for (int y = 110; y <= 117; ++y)
    for (int x = 140; x <= 300; ++x) {
      Grey += Px(x, y) == 7;
      Yellow += Px(x, y) == 14;
    }
  EXPECT_GT(Grey, 0);
  EXPECT_EQ(Yellow, 0) << "\"количество повторов\" is grey";
  while (!S::CanClose) S::Pass();
  S::Close();
  EXPECT_EQ(Counts(), Before);
  EXPECT_EQ(Map.DataL->R[0], 63);
  EXPECT_EQ(Map.DataL->G[0], 6);
  EXPECT_EQ(Map.DataL->B[0], 7);
  std::uint8_t r, g, b;
  Platform::GetDac(1, r, g, b);
  EXPECT_EQ(r, 63);
  EXPECT_EQ(g, 6);
  EXPECT_EQ(b, 7);
}

// Preview leaves the 16-colour screen for the texture and comes back with the colours of the bars.
TEST_F(Settings, PreviewShowsTheTextureAndComesBack) {
  Start(Wait(2) + Key("Tab") + Key("Tab") + Key("Tab") + Key("Tab") + Key("Home") + Click(PicturesX, RowY(1)) +
        Key("Alt+X") + Wait(3) + "shot preview.bmp\n" + Key("Esc") + Wait(3) + "shot back.bmp\n" + Key("Esc"));
  SetNames({"wall64.txr"});
  Map.DataL->G[0] = 40;
  Zemlor::Customize(-1);
  TambloTest::Bmp p, b;
  ASSERT_TRUE(TambloTest::ReadBmp(G.Maps() / "preview.bmp", p));
  EXPECT_EQ(p.W, 320);
  EXPECT_EQ(p.H, 200);
  ASSERT_TRUE(TambloTest::ReadBmp(G.Maps() / "back.bmp", b));
  EXPECT_EQ(b.W, 640);
  EXPECT_EQ(b.H, 480);
  EXPECT_EQ(Map.DataL->G[0], 0) << "the bar moved to 0 before Preview";
  std::uint8_t r, g, bl;
  Platform::GetDac(1, r, g, bl);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(Platform::GetMode(), Platform::Mode::Planar16);
}

TEST_F(Settings, EmptiedCountsBecomeOneAndTheRadiusZero) {
  Start(Wait(2) + Click(210, 129) + Key("Backspace") + Key("Backspace") + Click(300, 129) + Key("Backspace") +
        Key("Backspace") + Type("0") + Click(380, 367) + Key("Backspace") + Key("Backspace") + Key("Backspace") +
        Click(500, 120) + Wait(2) + Key("Esc"));
  SetLines({L(0, 0, 20, 0, Models::kWall, 0, 42, 17)});
  S::Open(0);
  while (!S::CanClose) S::Pass();
  EXPECT_EQ(S::edX.Caption.Str(), "1");
  EXPECT_EQ(S::edY.Caption.Str(), "1");
  EXPECT_EQ(S::edDist.Caption.Str(), "0");
  S::Close();
  EXPECT_EQ(Counts(), (std::vector<std::vector<int>>{{0, 1, 1}}));
}

TEST_F(Settings, WildLineValuesOpenSafely) {
  Start(Wait(2) + Key("Alt+Z") + Key("Alt+E") + Key("Esc"));
  SetNames({"wall64.txr"});
  SetLines({L(0, 0, 20, 0, Models::kWall, 200, 255, 255)});
  Map.DataL->R[1] = 200;
  Zemlor::Customize(0);
  EXPECT_EQ(Map.DataL->Lines[0].Texture, 200) << "nothing selected: Select does nothing";
  EXPECT_EQ(Map.DataL->R[1], 63);
  EXPECT_EQ(Map.DataL->Lines[0].CountX, 99) << "the field's 255 read within 1..99";
  EXPECT_EQ(Zemlor::TextureName(200).Length(), 0);
}

TEST_F(Settings, ClosingTheWindowEndsTheDialogAsExitDoes) {
  Start(Wait(2) + Key("Tab") + Key("Tab") + Key("Tab") + Key("End") + "close\n" + Wait(5));
  Platform::CatchClose(true);
  SetLines({L(0, 0, 20, 0, Models::kWall, 0, 4, 3)});
  Zemlor::Customize(0);
  EXPECT_EQ(Map.DataL->R[0], 63);
  EXPECT_TRUE(VGACtrls::CloseWanted);
}

}  // namespace
