// Writes the committed fixtures: every scenario's command stream and its per-step hashes.
// Run by hand after a deliberate change of the simulation, then commit bus/tests/fixtures.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "bus/tests/fixtures.h"
#include "platform/platform.h"

int main() {
  Platform::InitHeadless("", false);
  int Status = 0;
  for (const BusFixtures::TScenario& S : BusFixtures::Scenarios()) {
    const std::string Cmd = BusFixtures::CommandFile(S);
    {
      std::ofstream out(Cmd, std::ios::binary | std::ios::trunc);
      for (const BusObj::TComand& c : S.Commands) {
        Rtl::Byte b[4];
        BusObj::EncodeComand(c, b);
        out.write(reinterpret_cast<const char*>(b), 4);
      }
    }
    const BusFixtures::TTrace T = BusFixtures::Replay(S, Cmd);
    const bool Ok = S.Expect(T);
    // BUS_FIXTURE_TRACE=NAME prints that run's states, one line per step, as busrun does.
    if (const char* t = std::getenv("BUS_FIXTURE_TRACE"); t && S.Name == t) {
      for (std::size_t i = 0; i < T.States.size(); ++i) {
        BusObj::Bus = T.States[i];
        std::printf("%s\n", BusRun::StateLine(static_cast<Rtl::Longint>(i + 1)).c_str());
      }
    }
    std::printf("%-22s steps=%zu won=%d crashed=%d %s\n", S.Name.c_str(), T.Hashes.size(), T.Result.Won,
                T.Result.Crashed, Ok ? "ok" : "DOES NOT SHOW WHAT IT SHOULD");
    if (!Ok) Status = 1;
    std::ofstream out(BusFixtures::HashFile(S), std::ios::trunc);
    out << BusFixtures::HashHeader(S) << "\n";
    char b[32];
    for (std::uint64_t h : T.Hashes) {
      std::snprintf(b, sizeof b, "%016" PRIx64 "\n", h);
      out << b;
    }
  }
  return Status;
}
