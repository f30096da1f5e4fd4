// The blur tool's main module in the test process on the headless screen: the file hooks, the
// "no picture" message, the progress box of the blur and the Tab focus cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "blurtool/tamblo.h"
#include "blurtool/tests/session.h"
#include "controls/vgactrls.h"
#include "graphics/colgraph.h"
#include "graphics/vgagraph.h"
#include "pictures/pictures.h"
#include "platform/platform.h"

namespace {

using namespace TambloTest;

class TambloScreen : public ::testing::Test {
 protected:
  fs::path Dir, Home;

  void SetUp() override {
    Home = fs::current_path();
    Dir = fs::temp_directory_path() /
          ("tamblo-screen-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(Dir);
    fs::copy_file(fs::path(VORKAT_GAME_DIR) / "stand8x8.fnt", Dir / "stand8x8.fnt");
    fs::current_path(Dir);
    Start("");
  }
  void TearDown() override {
    Tamblo::Done();
    fs::current_path(Home);
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  // A fresh program state on a headless screen that plays Script.
  void Start(const std::string& Script) {
    Platform::InitHeadless(Script, false);
    Tamblo::StartUnits();
    Tamblo::Init();
    Tamblo::SetUpControls();
    Tamblo::Screen();
  }
  Rtl::String Name(const std::string& File) { return Rtl::String((Dir / File).string()); }
  bool Load(const std::string& File) {
    Rtl::String n = Name(File);
    return Tamblo::POpen(n);
  }
  Bmp Shot(const std::string& N) {
    Bmp b;
    EXPECT_TRUE(ReadBmp(Dir / N, b)) << N;
    return b;
  }
};

// Blur, Preview and Back show "Нет картинки!" and do nothing else while there is no picture:
// no file at all, or a file name whose load failed.
TEST_F(TambloScreen, NoPictureMessage) {
  struct Case { const char* What; void (*Action)(); } actions[] = {
      {"blur", Tamblo::DoBlur}, {"preview", Tamblo::DoPreview}, {"back", Tamblo::DoBack}};
  WriteBmp4(Dir / "p16.bmp");
  for (bool failedLoad : {false, true})
    for (const Case& k : actions) {
      Tamblo::Done();
      Start("wait 2\nshot msg.bmp\nkey Enter\n");
      if (failedLoad) {
        ASSERT_FALSE(Load("p16.bmp"));
        Rtl::String n = Name("p16.bmp");
        Tamblo::PNew(n);
        Tamblo::FileName = n;
      }
      fs::remove(Dir / "msg.bmp");
      k.Action();
      const std::string what = std::string(k.What) + (failedLoad ? " after a failed load" : " without a file");
      EXPECT_EQ(BoxOn(Shot("msg.bmp")), Box::OK200) << what;
      EXPECT_FALSE(Tamblo::P->Valid) << what;
      EXPECT_FALSE(Tamblo::btBack.Rect.Enabled) << what;
      EXPECT_EQ(Platform::GetMode(), Platform::Mode::Planar16) << what;
    }
}

// The four hooks of the file dialogs.
TEST_F(TambloScreen, FileHooks) {
  const Codes pic = NoisePicture(9, 7, 5);
  Codes other = pic;
  other.Px[20] ^= 1;
  WriteBmp8(Dir / "pic.bmp", pic);
  WriteBmp8(Dir / "other.bmp", other);
  WriteBmp4(Dir / "p16.bmp");
  Rtl::String pn = Name("pic.bmp"), on = Name("other.bmp"), missing = Name("none.bmp");

  EXPECT_TRUE(Tamblo::PEquals(missing)) << "no picture: nothing to lose";
  ASSERT_TRUE(Load("pic.bmp"));
  EXPECT_EQ(Tamblo::P->X, 9);
  EXPECT_EQ(Tamblo::P->Y, 7);
  EXPECT_TRUE(Tamblo::PEquals(pn));
  EXPECT_FALSE(Tamblo::PEquals(on)) << "one pixel differs";
  EXPECT_FALSE(Tamblo::PEquals(missing)) << "a file that does not load";
  Tamblo::Water(2, 1.0);
  EXPECT_FALSE(Tamblo::PEquals(pn)) << "blurred";

  Rtl::String saved = Name("saved.bmp");
  EXPECT_TRUE(Tamblo::PSave(saved));
  EXPECT_TRUE(Tamblo::PEquals(saved));

  // A failed load followed by the new hook leaves an empty picture and returns every block.
  const Rtl::Longint before = Rtl::MemAvail();
  EXPECT_FALSE(Load("p16.bmp"));
  Rtl::String p16 = Name("p16.bmp");
  EXPECT_TRUE(Tamblo::PNew(p16));
  ASSERT_NE(Tamblo::P, nullptr);
  EXPECT_EQ(Tamblo::P->X, 0);
  EXPECT_EQ(Tamblo::P->Y, 0);
  EXPECT_EQ(Tamblo::P->Items, nullptr);
  EXPECT_FALSE(Tamblo::P->Valid);
  EXPECT_EQ(Rtl::MemAvail(), before + static_cast<Rtl::Longint>(9 * 7)) << "the blurred picture's block is released";
}

// After the last column the progress box shows the full bar, 200 pixels wide, and "100%";
// a picture one column wide shows the full bar too.
TEST_F(TambloScreen, ProgressBoxAfterLastColumn) {
  for (int w : {32, 1}) {
    WriteBmp8(Dir / "p.bmp", NoisePicture(w, 5, 9));
    ASSERT_TRUE(Load("p.bmp")) << w;
    Tamblo::Water(3, 0.4);
    for (int x = 220; x <= 419; ++x) ASSERT_EQ(VGAGraph::GetPixel(x, 255), White) << "width " << w << " x " << x;
    EXPECT_EQ(VGAGraph::GetPixel(219, 255), Black) << w;
    EXPECT_EQ(VGAGraph::GetPixel(420, 255), Black) << w;
    EXPECT_EQ(VGAGraph::GetPixel(217, 240), White) << "box frame";
    int yellow = 0;
    for (int x = 300; x < 340; ++x)
      for (int y = 243; y < 251; ++y) yellow += VGAGraph::GetPixel(x, y) == Yellow;
    EXPECT_GT(yellow, 0) << "the percentage in colour 14";
    // The same pixels went to the display.
    std::vector<std::uint8_t> shown;
    int sw = 0, sh = 0;
    Platform::Snapshot(shown, sw, sh);
    ASSERT_EQ(sw, 640);
    EXPECT_EQ(shown[255 * 640 + 419], VGAGraph::EGANum[White]) << w;
    EXPECT_EQ(shown[255 * 640 + 420], VGAGraph::EGANum[Black]) << w;
  }
}

// The progress after a column: the bar from x = 220 to its right edge in white, black up to 419,
// and the percentage in colour 14 centred at (320, 243).
TEST_F(TambloScreen, ProgressAfterColumn) {
  struct Case { Rtl::Longint X, W; int Right; const char* Text; } cases[] = {
      {0, 256, 220, "0%"}, {1, 3, 320, "50%"}, {255, 256, 419, "100%"}, {0, 1, 419, "100%"}};
  auto area = [] {
    std::vector<int> a;
    for (int y = 216; y <= 264; ++y)
      for (int x = 218; x <= 421; ++x) a.push_back(VGAGraph::GetPixel(x, y));
    return a;
  };
  for (const Case& k : cases) {
    VGAGraph::Bar(218, 216, 421, 264, 0);
    Tamblo::ShowProgress(k.X, k.W);
    const std::vector<int> shown = area();
    VGAGraph::Bar(218, 216, 421, 264, 0);
    VGAGraph::Bar(220, 240, k.Right, 257, White);
    VGAGraph::MidTextXY(320, 243, Rtl::String(k.Text), Yellow);
    EXPECT_EQ(shown, area()) << k.X << " of " << k.W;
  }
}

// The main screen at start: every control at its place, enabled only where a picture is not
// needed. A button's frame has its top row in the frame colour (14 enabled, 7 disabled,
// 15 for Exit); the sunken frames of track bars and check boxes have their bottom row in 15.
TEST_F(TambloScreen, MainScreenLayout) {
  struct Probe { const char* What; int X, Y, Colour; } probes[] = {
      {"outer frame", 10, 100, White},     {"inner frame", 12, 100, White},
      {"Open", 300, 50, Yellow},           {"Save", 300, 80, Grey},
      {"Save as", 300, 110, Grey},         {"strength bar", 300, 160, White},
      {"radius bar", 300, 190, White},     {"torus box", 300, 220, White},
      {"show box", 300, 250, White},       {"Blur", 300, 260, Grey},
      {"Preview", 300, 290, Grey},         {"Back", 300, 320, Grey},
      {"Exit", 300, 350, White},           {"below Exit", 300, 372, Black},
      {"strength slider", 200 + 5 + (229 * 30) / 90, 152, Yellow},  // position 40 of 10..100
      {"radius slider", 200 + 5 + (229 * 3) / 48, 182, Yellow},     // position 5 of 2..50
  };
  for (const Probe& p : probes) EXPECT_EQ(VGAGraph::GetPixel(p.X, p.Y), p.Colour) << p.What;
  auto ink = [](int X1, int Y1, int X2, int Y2, int Colour) {
    int n = 0;
    for (int x = X1; x <= X2; ++x)
      for (int y = Y1; y <= Y2; ++y) n += VGAGraph::GetPixel(x, y) == Colour;
    return n;
  };
  EXPECT_GT(ink(22, 8, 22 + 8 * 10, 15, White), 0) << "the caption of a new file";
  EXPECT_EQ(ink(20, 9, 8 * 10 + 24, 19, Yellow), 0) << "on a black bar";
  EXPECT_GT(ink(210, 140, 250, 147, Yellow), 0) << "label of the strength bar";
  EXPECT_GT(ink(210, 170, 260, 177, Yellow), 0) << "label of the radius bar";
  for (int y : {425, 435, 445}) EXPECT_GT(ink(18, y, 300, y + 7, White), 0) << "text line at " << y;
  EXPECT_EQ(ink(18, 455, 620, 466, White), 0) << "nothing below the three lines";
  EXPECT_FALSE(Tamblo::tbStg.Selected || Tamblo::tbR.Selected || Tamblo::cbTor.Selected || Tamblo::cbShow.Selected)
      << "no focus at start";
  EXPECT_EQ(VGACtrls::StandDim, Rtl::String("bmp"));
}

// The whole main screen, pixel by pixel, in three states: at start; with a picture whose long
// name is shortened in the caption, Back enabled, both bars at their ends and the torus box
// checked with the focus; and right after a blur, with the progress box over it. The expected
// frames were checked against a drawing of the layout made independently of these units. On a
// mismatch the frame is left in the build folder as tamblo-screen-<state>.bmp.
TEST_F(TambloScreen, MainScreenPixels) {
  WriteBmp8(Dir / "pic.bmp", NoisePicture(9, 7, 5));
  struct Case { const char* State; bool Picture; void (*Set)(); std::uint64_t Hash; } cases[] = {
      {"start", false, [] {}, 16755412523942217680ull},
      {"picture", true,
       [] {
         Tamblo::FileName = "C:\\PICTURES\\SUMMER\\GARDEN\\FLOWERS\\ROSE.BMP";
         Tamblo::btBack.Rect.Enabled = true;
         Tamblo::tbStg.Position = 100;
         Tamblo::tbR.Position = 2;
         Tamblo::cbTor.Checked = true;
         Tamblo::cbTor.Selected = true;
         Tamblo::Screen();
       },
       6330103321170538486ull},
      {"blur", true,
       [] {
         Tamblo::FileName = "C:\\ROSE.BMP";
         Tamblo::Screen();
         Tamblo::Water(3, 0.4);
       },
       14879934521756387183ull},
  };
  for (const Case& k : cases) {
    Tamblo::Done();
    Start("");
    if (k.Picture) {
      ASSERT_TRUE(Load("pic.bmp")) << k.State;
    }
    k.Set();
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the rows
    Codes frame{640, 480, std::vector<std::uint8_t>(640 * 480)};
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const std::uint8_t c = VGAGraph::GetPixel(x, y);
        frame.Px[x * 480 + y] = c;
        h = (h ^ c) * 1099511628211ull;
      }
    EXPECT_EQ(h, k.Hash) << k.State;
    if (h != k.Hash) WriteBmp8(Home / ("tamblo-screen-" + std::string(k.State) + ".bmp"), frame);
  }
}

// Shut-down writes the two heap figures only when a block was not returned, after a session that
// opened, blurred and previewed a picture.
TEST_F(TambloScreen, ShutDownReportsHeapNotReturned) {
  WriteBmp8(Dir / "pic.bmp", NoisePicture(9, 7, 5));
  for (bool keep : {false, true}) {
    Tamblo::Done();
    Start("wait 2\nkey Esc\n");
    ASSERT_TRUE(Load("pic.bmp"));
    Tamblo::FileName = Name("pic.bmp");
    Tamblo::DoBlur();
    Tamblo::DoPreview();
    void* block = keep ? Rtl::GetMem(100) : nullptr;
    ::testing::internal::CaptureStdout();
    Tamblo::Done();
    const std::string out = ::testing::internal::GetCapturedStdout();
    if (keep) {
      EXPECT_LT(Tamblo::M2, Tamblo::M1);
      EXPECT_EQ(out, std::to_string(Tamblo::M1) + " " + std::to_string(Tamblo::M2) + "\n");
    } else {
      EXPECT_EQ(Tamblo::M2, Tamblo::M1);
      EXPECT_EQ(out, "");
    }
    Rtl::FreeMem(block, 100);
    Start("");
  }
}

// Tab moves the focus strength -> radius -> torus -> show -> strength, redrawing the frames.
TEST_F(TambloScreen, TabCyclesFocus) {
  struct State { bool Stg, R, Tor, Show; } expected[] = {
      {true, false, false, false}, {false, true, false, false}, {false, false, true, false},
      {false, false, false, true}, {true, false, false, false}};
  int step = 0;
  for (const State& e : expected) {
    Tamblo::NextFocus();
    ++step;
    EXPECT_EQ(Tamblo::tbStg.Selected, e.Stg) << step;
    EXPECT_EQ(Tamblo::tbR.Selected, e.R) << step;
    EXPECT_EQ(Tamblo::cbTor.Selected, e.Tor) << step;
    EXPECT_EQ(Tamblo::cbShow.Selected, e.Show) << step;
    // The bottom row of a track bar's sunken frame is drawn in its frame colour.
    EXPECT_EQ(VGAGraph::GetPixel(300, 160), e.Stg ? Yellow : White) << step;
    EXPECT_EQ(VGAGraph::GetPixel(300, 190), e.R ? Yellow : White) << step;
  }
}

}  // namespace
