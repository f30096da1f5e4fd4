// The engine note of a replay: one note each frame, from the bus after the frame's step (the
// countdown's frames from the bus at rest, its engine off), exactly the notes a run of the record's commands by
// busrun gives; the replay ends at the record's last step, and the note with it.
#include "game/tests/race/session.h"

#include <sstream>

#include "game/vorkat.h"
#include "tools/busrun/busrun.h"

namespace {

using namespace GameSession;

constexpr int TrainingRow = 3, TrainRecordRow = 9;

// The frequencies of a tone log, each change once.
std::vector<int> Notes(const std::string& Log) {
  std::vector<int> v;
  std::istringstream in(Log);
  long tick;
  int hz;
  while (in >> tick >> hz)
    if (v.empty() || v.back() != hz) v.push_back(hz);
  return v;
}

TEST(ReplaySound, EveryFrameSoundsTheBusAfterItsStepToTheRecordsEnd) {
  Scratch S("tones");
  // F3 in a first race turns the note on; the replay then sounds from its first frame.
  const std::string Script = "wait 2\n" + ClickRow(TrainingRow) + ClickStart + "wait 35\n" + Key("F3") +
                             Key("Esc") + Key("Enter") + ClickRow(TrainRecordRow) + ClickStart + "wait 1800\n" +
                             Key("Enter") + Key("Esc") + Key("Enter");
  ASSERT_EQ(S.Run(Script, "--tone-log tones.txt"), 0) << S.Err;
  const Bytes L = ReadAll(S.Dir / "tones.txt");
  const std::vector<int> Got = Notes(std::string(L.begin(), L.end()));

  // The same record through busrun, in this process, with the note after every step.
  const fs::path Here = fs::current_path();
  fs::current_path(S.Dir);
  Platform::InitHeadless("", false);
  Vorkat::StartUnits();
  Vorkat::Init();
  Rtl::String Rec("records\\pl_train.rcr");
  ASSERT_TRUE(Models::OpenMap(Rec));
  Rtl::Longint At = 0;
  ASSERT_TRUE(Vorkat::ReadRecordFile(Rec, At));
  const Vorkat::TRecord H = *Vorkat::Racer;
  const Bytes File = ReadAll("records/pl_train.rcr");
  const Rtl::Longint From = Vorkat::RecSeek();
  ASSERT_LT(static_cast<std::size_t>(From), File.size());
  std::ofstream("cmds.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(File.data() + From), static_cast<std::streamsize>(File.size() - From));
  BusRun::TOptions O;
  O.Model = H.Bus;
  O.Seed = H.StartRan;
  O.Weather = H.Wth;
  O.Commands = "cmds.bin";
  BusRun::SetUp(O);
  std::vector<int> Want;
  auto Note = [&] {
    if (BusObj::Bus.Crashed)
      Rtl::NoSound();
    else
      BusObj::SoundBus();
    const int hz = Platform::CurrentTone();
    if (Want.empty() || Want.back() != hz) Want.push_back(hz);
  };
  for (int f = 0; f < 32; ++f) Note();
  const BusRun::TRunResult R = BusRun::Run(O, H.Takts, [&](Rtl::Longint) { Note(); });
  Rtl::NoSound();
  if (Want.back() != 0) Want.push_back(0);
  Vorkat::Done();
  fs::current_path(Here);
  EXPECT_TRUE(R.Won);
  EXPECT_EQ(R.Steps, Rtl::Longint{H.Takts});

  ASSERT_GT(Want.size(), 20u);
  ASSERT_GE(Got.size(), Want.size());
  const std::vector<int> Tail(Got.end() - static_cast<std::ptrdiff_t>(Want.size()), Got.end());
  EXPECT_TRUE(Tail == Want) << "the replay's notes differ from the bus's states";
}

}  // namespace
