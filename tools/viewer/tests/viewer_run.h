// Running the viewer from a test: a scratch folder of the build tree, a headless session with a
// script, what it printed and its exit code.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ViewerRun {

inline std::string Read(const std::string& File) {
  std::ifstream f(File, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), {});
}

// The folder the sessions of one test run in (maps, shots and logs stay there; tests run side by
// side each have their own), with the font of the ready game folder for the object numbers.
inline std::string Scratch(const std::string& Test) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(VORKAT_BINARY_DIR) / "viewer-scratch" / Test;
  fs::create_directories(dir);
  fs::copy_file(fs::path(VORKAT_GAME_DIR) / "stand8x8.fnt", dir / "stand8x8.fnt", fs::copy_options::overwrite_existing);
  fs::current_path(dir);
  return dir.string();
}

struct Result {
  int Code = -1;
  std::string Out, Err;
};

// viewer --headless SCRIPT PlatformOptions Args, in the scratch folder.
inline Result Run(const std::string& Args, const std::string& Script, const std::string& PlatformOptions = "") {
  {
    std::ofstream f("session.txt");
    f << Script;
  }
  const std::string cmd = std::string("'") + VIEWER_PROGRAM + "' --headless session.txt --shots . " + PlatformOptions +
                          " " + Args + " >out.txt 2>err.txt";
  const int st = std::system(cmd.c_str());
  Result r;
  r.Code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.Out = Read("out.txt");
  r.Err = Read("err.txt");
  return r;
}

}  // namespace ViewerRun
