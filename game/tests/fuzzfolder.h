// The files of a game fuzz target's input live in a temporary folder of the target's own,
// entered for the input only: the fuzzer writes its corpus by the names it was given.
#pragma once

#include <filesystem>
#include <string>

#include <unistd.h>

namespace FuzzFolder {

class Enter {
 public:
  explicit Enter(const char* Tag) {
    const auto d = std::filesystem::temp_directory_path() / (std::string(Tag) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::filesystem::current_path(d);
  }
  ~Enter() { std::filesystem::current_path(Back); }
  Enter(const Enter&) = delete;
  Enter& operator=(const Enter&) = delete;

 private:
  std::filesystem::path Back = std::filesystem::current_path();
};

}  // namespace FuzzFolder
