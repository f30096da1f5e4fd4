// Sessions of the real editor program in a scratch game folder (maps\ with the program and the
// font, textures\ with brick.txr 64 x 64 and wide.txr 128 x 32): maps built in the test process
// with the map unit, the program run headless on a script, its saved files compared.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "blurtool/tests/bmpfiles.h"
#include "editor/tests/main/editortest.h"
#include "editor/tests/modeleditor/modal.h"
#include "track/testmaps/testmaps.h"

namespace SessionTest {

namespace fs = std::filesystem;
using namespace ModalTest;
using ZemlorTest::SaveAs;
// The main screen's Esc and "yes" to the question whether to leave.
inline std::string Leave() { return Key("Esc") + Wait(3) + Key("Enter") + Wait(3); }

// The first bytes of a file in hexadecimal, for a failure's message.
inline std::string Hex(const std::vector<std::uint8_t>& B) {
  std::string s;
  char h[4];
  for (std::size_t i = 0; i < B.size() && i < 160; ++i) {
    std::snprintf(h, sizeof h, "%02x ", B[i]);
    s += h;
  }
  return s;
}

class Session : public ::testing::Test {
 protected:
  ZemlorTest::GameFolder G{::testing::UnitTest::GetInstance()->current_test_info()->name(), true};

  // ZEMLOR_KEEP_SHOTS=DIR keeps the sessions' screenshots there, to look at.
  void TearDown() override {
    const char* Keep = std::getenv("ZEMLOR_KEEP_SHOTS");
    if (!Keep) return;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(G.Maps(), ec))
      if (e.path().extension() == ".bmp" || e.path().extension() == ".png")
        fs::copy_file(e.path(), fs::path(Keep) / (G.Maps().parent_path().filename().string() + "-" + e.path().filename().string()),
                      fs::copy_options::overwrite_existing, ec);
  }

  // Runs maps\zemlor headless on Script with the parameter Args (a map's name or nothing);
  // returns its exit code, its standard output in Out.
  int Run(const std::string& Script, const std::string& Args, std::string* Out = nullptr) const {
    std::ofstream(G.Maps() / "session.txt") << Script;
    fs::remove(G.Maps() / "rc.txt");
    const std::string cmd = "cd '" + G.Maps().string() + "' && { ./zemlor --headless session.txt --shots . " + Args +
                            " >out.txt 2>err.txt; echo $? >rc.txt; }";
    if (std::system(cmd.c_str()) != 0) return -1;
    if (Out) {
      const auto o = TambloTest::ReadAll(G.Maps() / "out.txt");
      Out->assign(o.begin(), o.end());
    }
    int rc = -1;
    std::ifstream(G.Maps() / "rc.txt") >> rc;
    return rc;
  }
  // A map built by Build on the default new map, saved in maps\ as Base.rc and its three
  // companions.
  void Fixture(const std::string& Base, const std::function<void()>& Build) const {
    const fs::path Home = fs::current_path();
    fs::current_path(G.Maps());
    TestMaps::Begin();
    Build();
    const bool Saved = TestMaps::Save(Base + ".rc");
    fs::current_path(Home);
    ASSERT_TRUE(Saved) << Base;
  }
  // The map a session should have saved, as "want".
  void Expected(const std::function<void()>& Build) const { Fixture("want", Build); }
  // The four files of Base equal those of "want", byte by byte.
  void ExpectSameMap(const std::string& Base) const {
    const auto Got = G.Four(Base), Want = G.Four("want");
    const char* Ext[] = {".rc", ".D3D", ".RCM", ".RCT"};
    for (std::size_t f = 0; f < 4; ++f) {
      EXPECT_FALSE(Want[f].empty()) << Ext[f];
      std::size_t At = 0;
      while (At < Got[f].size() && At < Want[f].size() && Got[f][At] == Want[f][At]) ++At;
      EXPECT_TRUE(Got[f] == Want[f]) << Base << Ext[f] << ": " << Got[f].size() << " bytes for " << Want[f].size()
                                     << ", first difference at " << At << ": "
                                     << (At < Got[f].size() ? int(Got[f][At]) : -1) << " for "
                                     << (At < Want[f].size() ? int(Want[f][At]) : -1) << "\n got  " << Hex(Got[f])
                                     << "\n want " << Hex(Want[f]);
    }
  }
  TambloTest::Bmp Shot(const std::string& Name) const {
    TambloTest::Bmp b;
    EXPECT_TRUE(TambloTest::ReadBmp(G.Maps() / Name, b)) << Name;
    return b;
  }
};

}  // namespace SessionTest
