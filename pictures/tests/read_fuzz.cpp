// Any bytes as a BMP or texture file: both copies of LoadPicture, IsTexture and IsPicture
// must neither crash, read outside their blocks nor leak.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pictures/pictures.h"
#include "platform/platform.h"

namespace {
Rtl::String DosName;
std::string HostName;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (DosName.Length() == 0) {
    Platform::InitHeadless("", false);
    // A file of this process's own in TMPDIR, removed when the run ends.
    HostName = (std::filesystem::temp_directory_path() / ("picfuzz" + std::to_string(getpid()) + ".bmp")).string();
    std::atexit([] { std::remove(HostName.c_str()); });
    std::string Dos = "C:" + HostName;
    for (char& c : Dos)
      if (c == '/') c = '\\';
    DosName = Dos;
  }
  std::FILE* F = std::fopen(HostName.c_str(), "wb");
  if (F == nullptr) return 0;
  std::fwrite(Data, 1, Size, F);
  std::fclose(F);

  const Rtl::Longint Before = Rtl::MemAvail();
  for (Rtl::TProgram Copy : {Rtl::TProgram::Game, Rtl::TProgram::BlurTool}) {
    Pictures::Copy = Copy;
    Pictures::SetPalette8x8x4();
    Pictures::PPicture P = nullptr;
    if (Pictures::LoadPicture(P, DosName)) {
      Pictures::Picture8to7(P);
      if (Pictures::Copy == Rtl::TProgram::Game) Pictures::MakePicture(P);
      Pictures::PPicture Q = Pictures::NewPicture();
      Pictures::CopyPict(P, Q);
      if (!Pictures::EqualPict(P, Q)) std::abort();
      Pictures::FreePicture(Q);
    }
    Pictures::FreePicture(P);
  }
  Pictures::Copy = Rtl::TProgram::Game;
  Rtl::Longint X = 0, Y = 0;
  Pictures::IsTexture(DosName, X, Y);
  Pictures::IsPicture(DosName);
  if (Rtl::MemAvail() != Before) std::abort();
  return 0;
}
