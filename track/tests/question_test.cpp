// SaveMap's one question, answered through the message box on the headless screen.
#include "track/tests/maptest.h"

using namespace MapTest;
using Models::Map;

namespace {

class Question : public MapFixture {
 protected:
  // An editor's map loaded from a file with run records behind the map data.
  Rtl::String LoadMapWithRecords() {
    Models::Copy = Rtl::TProgram::Editor;
    TestMaps::Corridor();
    Rtl::String name(In("q.rc"));
    EXPECT_TRUE(TestMaps::Save(name.Str()));
    Bytes rc = TestMaps::ReadFile(name.Str());
    rc.push_back('R');
    rc.resize(rc.size() + 66, 3);
    EXPECT_TRUE(TestMaps::WriteFile(name.Str(), rc));
    EXPECT_TRUE(Models::OpenMap(name));
    EXPECT_TRUE(Map.IsRec);
    Models::ResetQuestion();
    return name;
  }
};

TEST_F(Question, EscapeKeepsTheRecords) {
  Rtl::String name = LoadMapWithRecords();
  Bytes before = TestMaps::ReadFile(name.Str());
  Platform::InitHeadless("wait 2\nkey Esc\n", false);
  EXPECT_FALSE(Models::SaveMap(name));
  EXPECT_EQ(TestMaps::ReadFile(name.Str()), before);
  EXPECT_TRUE(Map.IsRec);
}

TEST_F(Question, EnterSavesOverThem) {
  Rtl::String name = LoadMapWithRecords();
  Platform::InitHeadless("wait 2\nkey Enter\n", false);
  EXPECT_TRUE(Models::SaveMap(name));
  EXPECT_EQ(TestMaps::ReadFile(name.Str()).size(), 28u + 8u * Map.DataL->Count);
  EXPECT_FALSE(Map.IsRec);
}

}  // namespace
