// makerecords: drives every sample record with the autopilot and stores it in the "records\"
// folder of the current folder (the ready game folder); fails when one does not finish or does
// not replay to the finish.
#include <cstdio>

#include "content/records/samples.h"
#include "platform/platform.h"

int main() {
  Platform::InitHeadless("", false);
  Samples::Start();
  int Failed = 0;
  for (const Samples::TPlan& P : Samples::Plans()) {
    const std::string Name = std::string("records\\") + P.Record;
    const Samples::TDrive D = Samples::Drive(P, Rtl::CP("Автопилот"), P.Seed, Name);
    if (!D.Finished) {
      std::fprintf(stderr, "makerecords: %s did not reach the finish\n", P.Record);
      Failed = 1;
    } else if (!Samples::Replays(Name)) {
      std::fprintf(stderr, "makerecords: %s does not replay to the finish\n", P.Record);
      Failed = 1;
    } else {
      std::printf("%s: %d steps\n", P.Record, static_cast<int>(D.Takts));
    }
  }
  Samples::Stop();
  return Failed;
}
