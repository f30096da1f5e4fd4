// A fresh temporary folder that is the current folder while a test runs.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937_64 gen(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    Dir = fs::temp_directory_path() / ("vorkat-rtl-" + std::to_string(gen()));
    fs::create_directories(Dir);
    Old = fs::current_path();
    fs::current_path(Dir);
  }
  void TearDown() override {
    fs::current_path(Old);
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(Dir, ec))  // give write back for removal
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(Dir, ec);
  }
  // Writes a host file (UTF-8 name relative to the folder) with the given bytes.
  void Touch(const std::string& name, const std::string& bytes = "") {
    fs::create_directories((Dir / name).parent_path());
    std::ofstream(Dir / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    std::ifstream f(Dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // The folder as a DOS path, "C:\tmp\…".
  std::string DosDir() const {
    std::string d = "C:";
    for (char c : Dir.string()) d += c == '/' ? '\\' : c;
    return d;
  }
  fs::path Dir, Old;
};
