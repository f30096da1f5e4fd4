// Golden frames: hashes of whole frames (pixels and palette) of the corridor and the street in
// every view, time of day, grey, snow and rain over several frames, with the opponent, objects,
// cockpit, clock and minimap. The instruments are hidden so the frames hold whatever their faces
// look like. VORKAT_UPDATE_FRAMES=1 rewrites the fixture.
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "game/tests/view/viewtest.h"

namespace viewtest {
namespace {

// Renders a table of named scenes and compares a 64-bit hash of each one's last frame with the
// text stored under the same name. Each table entry holds a map choice, a function that changes
// the default options and a frame count. The single test applies these in turn, so all scenes pass
// through one loop. The stored text is read into a map first; in update mode the new hashes are
// gathered in memory and replace the file after the last scene.
const char* const Fixture = VORKAT_SOURCE_DIR "/game/tests/fixtures/view_frames.txt";

struct TFrame {
  std::string Name;
  bool Rich;                                    // the street, else the corridor
  std::function<void(RaceView::TOptions&)> Set;  // options over the defaults of At()
  int Frames = 1;                               // frames drawn, the last one hashed
};

// A name is the key in the fixture, so it must be unique and hold no spaces: the reader splits at
// whitespace, and a repeated name would keep only its last hash.
std::vector<TFrame> Frames() {
  using O = RaceView::TOptions;
  std::vector<TFrame> v;
  for (int view = 0; view < 4; ++view) {
    // The lambda runs in the test, long after this loop has ended, so the view is captured by
    // value; a reference would dangle.
    v.push_back({"corridor_view" + std::to_string(view), false, [=](O& o) { o.View = view; }});
    v.push_back({"street_view" + std::to_string(view), true, [=](O& o) { o.View = view; }});
  }
  for (int night = 0; night < 4; ++night) {
    v.push_back({"corridor_night" + std::to_string(night), false, [=](O& o) { o.Night = night; }});
    v.push_back({"street_night" + std::to_string(night), true, [=](O& o) { o.Night = night; }});
    v.push_back({"street_gray_night" + std::to_string(night), true, [=](O& o) {
                   o.Night = night;
                   o.Gray = true;
                 }});
  }
  for (int n : {1, 10, 50}) {
    // The trailing n is the frame count: 10 means the first draw and nine more, with only the
    // tenth frame hashed.
    v.push_back({"street_snow_f" + std::to_string(n), true, [](O& o) { o.Weather = BusObj::wSnow; }, n});
    v.push_back({"street_rain_f" + std::to_string(n), true, [](O& o) { o.Weather = BusObj::wRain; }, n});
  }
  v.push_back({"street_snow_back_speed2", true, [](O& o) {
                 o.Weather = BusObj::wSnow;
                 o.View = 1;
                 o.HasSpeed = true;
                 o.SpeedV = 2;
               }, 10});
  v.push_back({"street_snow_evening_back", true, [](O& o) {
                 o.Weather = BusObj::wSnow;
                 o.Night = 2;
                 o.View = 1;
               }, 10});
  v.push_back({"street_mid_pose", true, [](O& o) {
                 o.StartX = 1060, o.StartY = 1003, o.StartAngle = -0.3;
               }});
  v.push_back({"street_opponent", true, [](O& o) {
                 o.HasOpponent = true;
                 o.OppModel = 3;
                 o.OppX = 1040, o.OppY = 1005, o.OppAngle = 0.2;
               }});
  v.push_back({"street_opponent_back", true, [](O& o) {
                 // With view 1 looking back along the street, the opponent at X 1070 is 30 units
                 // behind the start at 1100 and so in sight.
                 o.StartX = 1100;
                 o.View = 1;
                 o.HasOpponent = true;
                 o.OppModel = 0;
                 o.OppX = 1070, o.OppY = 997, o.OppAngle = 0;
               }});
  for (int model = 0; model <= 6; ++model)
    v.push_back({"street_cockpit_model" + std::to_string(model), true, [=](O& o) {
                   o.Model = model;
                   o.Rule = 1;
                   o.Time = 1;
                   o.HasRunTime = true;
                   o.RunTimeV = 3725.9;
                   o.HasGear = true;
                   o.Gear = 1;
                   o.HasAcc = true;
                   o.AccV = 0.5;
                   o.HasRt = true;
                   o.RtV = -0.2;
                 }});
  v.push_back({"street_minimap1", true, [](O& o) { o.Minimap = 1; }});
  v.push_back({"street_minimap2_night", true, [](O& o) {
                 o.Minimap = 2;
                 o.Night = 3;
                 o.HasOpponent = true;
                 o.OppX = 1030, o.OppY = 1006, o.OppAngle = 0;
               }});
  return v;
}

// A file that can't be opened gives an empty map, so a comparing run then reports each scene as
// not in the fixture.
std::map<std::string, std::string> ReadFixture() {
  std::map<std::string, std::string> m;
  std::ifstream f(Fixture);
  std::string name, hash;
  while (f >> name >> hash) m[name] = hash;
  return m;
}

class Golden : public ViewTest {};

TEST_F(Golden, Frames) {
  // Only the variable's presence counts: setting it to 0 or to nothing also turns updating on.
  const bool update = std::getenv("VORKAT_UPDATE_FRAMES") != nullptr;
  const std::map<std::string, std::string> want = ReadFixture();
  std::ostringstream out;
  for (const TFrame& fr : Frames()) {
    if (fr.Rich)
      RichMap();
    else
      TestMaps::Corridor();
    RaceView::TOptions O = At(1000, 1000, 0);
    // Runs after the defaults are filled in, so a scene can replace even the start pose, as
    // street_mid_pose does.
    fr.Set(O);
    Draw(O);
    // Starts at 1 because Draw has already given the first frame; a count of 1 skips the loop.
    for (int k = 1; k < fr.Frames; ++k) RaceView::DrawOne();
    Dump();
    char hash[32];
    // Padding to 16 digits gives each hash a single spelling, which the text comparison needs:
    // 0x1a becomes 000000000000001a.
    std::snprintf(hash, sizeof hash, "%016" PRIx64, RaceView::FrameHash());
    out << fr.Name << " " << hash << "\n";
    if (update) continue;
    const auto it = want.find(fr.Name);
    // Both checks are non-fatal, so one run lists every scene that differs.
    if (it == want.end())
      ADD_FAILURE() << fr.Name << ": not in the fixture (VORKAT_UPDATE_FRAMES=1 writes it)";
    else
      EXPECT_EQ(hash, it->second) << fr.Name;
  }
  if (update) {
    // Truncating drops the entries of scenes that are no longer in the table.
    std::ofstream f(Fixture, std::ios::trunc);
    f << out.str();
  }
}

}  // namespace
}  // namespace viewtest
