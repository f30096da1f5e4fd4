// Byte, record and text files, folders and their I/O result codes, in a temporary folder.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/rtl.h"
#include "runtime/tests/tempdir.h"

namespace {

using Rtl::IOResult;

// Drives the file calls with DOS names and checks the outcome on the host side, through Read and
// the fs functions, in the fixture's folder. Touch prepares files there without going through the
// calls under test. IOResult hands over the last code and clears it, so each check uses up the
// code it reads, and the order of calls and checks matters.
class Files : public TempDirTest {};

TEST_F(Files, RecordFileRoundTrip) {
  Rtl::File f;
  Rtl::Assign(f, "DATA.BIN");
  Rtl::Rewrite(f, 4);
  ASSERT_EQ(IOResult(), 0);
  const char recs[] = "AAAABBBBCCCC";
  // Counts are in records of the size given to Rewrite: 3 records of 4 bytes write 12 bytes and
  // leave out the literal's closing zero.
  Rtl::BlockWrite(f, recs, 3);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(Rtl::FileSize(f), 3);
  EXPECT_EQ(Rtl::FilePos(f), 3);
  EXPECT_TRUE(Rtl::Eof(f));
  // Records are numbered from 0, so record 1 starts at byte 4 and the read returns the B and C
  // records.
  Rtl::Seek(f, 1);
  char two[8];
  Rtl::BlockRead(f, two, 2);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(std::string(two, 8), "BBBBCCCC");
  Rtl::Seek(f, 2);
  // Cuts at the current position, record 2, which leaves 8 bytes.
  Rtl::Truncate(f);
  EXPECT_EQ(Rtl::FileSize(f), 2);
  Rtl::Close(f);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(Read("DATA.BIN"), "AAAABBBB");
}

TEST_F(Files, ShortReadsAndBytesPastTheEnd) {
  Touch("five.bin", "12345");
  Rtl::File f;
  Rtl::Assign(f, "five.bin");
  Rtl::Reset(f, 2);
  ASSERT_EQ(IOResult(), 0);
  EXPECT_EQ(Rtl::FileSize(f), 2);  // whole records only
  char buf[8];
  // Filled with a visible character, so the zeros expected below can only come from the read.
  std::memset(buf, 'x', sizeof buf);
  Rtl::Word got = 99;
  Rtl::BlockRead(f, buf, 4, &got);  // with a result: a short count, no error
  EXPECT_EQ(IOResult(), 0);
  // Eight bytes were asked for and five arrived; only whole records count, so 5 / 2 gives 2
  // although the odd byte was delivered too.
  EXPECT_EQ(got, 2);
  EXPECT_EQ(std::string(buf, 8), std::string("12345\0\0\0", 8));  // the rest reads as 0
  Rtl::Seek(f, 0);
  Rtl::BlockRead(f, buf, 4);  // without one: error 100
  EXPECT_EQ(IOResult(), 100);
  Rtl::Seek(f, 0);
  Rtl::Byte b;
  // ReadByte steps by single bytes even though the file was opened with records of 2, so it also
  // reaches the fifth byte.
  for (char want : std::string("12345")) {
    Rtl::ReadByte(f, b);
    EXPECT_EQ(b, static_cast<Rtl::Byte>(want));
  }
  EXPECT_EQ(IOResult(), 0);
  Rtl::ReadByte(f, b);
  EXPECT_EQ(IOResult(), 100);
  // The failed read clears b, which still held '5' from the loop.
  EXPECT_EQ(b, 0);
  Rtl::Close(f);
}

TEST_F(Files, ResultCodes) {
  Touch("sub/file.txt", "x");
  Rtl::File f;
  struct Case {
    const char* Name;
    int Code;
  };
  // A missing file in an existing folder gives 2, while a missing folder, a path leading through a
  // file or an absent drive gives 3. Opening a folder itself gives 5.
  const Case opens[] = {{"missing.txt", 2}, {"nodir\\file.txt", 3}, {"SUB\\FILE.TXT", 0}, {"sub", 5},
                        {"sub\\file.txt\\x", 3}, {"D:\\file.txt", 3}};
  for (const Case& c : opens) {
    Rtl::Assign(f, c.Name);
    Rtl::Reset(f, 1);
    EXPECT_EQ(IOResult(), c.Code) << c.Name;
    // The same file variable serves every case, so a successful open is closed before the next
    // name is assigned.
    if (c.Code == 0) Rtl::Close(f);
  }
  EXPECT_EQ(IOResult(), 0);  // IOResult cleared the code
  Rtl::Assign(f, "nodir\\new.txt");
  Rtl::Rewrite(f, 1);
  EXPECT_EQ(IOResult(), 3);
  // Operations on a file that is not open.
  char b;
  // Assign only names the file and does not open it, so the calls below fail with 103 although the
  // file exists.
  Rtl::Assign(f, "sub\\file.txt");
  Rtl::Close(f);
  EXPECT_EQ(IOResult(), 103);
  Rtl::BlockRead(f, &b, 1);
  EXPECT_EQ(IOResult(), 103);
  Rtl::BlockWrite(f, &b, 1);
  EXPECT_EQ(IOResult(), 103);
  Rtl::Seek(f, 0);
  EXPECT_EQ(IOResult(), 103);
  EXPECT_TRUE(Rtl::Eof(f));
  // Peeking leaves the code in place, so the first IOResult after it still returns 103 and only
  // the second returns 0.
  EXPECT_EQ(Rtl::PeekIOResult(), 103);
  EXPECT_EQ(IOResult(), 103);
  EXPECT_EQ(IOResult(), 0);
}

TEST_F(Files, ReadOnlyFileOpensForReadingOnly) {
  Touch("ro.dat", "keep");
  fs::permissions(Dir / "ro.dat", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // The name as it stands, and in another case (found only by looking through the folder).
  for (const char* Name : {"ro.dat", "RO.DAT"}) {
    SCOPED_TRACE(Name);
    Rtl::File f;
    Rtl::Assign(f, Name);
    Rtl::Reset(f, 1);
    ASSERT_EQ(IOResult(), 0);
    // Reset falls back to reading only when the file cannot be written, and Mode is how the caller
    // learns of it.
    EXPECT_EQ(f.Mode, Rtl::FileMode::Input);
    char buf[4];
    Rtl::BlockRead(f, buf, 4);
    EXPECT_EQ(IOResult(), 0);
    Rtl::BlockWrite(f, "x", 1);
    EXPECT_EQ(IOResult(), 5);
    Rtl::Close(f);
    Rtl::Rewrite(f, 1);  // neither truncated nor replaced
    EXPECT_EQ(IOResult(), 5);
    // POSIX hosts let the owner of a folder remove a read-only file in it, so the refusal expected
    // here does not follow from the file's permissions alone.
    Rtl::Erase(f);
    EXPECT_EQ(IOResult(), 5);
    EXPECT_EQ(Read("ro.dat"), "keep");
  }
}

TEST_F(Files, NamesAreMatchedWithoutCase) {
  Touch("Maps/Track.RC", "old");
  Rtl::File f;
  Rtl::Assign(f, "maps\\TRACK.rc");
  Rtl::Rewrite(f, 1);  // the existing file, not a second one beside it
  ASSERT_EQ(IOResult(), 0);
  Rtl::BlockWrite(f, "new", 3);
  Rtl::Close(f);
  EXPECT_EQ(Read("Maps/Track.RC"), "new");
  // Counts the folder's entries: a second file differing only in case would make it 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "Maps"), fs::directory_iterator()), 1);
  // A Cyrillic DOS name becomes a UTF-8 host name, and is found in either case.
  Rtl::Assign(f, Rtl::String(Rtl::CP("maps\\Трасса.rc")).View());
  Rtl::Rewrite(f, 1);
  Rtl::Close(f);
  EXPECT_EQ(IOResult(), 0);
  // A new file takes its spelling from the name as given; the upper-case name below must then find
  // this same file.
  EXPECT_TRUE(fs::exists(Dir / "Maps" / "Трасса.rc"));
  Rtl::Assign(f, Rtl::String(Rtl::CP("MAPS\\ТРАССА.RC")).View());
  Rtl::Reset(f, 1);
  EXPECT_EQ(IOResult(), 0);
  Rtl::Close(f);
}

TEST_F(Files, EraseAndRename) {
  Touch("a.txt", "A");
  Touch("b.txt", "B");
  Rtl::File f;
  Rtl::Assign(f, "a.txt");
  Rtl::Rename(f, "c.txt");
  EXPECT_EQ(IOResult(), 0);
  // Rename also updates the variable's name, so the next Rename starts from c.txt.
  EXPECT_EQ(f.Name.View(), "c.txt");
  EXPECT_EQ(Read("c.txt"), "A");
  Rtl::Rename(f, "B.TXT");  // an existing file is replaced in one step
  EXPECT_EQ(IOResult(), 0);
  // The replaced file keeps its own spelling, b.txt, although the new name was given in capitals.
  EXPECT_EQ(Read("b.txt"), "A");
  EXPECT_FALSE(fs::exists(Dir / "c.txt"));
  Rtl::Assign(f, "gone.txt");
  Rtl::Rename(f, "x.txt");
  EXPECT_EQ(IOResult(), 2);
  Rtl::Erase(f);
  EXPECT_EQ(IOResult(), 2);
  fs::create_directory(Dir / "dir");
  Rtl::Assign(f, "b.txt");
  Rtl::Rename(f, "dir");  // never over a folder
  EXPECT_EQ(IOResult(), 5);
  Rtl::Erase(f);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_FALSE(fs::exists(Dir / "b.txt"));
  Rtl::Assign(f, "dir");
  Rtl::Erase(f);  // a folder is no file
  EXPECT_EQ(IOResult(), 5);
}

TEST_F(Files, TextLines) {
  std::string longLine(300, 'L');
  // Mixes CR LF, lone LF and lone CR as line ends. The last literal is split because the hex
  // escape would otherwise take in the "a" and "f" of "after".
  Touch("help.f1", "one\r\ntwo\nthree\rfour\r\n\r\n" + longLine + "\nlast\x1A" "after");
  Rtl::TextFile t;
  Rtl::Assign(t, "HELP.F1");
  Rtl::Reset(t);
  ASSERT_EQ(IOResult(), 0);
  // The 300-character line comes back as its first 255 characters; the other 45 are dropped, not
  // returned as a line of their own, since "last" follows directly.
  const std::string want[] = {"one", "two", "three", "four", "", std::string(255, 'L'), "last"};
  for (const std::string& w : want) {
    ASSERT_FALSE(Rtl::Eof(t)) << w;
    Rtl::String line;
    Rtl::ReadLn(t, line);
    EXPECT_EQ(line.View(), w);
  }
  EXPECT_TRUE(Rtl::Eof(t));  // Ctrl+Z ends a text file
  // Starts with old text to show that reading at the end empties the line, and does so without an
  // error code.
  Rtl::String line = "stale";
  Rtl::ReadLn(t, line);
  EXPECT_EQ(line.Length(), 0);
  EXPECT_EQ(IOResult(), 0);
  Rtl::WriteLn(t, "no");
  EXPECT_EQ(IOResult(), 105);
  Rtl::Close(t);
  Rtl::Assign(t, "out.txt");
  Rtl::Rewrite(t);
  Rtl::WriteLn(t, "a");
  Rtl::WriteLn(t, "");
  // A text file works in one direction at a time: reading one opened by Rewrite gives 104, as
  // writing one opened by Reset gave 105.
  Rtl::ReadLn(t, line);
  EXPECT_EQ(IOResult(), 104);
  Rtl::Close(t);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(Read("out.txt"), "a\r\n\r\n");
  Rtl::Close(t);
  EXPECT_EQ(IOResult(), 103);
}

TEST_F(Files, Folders) {
  Rtl::MkDir("Game");
  EXPECT_EQ(IOResult(), 0);
  Rtl::MkDir("GAME");  // exists already
  EXPECT_EQ(IOResult(), 5);
  Rtl::MkDir("no\\such");
  EXPECT_EQ(IOResult(), 3);
  Rtl::ChDir("game");
  EXPECT_EQ(IOResult(), 0);
  Rtl::String d;
  Rtl::GetDir(0, d);
  EXPECT_EQ(d.View(), DosDir() + "\\Game");  // as spelled on disk
  // Names the current folder by way of its parent, so the refusal cannot depend on how the folder
  // is spelled.
  Rtl::RmDir("..\\game");  // the current folder cannot go
  EXPECT_EQ(IOResult(), 5);
  // Back to the parent, so that "game" below is found from there and is no longer the current
  // folder.
  Rtl::ChDir(DosDir());
  EXPECT_EQ(IOResult(), 0);
  Touch("Game/f");
  Rtl::RmDir("game");  // not empty
  EXPECT_EQ(IOResult(), 5);
  fs::remove(Dir / "Game" / "f");
  Rtl::RmDir("game");
  EXPECT_EQ(IOResult(), 0);
  Rtl::RmDir("game");
  // A missing folder gives 3, not the 2 of a missing file.
  EXPECT_EQ(IOResult(), 3);
  Rtl::ChDir("game");
  EXPECT_EQ(IOResult(), 3);
  Rtl::ChDir("C:\\");
  // Drive 0 is the current one, 1 is A and 3 is C. Drive A still reports a root folder although
  // DriveList names only C.
  Rtl::GetDir(3, d);
  EXPECT_EQ(d.View(), "C:\\");
  Rtl::GetDir(1, d);
  EXPECT_EQ(d.View(), "A:\\");
  EXPECT_EQ(Rtl::DriveList(), "C");
}

}  // namespace
