// FindFirst / FindNext with the DOS wildcard and attribute rules, in a temporary folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/rtl.h"
#include "runtime/tests/tempdir.h"

namespace {

class Search : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* n : {"track1.rc", "track2.rc", "README", "ab", "a.b", "UPPER.RC", "LongFileName.txt",
                          "x.y.z", "toolong.text", ".hid", ".h.rc", "Мапа.rc"})
      Touch(n, "12345");
    Touch("ro.rc", "1");
    fs::permissions(Dir / "ro.rc", fs::perms::owner_write, fs::perm_options::remove);
    fs::create_directory(Dir / "Sub");
    fs::create_directory(Dir / "dir.ext");
  }

  // Every name the search reports, in order, with DosError 18 at the end.
  std::vector<std::string> All(const std::string& path, Rtl::Word attr) {
    std::vector<std::string> names;
    Rtl::TSearchRec r;
    Rtl::FindFirst(path.c_str(), attr, r);
    while (Rtl::DosError == 0) {
      names.push_back(r.Name);
      Rtl::FindNext(r);
    }
    EXPECT_EQ(Rtl::DosError, 18) << path;
    return names;
  }
};

using Names = std::vector<std::string>;
const std::string Mapa = Rtl::String(Rtl::CP("Мапа.rc")).Str();

TEST_F(Search, WildcardsAndAttributes) {
  struct Case {
    const char* Path;
    Rtl::Word Attr;
    Names Want;
  };
  // Names that are no 8.3 name come under their fixed aliases ("LongFileName.txt", "toolong.text",
  // "x.y.z"): the same on every machine and in every run, since maps store them.
  const Case cases[] = {
      {"*.*", 0, {"Long~2a0.txt", "README", "UPPER.RC", "a.b", "ab", "ro.rc", "tool~e98.tex", "track1.rc",
                  "track2.rc", "xy~0c7.z", Mapa}},
      {"*.t*", 0, {"Long~2a0.txt", "tool~e98.tex"}},
      {"*", 0, {"README", "ab"}},  // names without an extension only
      {"*.rc", 0, {"UPPER.RC", "ro.rc", "track1.rc", "track2.rc", Mapa}},
      {"TRACK?.RC", 0, {"track1.rc", "track2.rc"}},
      {"a?", 0, {"ab"}},
      {"?", 0, {}},
      {"a?.?", 0, {"a.b", "ab"}},  // "?" also stands for the blank padding, as in DOS
      {"tr*1.*", 0, {"track1.rc", "track2.rc"}},  // what follows "*" in a part does not count
      {"*.*", Rtl::Directory, {".", "..", "Long~2a0.txt", "README", "Sub", "UPPER.RC", "a.b", "ab", "dir.ext",
                               "ro.rc", "tool~e98.tex", "track1.rc", "track2.rc", "xy~0c7.z", Mapa}},
      {"*", Rtl::Directory, {".", "..", "README", "Sub", "ab"}},
      {"*.rc", Rtl::Hidden, {".h.rc", "UPPER.RC", "ro.rc", "track1.rc", "track2.rc", Mapa}},
      {"*", Rtl::Hidden, {".hid", "README", "ab"}},
      {"*.*", Rtl::ReadOnly | Rtl::Archive, {"Long~2a0.txt", "README", "UPPER.RC", "a.b", "ab", "ro.rc",
                                             "tool~e98.tex", "track1.rc", "track2.rc", "xy~0c7.z", Mapa}},
      {"nothing*.*", Rtl::AnyFile, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(All(c.Path, c.Attr), c.Want) << c.Path << " attr " << c.Attr;
}

TEST_F(Search, RecordFieldsAndPaths) {
  Rtl::TSearchRec r;
  Rtl::FindFirst("ro.*", Rtl::AnyFile, r);
  ASSERT_EQ(Rtl::DosError, 0);
  EXPECT_STREQ(r.Name, "ro.rc");
  EXPECT_EQ(r.Attr, Rtl::ReadOnly | Rtl::Archive);
  EXPECT_EQ(r.Size, 1);
  EXPECT_GE(static_cast<std::uint32_t>(r.Time) >> 25, 40u);  // the year after 2020, packed from 1980
  Rtl::FindFirst("SUB", Rtl::Directory, r);
  ASSERT_EQ(Rtl::DosError, 0);
  EXPECT_STREQ(r.Name, "Sub");
  EXPECT_EQ(r.Attr, Rtl::Directory);
  Rtl::FindFirst("nosuch\\*.*", Rtl::AnyFile, r);
  EXPECT_EQ(Rtl::DosError, 3);
  Rtl::FindFirst("nothing.*", 0, r);
  EXPECT_EQ(Rtl::DosError, 18);
  // Folder parts map like every DOS name: absolute, case-insensitive, both separators.
  Touch("Sub/Inner.TXT", "");
  EXPECT_EQ(All(DosDir() + "\\sub\\*.txt", 0), Names{"Inner.TXT"});
  EXPECT_EQ(All("SUB/*.*", 0), Names{"Inner.TXT"});
  EXPECT_EQ(All("C:sub\\*.*", 0), Names{"Inner.TXT"});
  EXPECT_EQ(All("C:\\*.*", Rtl::Directory).size() > 0u, true);
  for (const std::string& n : All("C:\\*.*", Rtl::Directory)) EXPECT_NE(n.substr(0, 1), ".") << n;
}

TEST_F(Search, SearchesAreIndependentAndEndCleanly) {
  Rtl::TSearchRec a, b;
  Rtl::FindFirst("track?.rc", 0, a);
  Rtl::FindFirst("*", 0, b);
  ASSERT_EQ(Rtl::DosError, 0);
  EXPECT_STREQ(a.Name, "track1.rc");
  EXPECT_STREQ(b.Name, "README");
  Rtl::TSearchRec copy = a;  // a copied record continues the same search
  Rtl::FindNext(copy);
  EXPECT_EQ(Rtl::DosError, 0);
  EXPECT_STREQ(copy.Name, "track2.rc");
  Rtl::FindNext(b);
  EXPECT_STREQ(b.Name, "ab");
  Rtl::FindNext(b);
  EXPECT_EQ(Rtl::DosError, 18);
  Rtl::FindNext(b);  // past the end it stays at 18
  EXPECT_EQ(Rtl::DosError, 18);
  Rtl::TSearchRec blank;
  Rtl::FindNext(blank);  // a record no FindFirst filled
  EXPECT_EQ(Rtl::DosError, 18);
  // Many searches left unfinished do not stop new ones.
  for (int i = 0; i < 200; ++i) {
    Rtl::TSearchRec r;
    Rtl::FindFirst("*.*", 0, r);
    ASSERT_EQ(Rtl::DosError, 0);
  }
  EXPECT_EQ(All("TRACK1.RC", 0), Names{"track1.rc"});
}

TEST_F(Search, LinksAreReportedAndNeverFollowed) {
  fs::create_directory(Dir / "target");
  Touch("target/keep.txt", "k");
  fs::create_directory_symlink(Dir / "target", Dir / "link");
  EXPECT_TRUE(Rtl::IsLink("LINK"));
  EXPECT_TRUE(Rtl::IsLink("link\\"));
  EXPECT_FALSE(Rtl::IsLink("target"));
  EXPECT_FALSE(Rtl::IsLink("missing"));
  Rtl::File f;
  Rtl::Assign(f, "link");
  Rtl::Erase(f);  // the link goes, what it points to stays
  EXPECT_EQ(Rtl::IOResult(), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(Dir / "link")));
  EXPECT_EQ(Read("target/keep.txt"), "k");
}

}  // namespace
