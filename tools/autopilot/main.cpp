// autopilot: the sample records' driver for one run, in a scratch copy of the game folder.
//   autopilot PLAN NAME SEED SCRIPT [RECORD]
// drives sample plan PLAN (0..4) as player NAME (UTF-8) with seed SEED, writes the frames' mouse,
// button and key commands to SCRIPT (a session's lines from the race's first frame on) and, when
// RECORD is given, stores the finished run as that record file ("records\NAME.rcr").
// Exit code 0 when the run reached the finish.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "content/records/samples.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: autopilot PLAN NAME SEED SCRIPT [RECORD]\n");
    return 2;
  }
  Platform::InitHeadless("", false);
  Samples::Start();
  const Samples::TPlan& P = Samples::Plans().at(static_cast<std::size_t>(std::atoi(argv[1])));
  const Samples::TDrive D = Samples::Drive(P, Rtl::String15(Rtl::Utf8ToCp866(argv[2])),
                                           static_cast<Rtl::Longint>(std::strtol(argv[3], nullptr, 0)),
                                           argc > 5 ? std::string(argv[5]) : std::string());
  std::ofstream(argv[4]) << D.Script;
  Samples::Stop();
  return D.Finished ? 0 : 1;
}
