// The game played from the sofa: a scripted session of the program with the gamepad alone, from
// the menu into a race and out of the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadBytes(const fs::path& P) {
  std::ifstream f(P, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct TShot {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Pixels;  // as stored, palette included
};

TShot Shot(const fs::path& P) {
  TShot s;
  const auto b = ReadBytes(P);
  if (b.size() < 54) return s;
  auto u32 = [&](std::size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24; };
  s.Width = static_cast<int>(u32(18));
  s.Height = static_cast<int>(u32(22));
  s.Pixels.assign(b.begin() + 54, b.end());
  return s;
}

// A scratch game folder with the ready game's tracks, textures and font.
fs::path GameCopy(const std::string& Name) {
  const fs::path dir = fs::path(VORKAT_BINARY_DIR) / "gametmp" / Name;
  fs::remove_all(dir);
  fs::create_directories(dir / "players");
  const fs::path game(VORKAT_GAME_DIR);
  for (const char* sub : {"maps", "textures"}) fs::copy(game / sub, dir / sub, fs::copy_options::recursive);
  fs::remove(dir / "maps" / "zemlor");
  for (const char* f : {"stand8x8.fnt", "vorkat.f1"}) fs::copy_file(game / f, dir / f);
  return dir;
}

int RunGame(const fs::path& Dir, const std::string& Script) {
  std::ofstream(Dir / "s.txt") << Script;
  const std::string cmd = "cd '" + Dir.string() + "' && '" VORKAT_PROGRAM "' --headless s.txt --shots shots >out.txt 2>err.txt";
  const int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string Press(const char* Button) {
  return std::string("pad button ") + Button + " down\npad button " + Button + " up\n";
}

// X moves the focus to the list of tracks, the d-pad picks one, Y is "Старт!", the triggers and
// the stick drive, Start pauses and goes on, B asks to leave and A leaves; in the menu B asks to
// leave the program and A says yes. The script ends there: a step the pad could not take leaves
// the program waiting for a tick the script no longer has (exit code 3).
TEST(PadSession, FromTheMenuThroughARaceAndOutByThePadAlone) {
  const fs::path dir = GameCopy("PadSession");
  const std::string script = "wait 10\n" + Press("x") + "wait 2\nshot m0.bmp\n" + Press("dpdown") + "wait 2\n" +
                             Press("dpdown") + "wait 2\nshot m1.bmp\n" + Press("y") + "wait 40\nshot r0.bmp\n" +
                             "pad axis righttrigger 32767\npad axis leftx 20000\nwait 30\nshot r1.bmp\n" +
                             Press("start") + "wait 3\nshot p0.bmp\nwait 10\nshot p1.bmp\n" + Press("start") +
                             "wait 10\nshot r2.bmp\n" + Press("b") + "wait 3\nshot e0.bmp\n" + Press("a") +
                             "wait 5\nshot m2.bmp\n" + Press("b") + "wait 3\n" + Press("a") + "wait 3\n";
  const auto err = ReadBytes(dir / "err.txt");
  ASSERT_EQ(RunGame(dir, script), 0) << std::string(err.begin(), err.end());
  const fs::path shots = dir / "shots";
  const TShot m0 = Shot(shots / "m0.bmp"), m1 = Shot(shots / "m1.bmp"), m2 = Shot(shots / "m2.bmp");
  const TShot r0 = Shot(shots / "r0.bmp"), r1 = Shot(shots / "r1.bmp"), r2 = Shot(shots / "r2.bmp");
  const TShot p0 = Shot(shots / "p0.bmp"), p1 = Shot(shots / "p1.bmp"), e0 = Shot(shots / "e0.bmp");
  for (const TShot* s : {&m0, &m1, &m2, &e0}) EXPECT_EQ(s->Width, 640);
  for (const TShot* s : {&r0, &r1, &r2, &p0, &p1}) EXPECT_EQ(s->Width, 320);
  EXPECT_NE(m0.Pixels, m1.Pixels) << "the d-pad moved the selection and the plan of the track";
  EXPECT_NE(r0.Pixels, r1.Pixels) << "the bus drove";
  EXPECT_EQ(p0.Pixels, p1.Pixels) << "the pause holds the race";
  EXPECT_NE(p1.Pixels, r2.Pixels) << "Start again goes on";
  EXPECT_NE(e0.Pixels, m2.Pixels);
}

}  // namespace
