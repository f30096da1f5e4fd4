// The editor's map operations: headings and distances, mouse to map with grid and vertex
// snapping, picking, deleting, dragging shared vertices, and the model view.
#include <cmath>
#include <cstdint>
#include <vector>

#include "controls/vgactrls.h"
#include "graphics/vgagraph.h"
#include "track/tests/maptest.h"

using Models::Map;
using Models::T3DPoint;

namespace {

constexpr double Pi = 3.141592653589793;

class Editing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Platform::InitHeadless("", false); }
  void SetUp() override {
    TestMaps::Begin();
    Map.Scale = 1;
    Map.ShX = 4800;
    Map.ShY = 4800;
    Map.Snap = true;
    Map.Grid = Models::gmNone;
    Map.SqrMinDist = 32;
    Map.Diff = 400;
    Map.Action = Models::aNone;
    // Start and finish far away, so they only take part where a case puts them.
    TestMaps::SetStart(100, 100, 0);
    TestMaps::SetFinish(200, 200, 220, 220);
  }
  // Screen position of map point (X, Y) at scale 1.
  static Models::Integer Sx(int X) { return static_cast<Models::Integer>(X - Map.ShX + Models::Corner); }
  static Models::Integer Sy(int Y) { return static_cast<Models::Integer>(Y - Map.ShY + Models::Corner); }
};

TEST_F(Editing, ArctgGivesHeadingsInMinusTwoPiToZero) {
  struct Case {
    double X, Y, Want;
  };
  const Case Cases[] = {{0, 0, 0},          {1, 0, 0},          {0, 1, -3 * Pi / 2}, {-1, 0, -Pi},
                        {0, -1, -Pi / 2},  {1, -1, -Pi / 4},  {1, 1, -7 * Pi / 4}, {-3, 4, -(Pi + std::atan(4.0 / 3))}};
  for (const Case& c : Cases) {
    const double a = Models::Arctg(c.X, c.Y);
    EXPECT_NEAR(a, c.Want, 1e-12) << c.X << "," << c.Y;
    EXPECT_TRUE(a <= 0 && a > -2 * Pi) << c.X << "," << c.Y;
  }
}

TEST_F(Editing, DistancesToSegments) {
  // Plane: a zero-length segment, a point beyond B, before A, and beside the middle.
  EXPECT_DOUBLE_EQ(Models::DistLine(3, 4, 0, 0, 0, 0), 25);
  EXPECT_DOUBLE_EQ(Models::DistLine(13, 4, 0, 0, 10, 0), 9 + 16);
  EXPECT_DOUBLE_EQ(Models::DistLine(-2, 1, 0, 0, 10, 0), 4 + 1);
  EXPECT_DOUBLE_EQ(Models::DistLine(5, 3, 0, 0, 10, 0), 9);
  // Model grid: A is the high nibble, B the low nibble of each coordinate.
  const T3DPoint L{0x0A, 0x00, 0x00};  // (0,0,0) - (10,0,0)
  EXPECT_DOUBLE_EQ(Models::SqrDist(T3DPoint{5, 3, 4}, L), 25);
  EXPECT_DOUBLE_EQ(Models::SqrDist(T3DPoint{12, 0, 1}, L), 4 + 1);
  EXPECT_DOUBLE_EQ(Models::SqrDist(T3DPoint{0, 2, 0}, L), 4);  // beside A, dot product 0
  EXPECT_DOUBLE_EQ(Models::SqrDist(T3DPoint{1, 1, 1}, T3DPoint{0x33, 0x33, 0x33}), 12);
  // Diagonal (0,0,0)-(2,2,0) and the point (2,0,0): distance^2 = 2.
  EXPECT_DOUBLE_EQ(Models::SqrDist(T3DPoint{2, 0, 0}, T3DPoint{0x02, 0x02, 0x00}), 2);
}

TEST_F(Editing, MousePositionWithoutSnapping) {
  TestMaps::Flat(4900, 4900, 4950, 4950);
  Models::Integer X, Y, SX = -7, SY = -7;
  struct Case {
    int Scale;
    bool Snap;
    Models::Integer MX, MY;
    int WantX, WantY;
  };
  // Scale 5 and more, or snap off: plain rounding to the nearest metre, never a vertex.
  const Case Cases[] = {
      {1, false, Sx(4901), Sy(4901), 4901, 4901},
      {5, true, 13 + 5 * 100 + 2, 13 + 5 * 100 + 3, 4900, 4901},
      {10, true, 13 + 10 * 100 + 4, 13 + 10 * 100 + 5, 4900, 4901},
  };
  for (const Case& c : Cases) {
    Map.Scale = static_cast<Models::Byte>(c.Scale);
    Map.Snap = c.Snap;
    EXPECT_FALSE(Models::GetRealMXY(c.MX, c.MY, X, Y, SX, SY)) << c.Scale;
    EXPECT_EQ(X, c.WantX);
    EXPECT_EQ(Y, c.WantY);
    EXPECT_EQ(SX, -7);
    EXPECT_EQ(SY, -7);
  }
  // Outside the map: kept in 0..9999.
  Map.Scale = 1;
  Map.Snap = false;
  Map.ShX = 0;
  Map.ShY = 9600;
  Models::GetRealMXY(0, 479, X, Y, SX, SY);
  EXPECT_EQ(X, 0);
  EXPECT_EQ(Y, 9999);
}

TEST_F(Editing, SmallGridRoundsToTenMetresInsideTheMap) {
  Map.Grid = Models::gmSmall;
  Map.ShX = 9600;
  Map.ShY = 4800;
  TestMaps::Flat(9601, 4801, 9700, 4900);  // a vertex right under the mouse: ignored here
  Models::Integer X, Y, SX = 0, SY = 0;
  struct Case {
    int MapX, WantX;
  };
  const Case Cases[] = {{9601, 9600}, {9604, 9600}, {9605, 9610}, {9994, 9990}, {9995, 9999}, {10230, 9999}};
  for (const Case& c : Cases) {
    EXPECT_FALSE(Models::GetRealMXY(Sx(c.MapX), Sy(4801), X, Y, SX, SY));
    EXPECT_EQ(X, c.WantX) << c.MapX;
    EXPECT_EQ(Y, 4800);
  }
  // The same grid at scale 2 snaps to vertices instead.
  Map.Scale = 2;
  EXPECT_TRUE(Models::GetRealMXY(13 + 2, 13 + 2, X, Y, SX, SY));
  EXPECT_EQ(X, 9601);
}

TEST_F(Editing, SnapsToTheNearestVertexButNotToWhatIsBeingPlaced) {
  // Candidates around (5000, 5000): A the first line's first end, B the last line's first end,
  // S the start, F a finish corner (the other corners far away), O the last object.
  TestMaps::Flat(5000, 5000, 5100, 5100);  // A
  TestMaps::Flat(5004, 5000, 5200, 5200);  // B
  TestMaps::SetStart(5000, 5004, 0);       // S
  TestMaps::SetFinish(4996, 5000, 4900, 4900);  // F
  TestMaps::AddObject(0, 6000, 6000, 0);
  TestMaps::AddObject(0, 5004, 5004, 0);  // O
  struct Case {
    Models::TAction Action;
    int MX, MY, WantX, WantY;
  };
  const Case Cases[] = {
      {Models::aNone, 5003, 5000, 5004, 5000},    // B at 1
      {Models::aLine, 5003, 5000, 5000, 5000},    // B is the line being drawn: A at 9
      {Models::aNone, 5004, 5003, 5004, 5004},    // O at 1
      {Models::aObject, 5004, 5003, 5004, 5000},  // O is being turned: B at 9
      {Models::aNone, 5000, 5003, 5000, 5004},    // S at 1
      {Models::aStart, 5000, 5003, 5000, 5000},   // S is being placed: A at 9
      {Models::aNone, 4997, 5000, 4996, 5000},    // F at 1
      {Models::aFinish, 4997, 5000, 5000, 5000},  // F is being drawn: A at 9
      {Models::aNone, 5002, 5000, 5000, 5000},    // A and B at 4: the earlier wins
      {Models::aNone, 5002, 5002, 5000, 5000},    // A, B, S, O at 8: the earliest wins
  };
  for (const Case& c : Cases) {
    Map.Action = c.Action;
    Models::Integer X = -1, Y = -1, SX = -1, SY = -1;
    ASSERT_TRUE(Models::GetRealMXY(Sx(c.MX), Sy(c.MY), X, Y, SX, SY)) << c.MX << "," << c.MY;
    EXPECT_EQ(X, c.WantX) << int(c.Action) << " " << c.MX << "," << c.MY;
    EXPECT_EQ(Y, c.WantY) << int(c.Action) << " " << c.MX << "," << c.MY;
    EXPECT_EQ(SX, Sx(c.WantX));
    EXPECT_EQ(SY, Sy(c.WantY));
  }
}

TEST_F(Editing, SnapRadiusShrinksWithTheScale) {
  TestMaps::Flat(5000, 5000, 5100, 5000);
  Models::Integer X, Y, SX, SY;
  // Scale 1: radius^2 below 32; 5^2 + 2^2 = 29 snaps, 5^2 + 3^2 = 34 does not.
  EXPECT_TRUE(Models::GetRealMXY(Sx(5005), Sy(5002), X, Y, SX, SY));
  EXPECT_FALSE(Models::GetRealMXY(Sx(5005), Sy(5003), X, Y, SX, SY));
  // Scale 4: 32 div 4 = 8; 2^2 + 2^2 = 8 is not below it.
  Map.Scale = 4;
  Map.ShX = 4990;
  Map.ShY = 4990;
  EXPECT_TRUE(Models::GetRealMXY(13 + 4 * 12, 13 + 4 * 11, X, Y, SX, SY));  // (5002, 5001): 5
  EXPECT_EQ(SX, 13 + 4 * 10);
  EXPECT_FALSE(Models::GetRealMXY(13 + 4 * 12, 13 + 4 * 12, X, Y, SX, SY));
}

TEST_F(Editing, PickingAndDeletingTakeTheFirstInTableOrder) {
  TestMaps::Flat(5000, 5004, 5100, 5004);  // 16 from the point
  TestMaps::Flat(5000, 5001, 5100, 5001);  // 1 from the point, nearer
  Models::SelNearestLine(5050, 5000);
  EXPECT_EQ(Map.SelectedLine, 0);
  Models::SelNearestLine(5050, 5010);
  EXPECT_EQ(Map.SelectedLine, -1);
  Map.Scale = 2;  // radius 16: the first line is no longer inside
  Models::SelNearestLine(5050, 5000);
  EXPECT_EQ(Map.SelectedLine, 1);

  Map.Scale = 1;
  TestMaps::AddObject(1, 5004, 5000, 0);
  TestMaps::AddObject(2, 5001, 5000, 0);
  TestMaps::AddObject(3, 5010, 5000, 0);
  EXPECT_EQ(Models::FirstObjectNear(5000, 5000), 0);
  Models::DelNearestO(5000, 5000);
  ASSERT_EQ(Map.DataO->Count, 2);
  EXPECT_EQ(Map.DataO->Points[0].Index, 2);
  EXPECT_EQ(Map.DataO->Points[1].Index, 3);
  Models::DelNearestO(6000, 6000);
  EXPECT_EQ(Map.DataO->Count, 2);
  EXPECT_EQ(Models::FirstObjectNear(6000, 6000), -1);

  for (int bad : {-1, 2, 100}) {
    Models::Delete(static_cast<Models::Integer>(bad));
    EXPECT_EQ(Map.DataL->Count, 2) << bad;
  }
  Models::Delete(0);
  ASSERT_EQ(Map.DataL->Count, 1);
  EXPECT_EQ(Map.DataL->Lines[0].Y1, 5001);
}

TEST_F(Editing, DragCatchesEveryVertexOnThePointAndMovesThemTogether) {
  TestMaps::Flat(5000, 5000, 5100, 5000);  // first end on the point
  TestMaps::Wall(5200, 5200, 5002, 5001);  // second end on the point
  TestMaps::Wall(5300, 5300, 5400, 5400);  // far away
  TestMaps::SetFinish(5001, 4999, 5050, 5050);
  TestMaps::SetStart(5003, 5003, 0);  // 9 + 9 = 18 below 32: caught
  TestMaps::AddObject(0, 5000, 5005, 0);  // 25: caught
  TestMaps::AddObject(0, 5000, 5006, 0);  // 36: not caught
  Models::SnapNearestVertexes(5000, 5000, true);
  const Models::TMap& D = *Map.DataL;
  EXPECT_EQ(Map.SnapLine[0], 0x01 | 0x08);  // line 0 first end, line 1 second end
  EXPECT_EQ(Map.SnapStartFin, 0x10 | 0x01);
  EXPECT_EQ(Map.SnapObj[0], 0x01);
  EXPECT_TRUE(Models::LineMarked(0));
  EXPECT_TRUE(Models::LineMarked(1));
  EXPECT_FALSE(Models::LineMarked(2));
  EXPECT_EQ(D.Lines[1].X2, 5000);
  EXPECT_EQ(D.Finish.X1, 5000);

  Models::SnapNearestVertexes(6000, 6100, false);
  EXPECT_EQ(D.Lines[0].X1, 6000);
  EXPECT_EQ(D.Lines[0].Y1, 6100);
  EXPECT_EQ(D.Lines[0].X2, 5100);
  EXPECT_EQ(D.Lines[1].X2, 6000);
  EXPECT_EQ(D.Lines[1].X1, 5200);
  EXPECT_EQ(D.Lines[2].X1, 5300);
  EXPECT_EQ(D.Start.X, 6000);
  EXPECT_EQ(D.Finish.X1, 6000);
  EXPECT_EQ(D.Finish.Y1, 6100);
  EXPECT_EQ(D.Finish.X2, 5050);
  EXPECT_EQ(Map.DataO->Points[0].X, 6000);
  EXPECT_EQ(Map.DataO->Points[1].Y, 5006);

  // Each corner is tested against the rectangle as the earlier corners left it: a point
  // rectangle catches all four corners.
  TestMaps::SetFinish(7000, 7000, 7000, 7000);
  Models::SnapNearestVertexes(7001, 7002, true);
  EXPECT_EQ(Map.SnapStartFin, 0x0F);
  Models::ClearMarks();
  EXPECT_EQ(Map.SnapStartFin, 0);
  EXPECT_FALSE(Models::LineMarked(0));
}

TEST_F(Editing, DeletingSegmentsAndModels) {
  TestMaps::AddModel("a", {{0x01, 0, 0}, {0x02, 0, 0}, {0x03, 0, 0}});
  TestMaps::AddModel("b", {{0x11, 0, 0}});
  TestMaps::AddModel("c", {});
  for (int bad : {-1, 3}) Models::DeleteLine(0, static_cast<Models::Integer>(bad));
  Models::DeleteLine(-1, 0);
  Models::DeleteLine(16, 0);
  ASSERT_EQ(Map.DataM->Models[0].Count, 3);
  Models::DeleteLine(0, 1);
  ASSERT_EQ(Map.DataM->Models[0].Count, 2);
  EXPECT_EQ(Map.DataM->Models[0].Lines[1].X, 0x03);
  for (int bad : {-1, 3}) Models::DeleteModel(static_cast<Models::Integer>(bad));
  ASSERT_EQ(Map.DataM->Count, 3);
  Models::DeleteModel(0);
  ASSERT_EQ(Map.DataM->Count, 2);
  EXPECT_EQ(Map.DataM->Models[0].Name, std::string_view("b"));
  EXPECT_EQ(Map.DataM->Models[1].Name, std::string_view("c"));
}

// ---------------------------------------------------------------------------------------------
// The model view.

class ModelView : public Editing {
 protected:
  void SetUp() override {
    Editing::SetUp();
    VGAGraph::InitGraph(VGAGraph::VGA_640X480);
    VGAGraph::ClearBuffer();
    Map.ActiveModel = 0;
    Map.Level = 0;
    Map.Rotation = 0.1;
    Map.ShiftX = 0;
    Map.ShiftY = -20;
    Map.ShiftZ = 0;
    Map.Sx = 195;
    Map.Sy = 30;
    Map.Cx = 208;
    Map.Cy = 208;
    Models::SetRot();
  }
  void TearDown() override { VGAGraph::CloseGraph(); }
  static std::uint64_t Hash() {
    std::uint64_t h = 14695981039346656037ull;
    for (int p = 0; p < 4; ++p)
      for (int i = 0; i < 38400; ++i) h = (h ^ VGAGraph::Buffer[p][i]) * 1099511628211ull;
    return h;
  }
  static int Lit() {
    int n = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) n += VGAGraph::GetPixel(static_cast<Models::Integer>(x), static_cast<Models::Integer>(y)) != 0;
    return n;
  }
  static std::vector<T3DPoint> Cube() {
    // The twelve edges of the cube (4,4,4)-(11,11,11).
    std::vector<T3DPoint> s;
    auto Seg = [&](int x1, int y1, int z1, int x2, int y2, int z2) {
      s.push_back(T3DPoint{static_cast<Models::Byte>(x1 << 4 | x2), static_cast<Models::Byte>(y1 << 4 | y2),
                           static_cast<Models::Byte>(z1 << 4 | z2)});
    };
    for (int a : {4, 11})
      for (int b : {4, 11}) {
        Seg(4, a, b, 11, a, b);
        Seg(a, 4, b, a, 11, b);
        Seg(a, b, 4, a, b, 11);
      }
    return s;
  }
};

TEST_F(ModelView, WhereProjectsNodesInFrontOfTheCamera) {
  VGACtrls::TPoint P;
  // Rotation 0: node (7.5 +- ...) straight ahead. The centre column at depth 20 projects to the
  // middle of the view.
  Map.Rotation = 0;
  Models::SetRot();
  ASSERT_TRUE(Models::Where(7, 7, 7, P));
  // x' = -0.5, d = 19.5, z' = -0.5: 208 * (1 - 0.5 / 19.5) = 202.67 -> 203.
  EXPECT_EQ(P.X, 195 + 203);
  EXPECT_EQ(P.Y, 30 + 203);
  // Behind the camera, at or inside depth 0.3: false, P untouched.
  Map.ShiftY = 0;
  P = VGACtrls::TPoint{-5, -5};
  EXPECT_FALSE(Models::Where(0, 0, 0, P));  // depth -7.5
  Map.ShiftY = static_cast<Models::Shortint>(-8);  // node y = 0: depth 0.5, x' far outside
  EXPECT_FALSE(Models::Where(0, 0, 7, P));
  EXPECT_EQ(P.X, -5);
  // The cached cosine and sine change only with SetRot.
  Map.ShiftY = -20;
  Map.Rotation = Pi / 2;
  ASSERT_TRUE(Models::Where(0, 7, 7, P));
  EXPECT_EQ(P.X, 195 + 128);  // still rotation 0: x' = -7.5 at depth 19.5
  Models::SetRot();
  ASSERT_TRUE(Models::Where(0, 7, 7, P));
  EXPECT_NE(P.X, 195 + 128);
}

TEST_F(ModelView, GoldenFrames) {
  TestMaps::AddModel("cube", Cube());
  struct Case {
    const char* Name;
    double Rotation;
    int ShiftY;
    bool Nodes;
    std::vector<T3DPoint> Extra;  // replaces the cube when not empty
    std::uint64_t Want;
  };
  // A segment along depth from y = 15 to y = 0 with the camera near y = 0: its near end is
  // moved out to depth 0.15. A segment with both ends behind 0.3 is not drawn; a zero-length
  // one shows as a circle.
  const std::vector<T3DPoint> Clipped = {{0x77, 0xF0, 0x77}};
  const std::vector<T3DPoint> Behind = {{0x07, 0x00, 0x77}, {0x77, 0xFF, 0x77}};
  const std::vector<T3DPoint> Dot = {{0x55, 0x55, 0x55}};
  const Case Cases[] = {
      {"cube 0.1 with nodes", 0.1, -20, true, {}, 0x54befc78549abc85ull},
      {"cube 2.0", 2.0, -20, false, {}, 0x9390c57fbb3b5ea5ull},
      {"clipped at 0.15", 0, -7, false, Clipped, 0x5417b9b46884c5e5ull},
      {"behind 0.3", 0, -7, false, Behind, 0x9430a90f720a5725ull},
      {"zero length", 0.7, -20, false, Dot, 0x5f7384f0540c50adull},
  };
  for (const Case& c : Cases) {
    Map.Rotation = c.Rotation;
    Map.ShiftY = static_cast<Models::Shortint>(c.ShiftY);
    Models::SetRot();
    if (!c.Extra.empty()) {
      Map.DataM->Count = 0;
      TestMaps::AddModel("x", c.Extra);
    }
    VGAGraph::ClearBuffer();
    Models::ShowModel(c.Nodes);
    EXPECT_EQ(Hash(), c.Want) << c.Name << std::hex << " " << Hash();
  }
}

TEST_F(ModelView, NearEndsAreClippedAndSegmentsBehindAreDropped) {
  auto Frame = [](const std::vector<T3DPoint>& Segments) {
    Map.DataM->Count = 0;
    TestMaps::AddModel("x", Segments);
    VGAGraph::ClearBuffer();
    Models::ShowModel(false);
    return std::make_pair(Hash(), Lit());
  };
  Map.Rotation = 0;
  Map.ShiftY = -7;  // the plane y = 0 lies at depth -0.5, y = 15 at 14.5
  Models::SetRot();
  const auto Empty = Frame({});
  // Both ends at depth -0.5: nothing is drawn.
  EXPECT_EQ(Frame({{0x07, 0x00, 0x77}}), Empty);
  // One end behind: the segment is drawn up to depth 0.15 and leaves the view.
  const auto Clipped = Frame({{0x77, 0xF0, 0x77}});
  EXPECT_GT(Clipped.second, Empty.second + 100);
  // A segment of zero length: a circle of radius 2 (12 pixels) at the projected node.
  const auto Dot = Frame({{0x77, 0xFF, 0x77}});
  EXPECT_EQ(Dot.second, Empty.second + 12);
}

TEST_F(ModelView, CorLineRefusesHugeValuesAndMarksAPoint) {
  Models::CorLine(10000, 5, 20, 5);
  Models::CorLine(5, -10000, 20, 5);
  EXPECT_EQ(Lit(), 0);
  Models::CorLine(100.4, 100.2, 99.6, 99.8);  // the same pixel: a circle of radius 2
  EXPECT_EQ(VGAGraph::GetPixel(102, 100), 15);
  EXPECT_EQ(VGAGraph::GetPixel(100, 100), 0);
  VGAGraph::ClearBuffer();
  Models::CorLine(10, 10, 20, 10);
  EXPECT_EQ(Lit(), 11);
}

}  // namespace
