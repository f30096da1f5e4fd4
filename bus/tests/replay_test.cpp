// Replays every committed recorded run and compares the state hash after every step.
#include <gtest/gtest.h>

#include "bus/tests/fixtures.h"
#include "platform/platform.h"

namespace {

// The parameter is an index into Scenarios(), so each scenario is a test of its own and one
// failure does not hide the others.
class BusReplay : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BusReplay, EveryStepHashMatchesTheFixture) {
  Platform::InitHeadless("", false);
  const BusFixtures::TScenario& S = BusFixtures::Scenarios()[GetParam()];
  std::string Header;
  std::vector<std::uint64_t> Want;
  ASSERT_TRUE(BusFixtures::ReadHashFile(BusFixtures::HashFile(S), Header, Want)) << BusFixtures::HashFile(S);
  ASSERT_EQ(Header, BusFixtures::HashHeader(S)) << "the fixture was made with other parameters";
  const BusFixtures::TTrace T = BusFixtures::Replay(S, BusFixtures::CommandFile(S));
  // Comparing the steps both have before the lengths means a run that goes wrong and also ends
  // early is reported at its first wrong step.
  const std::size_t n = std::min(Want.size(), T.Hashes.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (Want[i] != T.Hashes[i]) {
      const BusObj::TBus& b = T.States[i];
      // Stops at the first mismatch, since each later step builds on the state this one left.
      FAIL() << S.Name << ": first difference at step " << i + 1 << " of " << Want.size() << std::hex
             << " (want " << Want[i] << ", got " << T.Hashes[i] << std::dec << "); bus there: X=" << b.X
             << " Y=" << b.Y << " Speed=" << b.Speed << " w2=" << b.w2;
    }
  }
  ASSERT_EQ(T.Hashes.size(), Want.size()) << S.Name << ": the run ended after another number of steps";
  // Matching hashes only prove that nothing changed; this catches a fixture recorded from a run
  // that missed its point.
  EXPECT_TRUE(S.Expect(T)) << S.Name << " should show: " << S.Shows;
}

INSTANTIATE_TEST_SUITE_P(BusFixtures, BusReplay, ::testing::Range<std::size_t>(0, BusFixtures::Scenarios().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& I) {
                           return BusFixtures::Scenarios()[I.param].Name;
                         });

}  // namespace
