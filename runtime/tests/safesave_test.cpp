// Safe saves: new files written, read back and put in their targets' places together; every
// refusal before anything is created; nothing left behind by a failure.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <set>
#include <string>

#include "runtime/rtl.h"
#include "runtime/tests/tempdir.h"

namespace {

using Rtl::IOResult;

class SafeSave : public TempDirTest {
 protected:
  std::set<std::string> Entries() const {
    std::set<std::string> s;
    for (const auto& e : fs::directory_iterator(Dir)) s.insert(e.path().filename().string());
    return s;
  }
  // What the directory search sees with every attribute.
  static std::set<std::string> Found() {
    std::set<std::string> s;
    Rtl::TSearchRec r;
    for (Rtl::FindFirst("*.*", Rtl::AnyFile, r); Rtl::DosError == 0; Rtl::FindNext(r)) s.insert(r.Name);
    return s;
  }
  // Whether the host makes unnamed files in the folder (then a save's new files have no entry).
  bool UnnamedFiles() const {
    const int fd = open(Dir.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
  }
  static void Put(Rtl::TSafeSave& S, int K, const std::string& Text) {
    ASSERT_TRUE(Rtl::SaveWrite(S, K, Text.data(), static_cast<std::uint32_t>(Text.size())));
  }
};

TEST_F(SafeSave, WriteAppendReadBackThenCommitTogether) {
  Touch("MAP.RC", "old map");
  Rtl::TSafeSave S;
  ASSERT_TRUE(Rtl::BeginSave(S, {"map.rc", "MAP.D3D"}));
  EXPECT_EQ(IOResult(), 0);
  Put(S, 0, "new ");
  Put(S, 1, "models");
  // Append after a look back, as a record's writer does.
  char head[4];
  Rtl::Seek(S.F[0], 0);
  Rtl::BlockRead(S.F[0], head, 4);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(std::string(head, 4), "new ");
  Rtl::Seek(S.F[0], Rtl::FileSize(S.F[0]));
  Put(S, 0, "map");
  // Until the commit nothing shows: not the new files, not in the search, not in the folder's
  // visible names.
  EXPECT_EQ(Read("MAP.RC"), "old map");
  EXPECT_EQ(Found(), (std::set<std::string>{".", "..", "MAP.RC"}));
  EXPECT_FALSE(fs::exists(Dir / "MAP.D3D"));
  if (UnnamedFiles()) {
    EXPECT_EQ(Entries(), (std::set<std::string>{"MAP.RC"})) << "the new files have no entry at all";
  }
  // The save owns its files: a Close is refused and changes nothing.
  Rtl::Close(S.F[1]);
  EXPECT_EQ(IOResult(), 6);
  ASSERT_TRUE(Rtl::CommitSave(S));
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(Read("MAP.RC"), "new map") << "an existing entry keeps its spelling";
  EXPECT_EQ(Read("MAP.D3D"), "models");
  EXPECT_EQ(Entries(), (std::set<std::string>{"MAP.RC", "MAP.D3D"}));
}

TEST_F(SafeSave, RefusedBeforeAnythingIsCreated) {
  Touch("RO.TXT", "kept");
  fs::permissions(Dir / "RO.TXT", fs::perms::owner_write, fs::perm_options::remove);
  fs::create_directory(Dir / "DIR.TXT");
  fs::create_directory(Dir / "SUB");
  ASSERT_EQ(mkfifo((Dir / "PIPE.TXT").c_str(), 0644), 0);
  fs::create_symlink(Dir / "SUB", Dir / "TOSUB.TXT");
  Touch("A.TXT", "a");
  fs::create_hard_link(Dir / "A.TXT", Dir / "HARD.TXT");
  struct Case {
    std::vector<std::string_view> Targets;
    int Code;
  };
  const Case cases[] = {
      {{"NEW.TXT", "RO.TXT"}, 5},       // a read-only file
      {{"DIR.TXT"}, 5},                 // a folder
      {{"PIPE.TXT"}, 5},                // a FIFO
      {{"TOSUB.TXT"}, 5},               // a link to a folder
      {{"x.txt", "X.TXT"}, 5},          // one file named twice, in two cases
      {{"A.TXT", "HARD.TXT"}, 5},       // one file under two names
      {{"NOSUCH\\F.TXT"}, 3},           // no such folder
      {{".map"}, 3},                    // not an 8.3 name: no base
      {{"LONGNAME1.TXT"}, 3},           // base too long
      {{"A.TEXT"}, 3},                  // extension too long
      {{"A B.TXT"}, 3},                 // a character DOS refused
      {{""}, 3},
  };
  const auto before = Entries();
  for (const Case& c : cases) {
    Rtl::TSafeSave S;
    EXPECT_FALSE(Rtl::BeginSave(S, c.Targets.data(), static_cast<int>(c.Targets.size()))) << c.Targets.back();
    EXPECT_EQ(IOResult(), c.Code) << c.Targets.back();
    EXPECT_EQ(S.Count, 0);
    EXPECT_EQ(Entries(), before) << c.Targets.back();
  }
  EXPECT_EQ(Read("RO.TXT"), "kept");
  EXPECT_EQ(fs::status(Dir / "RO.TXT").permissions() & fs::perms::owner_write, fs::perms::none) << "still read-only";
  // Creating a file under a name DOS could not have made is refused the same way.
  for (const char* n : {".map", "LONGNAME1.TXT", "A.TEXT"}) {
    Rtl::File F;
    Rtl::Assign(F, n);
    Rtl::Rewrite(F, 1);
    EXPECT_EQ(IOResult(), 3) << n;
  }
  EXPECT_EQ(Entries(), before);
}

TEST_F(SafeSave, AbortAndFailedWritesLeaveOnlyTheOldFiles) {
  Touch("OLD.DAT", "old");
  {
    Rtl::TSafeSave S;
    ASSERT_TRUE(Rtl::BeginSave(S, {"OLD.DAT", "NEW.DAT"}));
    Put(S, 0, "half");
    Rtl::AbortSave(S);
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"OLD.DAT"}));
  {
    Rtl::TSafeSave S;  // left without a commit: removed as it goes out of scope
    ASSERT_TRUE(Rtl::BeginSave(S, {"OLD.DAT"}));
    Put(S, 0, "half");
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"OLD.DAT"}));
  {
    Rtl::TSafeSave S;  // a write that came short: the commit refuses
    ASSERT_TRUE(Rtl::BeginSave(S, {"OLD.DAT"}));
    S.Failed = true;
    EXPECT_FALSE(Rtl::SaveWrite(S, 0, "x", 1));
    EXPECT_FALSE(Rtl::CommitSave(S));
    EXPECT_NE(IOResult(), 0);
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"OLD.DAT"}));
  EXPECT_EQ(Read("OLD.DAT"), "old");
}

// When one rename of a commit fails, the targets already replaced get their old files back.
TEST_F(SafeSave, ACommitThatFailsPartWayPutsTheOldFilesBack) {
  Touch("T1.DAT", "one");
  Touch("T3.DAT", "three");
  Rtl::TSafeSave S;
  ASSERT_TRUE(Rtl::BeginSave(S, {"T1.DAT", "T2.DAT", "T3.DAT"}));
  Put(S, 0, "ONE");
  Put(S, 1, "TWO");
  Put(S, 2, "THREE");
  // A folder that is not empty takes the third place after the checks: its rename must fail.
  fs::remove(Dir / "T3.DAT");
  Touch("T3.DAT/inside", "x");
  EXPECT_FALSE(Rtl::CommitSave(S));
  EXPECT_NE(IOResult(), 0);
  EXPECT_EQ(Read("T1.DAT"), "one");
  EXPECT_FALSE(fs::exists(Dir / "T2.DAT")) << "a file the save created is removed";
  EXPECT_EQ(Entries(), (std::set<std::string>{"T1.DAT", "T3.DAT"}));
}

// A link at the target is replaced by the new file; whatever it pointed to is untouched. The new
// file is as private as the old one was.
TEST_F(SafeSave, LinksAreReplacedNotFollowedAndPermissionsKept) {
  Touch("outside", "theirs");
  fs::create_symlink(Dir / "outside", Dir / "LINK.TXT");
  Touch("MINE.TXT", "mine");
  fs::permissions(Dir / "MINE.TXT", fs::perms::owner_read | fs::perms::owner_write);
  Rtl::TSafeSave S;
  ASSERT_TRUE(Rtl::BeginSave(S, {"LINK.TXT", "MINE.TXT"}));
  Put(S, 0, "new");
  Put(S, 1, "new mine");
  ASSERT_TRUE(Rtl::CommitSave(S));
  EXPECT_EQ(Read("outside"), "theirs");
  EXPECT_FALSE(fs::is_symlink(Dir / "LINK.TXT"));
  EXPECT_EQ(Read("LINK.TXT"), "new");
  EXPECT_EQ(fs::status(Dir / "MINE.TXT").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// Where the host refuses to link an unnamed file straight from its descriptor (older kernels, for
// a process without the right to look up any file), the save links it through its /proc path, for
// this save and the ones after it. The refusal is made with a system call filter, in a child: its
// exit code tells which step failed.
int SaveTwiceWithoutDirectLinks() {
  struct sock_filter Code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 3),
      // The low half of the flags argument.
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<std::uint32_t>(offsetof(struct seccomp_data, args[4]) +
                                                                    (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0))),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOENT),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog Prog = {static_cast<unsigned short>(sizeof Code / sizeof Code[0]), Code};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &Prog) != 0) return 3;
  const int Fd = open(".", O_TMPFILE | O_RDWR, 0600);
  const bool Refused = linkat(Fd, "", AT_FDCWD, "probe", AT_EMPTY_PATH) != 0 && errno == ENOENT;
  close(Fd);
  if (!Refused) return 4;
  for (const char* Name : {"A.TXT", "B.TXT"}) {
    Rtl::TSafeSave S;
    if (!Rtl::BeginSave(S, {Name}) || !Rtl::SaveWrite(S, 0, Name, 1) || !Rtl::CommitSave(S)) return 5;
  }
  return 0;
}

TEST_F(SafeSave, LinksThroughProcWhereTheDescriptorAloneIsRefused) {
  if (!UnnamedFiles()) GTEST_SKIP() << "no unnamed files here";
  EXPECT_EXIT(std::_Exit(SaveTwiceWithoutDirectLinks()), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Read("A.TXT"), "A");
  EXPECT_EQ(Read("B.TXT"), "B");
  EXPECT_EQ(Entries(), (std::set<std::string>{"A.TXT", "B.TXT"}));
}

}  // namespace
