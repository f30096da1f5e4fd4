// The host side of the platform layer: DOS names on the host, handles, folder listings,
// the program's path, console lines.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/rtl.h"
#include "runtime/tests/tempdir.h"

namespace {

class Host : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Touch("Sub/File.TXT", "abc");
    Touch("Sub/Deep/x.bin", "");
  }
};

TEST_F(Host, NamesMapOntoTheHost) {
  const std::string d = Dir.string();
  struct Case {
    std::string Dos;
    int Code;
    std::string Host;  // empty when the code is not 0
  };
  const Case cases[] = {
      {"sub\\file.txt", 0, d + "/Sub/File.TXT"},
      {"SUB/FILE.TXT", 0, d + "/Sub/File.TXT"},
      {DosDir() + "\\sub\\deep\\X.BIN", 0, d + "/Sub/Deep/x.bin"},
      {"c:sub\\FILE.txt", 0, d + "/Sub/File.TXT"},  // drive without a backslash: the current folder
      {"sub\\\\deep\\.\\x.bin", 0, d + "/Sub/Deep/x.bin"},
      {"sub\\deep\\..\\File.txt", 0, d + "/Sub/File.TXT"},
      {"Sub\\NewFile.Txt", 0, d + "/Sub/NewFile.Txt"},  // a new entry keeps the given case
      {"sub\\", 0, d + "/Sub"},
      {"", 0, d},
      {"\\", 0, "/"},
      {"C:\\", 0, "/"},
      {"C:\\..\\..", 0, "/"},
      {"nodir\\file.txt", 3, ""},  // a missing folder component
      {"sub\\file.txt\\x", 3, ""},  // a file used as a folder
      {"D:\\file.txt", 3, ""},      // no such drive
      {std::string("a\0b", 3), 3, ""},
  };
  for (const Case& c : cases) {
    std::string host = "stale";
    EXPECT_EQ(Platform::HostPath(c.Dos, host), c.Code) << c.Dos;
    if (c.Code == 0) {
      EXPECT_EQ(host, c.Host) << c.Dos;
    }
  }
  // Two host names that differ only in case: the exact spelling wins, else the first in byte order.
  Touch("Sub/twin.TXT", "");
  Touch("Sub/TWIN.txt", "");
  std::string twin;
  EXPECT_EQ(Platform::HostPath("sub\\twin.TXT", twin), 0);
  EXPECT_EQ(twin, d + "/Sub/twin.TXT");
  EXPECT_EQ(Platform::HostPath("sub\\TWIN.txt", twin), 0);
  EXPECT_EQ(twin, d + "/Sub/TWIN.txt");
  EXPECT_EQ(Platform::HostPath("sub\\Twin.Txt", twin), 0);
  EXPECT_EQ(twin, d + "/Sub/TWIN.txt");
  // A CP866 name maps to its UTF-8 spelling, matched in either case.
  Touch("Sub/Трасса.rc", "");
  std::string host;
  EXPECT_EQ(Platform::HostPath(Rtl::String(Rtl::CP("sub\\ТРАССА.RC")).View(), host), 0);
  EXPECT_EQ(host, d + "/Sub/Трасса.rc");
}

TEST_F(Host, HandlesAndTheirErrors) {
  int h = -1;
  EXPECT_EQ(Platform::FileOpen("missing", Platform::OpenMode::Read, h), 2);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(Platform::FileOpen("nodir\\x", Platform::OpenMode::Read, h), 3);
  EXPECT_EQ(Platform::FileOpen("sub", Platform::OpenMode::Read, h), 5);  // a folder is no file
  EXPECT_EQ(Platform::FileCreate("sub", h), 5);
  ASSERT_EQ(Platform::FileOpen("sub\\file.txt", Platform::OpenMode::ReadWrite, h), 0);
  EXPECT_GE(h, 5);  // 0..4 are the standard devices in DOS
  std::uint32_t n = 0, pos = 0, size = 0;
  char buf[8] = {};
  EXPECT_EQ(Platform::FileRead(h, buf, 8, n), 0);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(Platform::FileSeek(h, 10), 0);  // past the end is allowed; a write fills the gap
  EXPECT_EQ(Platform::FileWrite(h, "z", 1, n), 0);
  EXPECT_EQ(Platform::FileSize(h, size), 0);
  EXPECT_EQ(size, 11u);
  EXPECT_EQ(Platform::FileSeek(h, 2), 0);
  EXPECT_EQ(Platform::FileTruncate(h), 0);
  EXPECT_EQ(Platform::FileTell(h, pos), 0);
  EXPECT_EQ(pos, 2u);
  EXPECT_EQ(Platform::FileClose(h), 0);
  EXPECT_EQ(Read("Sub/File.TXT"), "ab");
  // A closed or made-up handle.
  for (int bad : {h, -1, 0, 4, 100000}) {
    EXPECT_EQ(Platform::FileRead(bad, buf, 1, n), 6) << bad;
    EXPECT_EQ(Platform::FileWrite(bad, buf, 1, n), 6) << bad;
    EXPECT_EQ(Platform::FileSeek(bad, 0), 6) << bad;
    EXPECT_EQ(Platform::FileClose(bad), 6) << bad;
  }
  // Write-only handles cannot read; read-only ones cannot write.
  ASSERT_EQ(Platform::FileOpen("sub\\file.txt", Platform::OpenMode::Write, h), 0);
  EXPECT_NE(Platform::FileRead(h, buf, 1, n), 0);
  Platform::FileClose(h);
  ASSERT_EQ(Platform::FileOpen("sub\\file.txt", Platform::OpenMode::Read, h), 0);
  EXPECT_NE(Platform::FileWrite(h, buf, 1, n), 0);
  Platform::FileClose(h);
}

TEST_F(Host, TooManyOpenFiles) {
  std::vector<int> open;
  int h, e = 0;
  while ((e = Platform::FileOpen("sub\\file.txt", Platform::OpenMode::Read, h)) == 0 && open.size() < 2000)
    open.push_back(h);
  EXPECT_EQ(e, 4);
  EXPECT_GE(open.size(), 20u);  // at least what DOS allowed
  for (int x : open) EXPECT_EQ(Platform::FileClose(x), 0);
  EXPECT_EQ(Platform::FileOpen("sub\\file.txt", Platform::OpenMode::Read, h), 0);  // slots come back
  Platform::FileClose(h);
}

TEST_F(Host, FolderListing) {
  Touch("Sub/.hidden", "12");
  fs::create_directory_symlink(Dir / "Sub" / "Deep", Dir / "Sub" / "ln");
  std::vector<Platform::DirEntry> es;
  ASSERT_EQ(Platform::DirList("SUB", es), 0);
  auto find = [&](const std::string& n) -> const Platform::DirEntry* {
    for (const auto& e : es)
      if (e.Name == n) return &e;
    return nullptr;
  };
  ASSERT_TRUE(find(".") && find("..") && find("File.TXT") && find("Deep") && find(".hidden") && find("ln"));
  EXPECT_EQ(find(".")->Attr, 0x10);
  EXPECT_EQ(find("File.TXT")->Attr, 0x20);
  EXPECT_EQ(find("File.TXT")->Size, 3u);
  EXPECT_FALSE(find("File.TXT")->Link);
  EXPECT_EQ(find(".hidden")->Attr, 0x22);
  EXPECT_EQ(find("Deep")->Attr, 0x10);
  EXPECT_TRUE(find("ln")->Link);           // a link is marked, so a tree delete leaves it alone
  EXPECT_EQ(find("ln")->Attr, 0x10);       // and shows what it points to
  EXPECT_EQ(Platform::DirList("nodir", es), 3);
  EXPECT_EQ(Platform::DirList("sub\\file.txt", es), 3);
  // A link to a folder is erased as the link; a folder itself is not erased as a file.
  EXPECT_EQ(Platform::FileErase("sub\\ln"), 0);
  EXPECT_TRUE(fs::exists(Dir / "Sub" / "Deep" / "x.bin"));
  EXPECT_EQ(Platform::FileErase("sub\\deep"), 5);
  EXPECT_EQ(Platform::FileErase("sub\\none"), 2);
}

// Host names that are no 8.3 name show under a short alias made from that name alone; the alias
// opens, lists and replaces the host file like its own name.
class Aliases : public Host {
 protected:
  // Alias -> host name of every aliased entry of Pics.
  std::map<std::string, std::string> List() {
    std::vector<Platform::DirEntry> es;
    EXPECT_EQ(Platform::DirList("pics", es), 0);
    std::map<std::string, std::string> out;
    for (const auto& e : es)
      if (Rtl::Cp866ToUtf8(e.Name) != e.HostName) out[e.Name] = e.HostName;
    return out;
  }
  std::string AliasOf(const std::string& HostName) {
    for (const auto& [alias, host] : List())
      if (host == HostName) return alias;
    return "";
  }
};

TEST_F(Aliases, ShapeStabilityAndUse) {
  Touch("Pics/brick_wall.bmp", "brick");
  Touch("Pics/Кирпичная стена.bmp", "cyr");       // a CP866 form, but a blank and too long
  Touch("Pics/\xe6\x97\xa5\xe6\x9c\xac.bmp", "jp");  // no CP866 form at all
  Touch("Pics/archive.tar.gz", "tgz");
  Touch("Pics/short.bmp", "s");
  Touch("Pics/.dotfile.conf", "");  // a dot-name stays hidden under its own name
  const auto first = List();
  ASSERT_EQ(first.size(), 4u);
  struct Case {
    std::string Host, Start, End;
  };
  for (const Case& c : {Case{"brick_wall.bmp", "bric~", ".bmp"}, Case{"Кирпичная стена.bmp", "Кирп~", ".bmp"},
                        Case{"\xe6\x97\xa5\xe6\x9c\xac.bmp", "~", ".bmp"}, Case{"archive.tar.gz", "arch~", ".gz"}}) {
    const std::string a = AliasOf(c.Host);
    const std::string start = Rtl::Utf8ToCp866(c.Start);
    EXPECT_TRUE(Platform::ValidDosName(a)) << a;
    EXPECT_EQ(a.substr(0, start.size()), start) << c.Host;
    EXPECT_EQ(a.size(), start.size() + 3 + c.End.size()) << a;
    EXPECT_EQ(a.substr(a.size() - c.End.size()), c.End) << a;
  }
  // Other files coming and going change no alias.
  Touch("Pics/another_long_name.bmp", "");
  Touch("Pics/zz.bmp", "");
  fs::remove(Dir / "Pics" / "short.bmp");
  auto now = List();
  now.erase(AliasOf("another_long_name.bmp"));
  EXPECT_EQ(now, first);
  // The alias names the file everywhere: open, look up (any case), replace, erase.
  const std::string brick = AliasOf("brick_wall.bmp");
  std::string host;
  EXPECT_EQ(Platform::HostPath("PICS\\" + brick, host), 0);
  EXPECT_EQ(host, Dir.string() + "/Pics/brick_wall.bmp");
  std::string upper = brick;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(Platform::HostPath("pics\\" + upper, host), 0);
  EXPECT_EQ(host, Dir.string() + "/Pics/brick_wall.bmp");
  int h;
  ASSERT_EQ(Platform::FileCreate("pics\\" + brick, h), 0);  // creating under an alias replaces that file
  std::uint32_t put;
  Platform::FileWrite(h, "new", 3, put);
  Platform::FileClose(h);
  EXPECT_EQ(Read("Pics/brick_wall.bmp"), "new");
  EXPECT_FALSE(fs::exists(Dir / "Pics" / Rtl::Cp866ToUtf8(brick)));
  Rtl::TSafeSave s;  // so does a safe save
  ASSERT_TRUE(Rtl::BeginSave(s, {"pics\\" + brick}));
  ASSERT_TRUE(Rtl::SaveWrite(s, 0, "safe", 4));
  ASSERT_TRUE(Rtl::CommitSave(s));
  EXPECT_EQ(Read("Pics/brick_wall.bmp"), "safe");
  EXPECT_EQ(AliasOf("brick_wall.bmp"), brick);
  // An alias that names no file yet is created under the name given.
  ASSERT_EQ(Platform::FileCreate("pics\\bric~000.bmp", h), 0);
  Platform::FileClose(h);
  EXPECT_TRUE(fs::exists(Dir / "Pics" / "bric~000.bmp"));
  EXPECT_EQ(Platform::FileErase("pics\\" + AliasOf("archive.tar.gz")), 0);
  EXPECT_FALSE(fs::exists(Dir / "Pics" / "archive.tar.gz"));
}

// A real file at an alias's name keeps its name; the long name's alias counts on. Only such a
// clash changes an alias.
TEST_F(Aliases, ARealNameWinsAClash) {
  Touch("Pics/brick_wall.bmp", "brick");
  const std::string brick = AliasOf("brick_wall.bmp");
  ASSERT_FALSE(brick.empty());
  Touch("Pics/" + Rtl::Cp866ToUtf8(brick), "real");
  const std::string moved = AliasOf("brick_wall.bmp");
  EXPECT_NE(moved, brick);
  EXPECT_TRUE(Platform::ValidDosName(moved));
  EXPECT_EQ(moved.substr(0, 5), "bric~");
  std::string host;
  EXPECT_EQ(Platform::HostPath("pics\\" + brick, host), 0);
  EXPECT_EQ(host, Dir.string() + "/Pics/" + Rtl::Cp866ToUtf8(brick));
  EXPECT_EQ(Platform::HostPath("pics\\" + moved, host), 0);
  EXPECT_EQ(host, Dir.string() + "/Pics/brick_wall.bmp");
  fs::remove(Dir / "Pics" / Rtl::Cp866ToUtf8(brick));
  EXPECT_EQ(AliasOf("brick_wall.bmp"), brick);
}

TEST_F(Host, CurrentFolderDrivesProgramAndHeap) {
  std::string cur;
  EXPECT_EQ(Platform::DirChange("SUB\\deep"), 0);
  EXPECT_EQ(Platform::DirCurrent(cur), 0);
  EXPECT_EQ(cur, DosDir() + "\\Sub\\Deep");
  EXPECT_EQ(Platform::DirChange("..\\nothing"), 3);
  EXPECT_EQ(Platform::DirChange("x.bin"), 3);
  EXPECT_TRUE(Platform::DriveExists('C'));
  EXPECT_TRUE(Platform::DriveExists('c'));
  EXPECT_FALSE(Platform::DriveExists('A'));
  EXPECT_FALSE(Platform::DriveExists('D'));
  std::string self = Platform::ProgramPath();
  EXPECT_EQ(self.substr(0, 3), "C:\\");
  EXPECT_EQ(self.substr(self.size() - 25), "\\platform_host_files_test");
  std::int32_t old = Platform::HeapSize();
  Platform::SetHeapSize(-5);
  EXPECT_EQ(Platform::HeapSize(), 0);
  Platform::SetHeapSize(old);
}

TEST(HostConsole, LinesGoToTheirStream) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  Platform::ConsoleLine("out ок");
  Platform::ConsoleLine("err", true);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "out ок\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "err\n");
  EXPECT_EXIT(Platform::Exit(42), ::testing::ExitedWithCode(42), "");
}

}  // namespace
