// Program start, parameters, console output, exit and the time-of-day seed.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/internal.h"
#include "runtime/rtl.h"

namespace Rtl {

namespace {
std::vector<std::string> gParams;  // CP866, the platform options already removed
std::string gName = "program";     // the program's name for its messages
}  // namespace

void Startup(int argc, char** argv, const char* ProgramName, const char* Parameters) {
  std::vector<std::string> own = Platform::Init(argc, argv, ProgramName, Parameters);
  // A std::string cannot be built from a null pointer, hence the fallback name.
  gName = ProgramName ? ProgramName : "program";
  gParams.clear();
  for (const std::string& p : own) gParams.push_back(Utf8ToCp866(p));  // host arguments are UTF-8
}

int ParamCount() { return static_cast<int>(gParams.size()); }

String ParamStr(int i) {
  if (i == 0) return String(Platform::ProgramPath());
  if (i < 0 || i > ParamCount()) return String();
  // Parameters count from 1, the vector from 0.
  return String(gParams[static_cast<std::size_t>(i - 1)]);
}

void WriteLn(std::string_view Cp866Line) { Platform::ConsoleLine(Cp866ToUtf8(Cp866Line)); }
void ErrWriteLn(std::string_view Cp866Line) { Platform::ConsoleLine(Cp866ToUtf8(Cp866Line), true); }

void Halt(Word Code) {
  Platform::Shutdown();
  Platform::Exit(Code);
}

namespace {
// Tests by opening for reading, so a file that exists but cannot be read counts as absent. It
// calls the platform directly, which leaves the I/O result untouched.
bool Opens(std::string_view DosName) {
  int h;
  if (Platform::FileOpen(DosName, Platform::OpenMode::Read, h) != 0) return false;
  Platform::FileClose(h);
  return true;
}
}  // namespace

String ProgramFile(std::string_view Name) {
  if (Name.empty() || Name.find_first_of("\\/:") != std::string_view::npos || Opens(Name)) return String(Name);
  const std::string self = Platform::ProgramPath();
  const std::size_t cut = self.find_last_of('\\');
  if (cut != std::string::npos) {
    // The + 1 keeps the backslash: "C:\GAME\RACE.EXE" and "HELP.TXT" give "C:\GAME\HELP.TXT".
    const std::string beside = self.substr(0, cut + 1) + std::string(Name);
    // String would cut a longer path to 255 characters, and the result would name a different
    // file.
    if (beside.size() <= 255 && Opens(beside)) return String(beside);
  }
  static std::vector<std::string> told;
  if (std::find(told.begin(), told.end(), Name) == told.end()) {
    told.emplace_back(Name);
    Platform::ConsoleLine(gName + ": cannot find " + Cp866ToUtf8(Name) +
                              " in the current folder or beside the program",
                          true);
  }
  return String(Name);
}

void UnitInit() {
  // The parameters and the program name are not reset; they stay as Startup left them.
  RandSeed = 0;
  ResetFiles();
  ResetSearches();
}

void Randomize() {
  std::uint16_t h, m, s, c;
  Platform::GetTime(h, m, s, c);
  // Each value gets its own byte: h = 14, m = 5, s = 30, c = 25 give 0x0E051E19. The same four
  // values therefore repeat the same random sequence.
  RandSeed = (static_cast<std::uint32_t>(h) << 24) | (static_cast<std::uint32_t>(m) << 16) |
             (static_cast<std::uint32_t>(s) << 8) | c;
}

}  // namespace Rtl
