// The menu preview's fuzz target run on the game folder's own files (tracks, records, their
// companions, the help) and on cut copies of a record: no crash, no fault reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "game/tests/race/gamefolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Read(const fs::path& P) {
  std::ifstream f(P, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void Preview(std::uint8_t Mode, const std::vector<std::uint8_t>& File) {
  std::vector<std::uint8_t> In{Mode};
  In.insert(In.end(), File.begin(), File.end());
  LLVMFuzzerTestOneInput(In.data(), In.size());
}

TEST(MenuPreview, AnyFileOfTheFolderAndDamagedRecords) {
  const fs::path Dir = fs::temp_directory_path() / ("vorkat-preview-" + std::to_string(::getpid()));
  fs::remove_all(Dir);
  GameFolder::CopyData(Dir);
  const fs::path Here = fs::current_path();
  fs::current_path(Dir);
  for (const char* d : {"maps", "records"})
    for (const auto& e : fs::directory_iterator(d)) {
      SCOPED_TRACE(e.path().string());
      const auto B = Read(e.path());
      Preview(0, B);
      Preview(1, B);
    }
  Preview(0, Read("vorkat.f1"));
  const auto R = Read("records/pl_train.rcr");
  ASSERT_GT(R.size(), 1000u);
  // Cut in its commands, in the middle, at its first byte, empty.
  for (std::size_t Cut : {R.size() - 1, R.size() - 300, R.size() / 2, std::size_t{1}, std::size_t{0}})
    Preview(0, std::vector<std::uint8_t>(R.begin(), R.begin() + static_cast<std::ptrdiff_t>(Cut)));
  fs::current_path(Here);
  fs::remove_all(Dir);
}

}  // namespace
