// Fuzzing the reader of scripted sessions: any text is read without a crash, and a script that
// reads is made of commands with sound arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace Platform::Session;
  std::string_view text(reinterpret_cast<const char*>(Data), Size);
  std::vector<TCmd> cmds;
  std::string err;
  if (ParseScript(text, "fuzz", cmds, err)) {
    for (const TCmd& c : cmds) {
      if (c.Line < 1 || (c.Kind == TCmdKind::Wait && c.A < 0)) std::abort();
      if (c.Kind == TCmdKind::Key && (c.Stroke.Buffer.empty() || c.Stroke.Buffer.size() > 2)) std::abort();
      if (c.Kind == TCmdKind::Shot && c.File.empty()) std::abort();
    }
  } else if (err.rfind("fuzz:", 0) != 0 || !cmds.empty()) {
    std::abort();
  }
  return 0;
}
