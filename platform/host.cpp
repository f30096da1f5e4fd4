// Host side of the platform layer shared by both backends: DOS names mapped onto the host's
// file system, file handles, folders, the heap figure, the program's path, console and exit.
#include "platform/host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <time.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/rtl.h"  // only the header-only CP866 conversions

namespace Platform {

namespace {

std::int32_t gHeapSize = 16 * 1024 * 1024;
std::string gArgv0;

// DOS handles 0..4 belong to the standard devices; files get 5 and up.
constexpr int FirstHandle = 5;
constexpr int MaxHandles = 250;
std::vector<int> gFds;  // host descriptor per handle slot, -1 when free

int ErrCode(int e) {
  switch (e) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EBADF: return 6;
    case ENOSPC:
    case EDQUOT: return 29;
    case EIO: return 30;
    default: return 5;  // EACCES, EPERM, EROFS, EISDIR, EEXIST, ENOTEMPTY, EBUSY …
  }
}

// CP866 case folding of the letters: Latin a..z, Cyrillic а..я and ё.
unsigned char Fold(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xA0 && c <= 0xAF) return static_cast<unsigned char>(c - 0x20);
  if (c >= 0xE0 && c <= 0xEF) return static_cast<unsigned char>(c - 0x50);
  if (c == 0xF1) return 0xF0;
  return c;
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

std::string HostCwd() {
  char first[4096];  // asked for before every lookup: no heap block for the usual length
  if (getcwd(first, sizeof first)) return first;
  if (errno != ERANGE) return "/";
  std::vector<char> buf(sizeof first * 2);
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE || buf.size() > (1u << 20)) return "/";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string Parent(const std::string& dir) {
  std::size_t p = dir.find_last_of('/');
  if (p == std::string::npos || p == 0) return "/";
  return dir.substr(0, p);
}

bool IsDir(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0;
}

std::string FoldKey(std::string_view cp) {
  std::string k(cp);
  for (char& ch : k) ch = static_cast<char>(Fold(static_cast<unsigned char>(ch)));
  return k;
}

// The hidden names of the safe saves' temporary files and kept old files: ".~$" and 16 hex
// digits. Folder listings and name lookups leave them out.
constexpr std::size_t TempNameLen = 19;
bool IsSaveTemp(std::string_view name) {
  if (name.size() != TempNameLen || name.substr(0, 3) != ".~$") return false;
  for (char c : name.substr(3))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Case-insensitive lookups of names that are not spelled exactly as on disk need a folder scan.
// A scan is kept per folder with the folder's modification time: an unchanged folder is not read
// again, and the layer's own creates, renames and erases update the kept scan in place, so a
// program making many files in one folder does not rescan it for each of them.
struct FolderScan {
  timespec MTime{};
  std::map<std::string, std::vector<std::string>> ByFold;  // folded CP866 name -> host names, sorted
  std::map<std::string, std::string> ByAlias;              // folded alias -> host name
  std::map<std::string, std::string> AliasOf;              // host name -> its alias (CP866)
};
std::map<std::string, FolderScan> gScans;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A character DOS allows in a file name (CP866).
bool DosChar(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80 ||
         std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Host names that are no valid 8.3 name, or have no CP866 form, are shown under a short alias
// (dot-names keep the hidden rule). The alias is made from that host name alone: at most four of
// its first characters that DOS allows, "~", three hex digits of a fixed hash of the whole name,
// and up to three allowed characters of its extension ("brick_wall.bmp" gives "bric~5e1.bmp").
// So adding or removing other files never changes it, and a map that stores it keeps naming the
// same file. Only when the alias is already taken in the folder (by a real name, or by the alias
// of a host name earlier in byte order) does the hash count on.
bool NeedsAlias(const std::string& host, bool ok, const std::string& cp) {
  return !host.empty() && host[0] != '.' && (!ok || !ValidDosName(cp));
}

std::string AliasChars(std::string_view utf8, std::size_t max) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size() && out.size() < max;) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    bool ok;
    const std::string cp = Rtl::Utf8ToCp866(utf8.substr(i, n), &ok);
    if (ok && cp.size() == 1 && DosChar(static_cast<unsigned char>(cp[0]))) out += cp;
    i += n;
  }
  return out;
}

std::uint32_t NameHash(std::string_view host) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (char c : host) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h ^ (h >> 12) ^ (h >> 24);
}

std::string MakeAlias(std::string_view host, std::uint32_t code) {
  std::size_t dot = host.find_last_of('.');
  const std::string base = AliasChars(host.substr(0, dot), 4);
  const std::string ext = dot == std::string_view::npos ? std::string() : AliasChars(host.substr(dot + 1), 3);
  char hex[4];
  std::snprintf(hex, sizeof hex, "%03x", static_cast<unsigned>(code & 0xFFF));
  return base + "~" + hex + (ext.empty() ? "" : "." + ext);
}

// Gives every name of Need (sorted) an alias no real name and no earlier alias of F holds.
void AssignAliases(FolderScan& F, const std::vector<std::string>& Need) {
  for (const std::string& name : Need) {
    const std::uint32_t h = NameHash(name);
    for (std::uint32_t k = 0; k < 0x1000; ++k) {
      std::string alias = MakeAlias(name, h + k);
      std::string key = FoldKey(alias);
      if (F.ByFold.count(key) || F.ByAlias.count(key)) continue;
      F.ByAlias[key] = name;
      F.AliasOf[name] = std::move(alias);
      break;
    }
  }
}

const FolderScan* Scan(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    gScans.erase(dir);
    return nullptr;
  }
  auto it = gScans.find(dir);
  if (it != gScans.end() && SameTime(it->second.MTime, st.st_mtim)) return &it->second;
  DIR* d = opendir(dir.c_str());
  if (!d) return nullptr;
  if (gScans.size() > 64) gScans.clear();
  FolderScan& f = gScans[dir];
  f.MTime = st.st_mtim;
  f.ByFold.clear();
  f.ByAlias.clear();
  f.AliasOf.clear();
  std::vector<std::string> need;
  while (dirent* e = readdir(d)) {
    bool ok;
    const std::string name = e->d_name;
    std::string cp = Rtl::Utf8ToCp866(name, &ok);
    if (IsSaveTemp(name)) continue;
    if (NeedsAlias(name, ok, cp)) need.push_back(name);
    if (ok) f.ByFold[FoldKey(cp)].push_back(name);
  }
  closedir(d);
  for (auto& [key, names] : f.ByFold) std::sort(names.begin(), names.end());
  std::sort(need.begin(), need.end());
  AssignAliases(f, need);
  return &f;
}

// Keeps the scan of the folder of Host up to date after the layer itself added or removed the
// entry. Fresh tells whether the scan was current just before the change; otherwise it is dropped.
// DirNow, when given, is the folder's state after the change (one look serves two changes).
void NoteChange(const std::string& host, bool fresh, bool added, const struct stat* dirNow = nullptr) {
  std::size_t p = host.find_last_of('/');
  std::string dir = p == 0 ? "/" : host.substr(0, p);
  auto it = gScans.find(dir);
  if (it == gScans.end()) return;
  struct stat st;
  if (fresh && dirNow) st = *dirNow;
  if (!fresh || (!dirNow && stat(dir.c_str(), &st) != 0)) {
    gScans.erase(it);
    return;
  }
  std::string name = host.substr(p + 1);
  bool ok;
  const std::string cp = Rtl::Utf8ToCp866(name, &ok);
  std::string key = FoldKey(cp);
  // A name with an alias, or one that takes an alias's place, changes the aliases: scan again.
  if (NeedsAlias(name, ok, cp) || it->second.ByAlias.count(key)) {
    gScans.erase(it);
    return;
  }
  std::vector<std::string>& names = it->second.ByFold[key];
  auto pos = std::lower_bound(names.begin(), names.end(), name);
  bool there = pos != names.end() && *pos == name;
  if (added && !there) names.insert(pos, name);
  if (!added && there) names.erase(pos);
  if (names.empty()) it->second.ByFold.erase(key);
  it->second.MTime = st.st_mtim;
}

// After the layer added or removed a hidden entry (a temporary file) in the folder of Host: a scan
// that was current before stays current.
void NoteHiddenChange(const std::string& host, bool fresh) {
  std::size_t p = host.find_last_of('/');
  std::string dir = p == 0 ? "/" : host.substr(0, p);
  auto it = gScans.find(dir);
  if (it == gScans.end()) return;
  struct stat st;
  if (!fresh || stat(dir.c_str(), &st) != 0) {
    gScans.erase(it);
    return;
  }
  it->second.MTime = st.st_mtim;
}

// Whether the kept scan of the folder of Host is current (before a change by the layer).
bool ScanFresh(const std::string& host) {
  std::size_t p = host.find_last_of('/');
  std::string dir = p == 0 ? "/" : host.substr(0, p);
  auto it = gScans.find(dir);
  struct stat st;
  return it != gScans.end() && stat(dir.c_str(), &st) == 0 && SameTime(it->second.MTime, st.st_mtim);
}

// What the lookup of a name learnt about its last component, so that the operation that follows
// does not ask the host again: its lstat when the exact spelling exists, or that no entry of the
// folder matches in any spelling (the folder's scan is then current).
struct Lookup {
  bool Stat = false;
  struct stat St {};
  bool Absent = false;
};

// The entry of folder Dir whose name matches the CP866 component Comp case-insensitively:
// the exact spelling first, else the first match in byte order. Empty when there is none.
std::string FindEntry(const std::string& dir, std::string_view comp, bool& dirOk, Lookup& at) {
  dirOk = true;
  at = Lookup{};
  std::string exact = Rtl::Cp866ToUtf8(comp);
  std::string full = Join(dir, exact);
  if (lstat(full.c_str(), &at.St) == 0) {
    at.Stat = true;
    return exact;
  }
  const bool gone = errno == ENOENT;
  const FolderScan* f = Scan(dir);
  if (!f) { dirOk = false; return {}; }
  auto it = f->ByFold.find(FoldKey(comp));
  if (it != f->ByFold.end()) return it->second.front();
  auto alias = f->ByAlias.find(FoldKey(comp));
  if (alias != f->ByAlias.end()) return alias->second;
  at.Absent = gone;
  return {};
}

// The lstat of Host, from the lookup when it has it; false when there is no such entry.
bool LStatOf(const std::string& host, const Lookup& at, struct stat& st) {
  if (at.Stat) { st = at.St; return true; }
  if (at.Absent) { errno = ENOENT; return false; }
  return lstat(host.c_str(), &st) == 0;
}

int Slot(int handle) {
  int i = handle - FirstHandle;
  if (i < 0 || i >= static_cast<int>(gFds.size()) || gFds[i] < 0) return -1;
  return i;
}

int NewHandle(int fd) {
  for (std::size_t i = 0; i < gFds.size(); ++i)
    if (gFds[i] < 0) { gFds[i] = fd; return static_cast<int>(i) + FirstHandle; }
  if (gFds.size() >= MaxHandles) return -1;
  gFds.push_back(fd);
  return static_cast<int>(gFds.size()) - 1 + FirstHandle;
}

int OpenHost(const std::string& host, int flags, int& Handle, const Lookup& at) {
  Handle = -1;
  // A read-only file (no owner write bit) refuses writing for every user, root included, as
  // the DOS read-only attribute does. The entry the lookup saw is checked before the open; an
  // open that truncates looks at the file first, any other open for writing at the opened file.
  // Only regular files open: a folder, device, FIFO or socket refuses (5). The open itself never
  // blocks (a FIFO without a writer would wait for ever); the file is checked, then read.
  const bool writing = flags & (O_WRONLY | O_RDWR);
  const bool known = at.Absent || (at.Stat && !S_ISLNK(at.St.st_mode));
  if (known && !at.Absent && !S_ISREG(at.St.st_mode)) return 5;
  if (writing && known && !at.Absent && !(at.St.st_mode & S_IWUSR)) return 5;
  if (!known) {
    struct stat pre;
    if (stat(host.c_str(), &pre) == 0) {
      if (!S_ISREG(pre.st_mode)) return 5;
      if (writing && (flags & O_TRUNC) && !(pre.st_mode & S_IWUSR)) return 5;
    }
  }
  int fd = open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return ErrCode(errno);
  // A file longer than a Longint can count (2 GiB) is beyond every format of the system.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFFF ||
      (writing && !(flags & O_TRUNC) && !(st.st_mode & S_IWUSR))) {
    close(fd);
    return 5;
  }
  // O_NONBLOCK stays: on a regular file it changes nothing.
  int h = NewHandle(fd);
  if (h < 0) {
    close(fd);
    return 4;
  }
  Handle = h;
  return 0;
}

std::uint32_t DosTime(std::time_t t) {
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return 0;
  int year = tm.tm_year + 1900;
  if (year < 1980) return (1u << 21) | (1u << 16);  // 1 January 1980, 00:00:00
  if (year > 2107) year = 2107;
  return (static_cast<std::uint32_t>(year - 1980) << 25) | (static_cast<std::uint32_t>(tm.tm_mon + 1) << 21) |
         (static_cast<std::uint32_t>(tm.tm_mday) << 16) | (static_cast<std::uint32_t>(tm.tm_hour) << 11) |
         (static_cast<std::uint32_t>(tm.tm_min) << 5) | static_cast<std::uint32_t>(tm.tm_sec / 2);
}

std::string ToDos(const std::string& host) {
  std::string d = "C:";
  if (host.empty() || host == "/") return "C:\\";
  for (char c : host) d += c == '/' ? '\\' : c;
  return Rtl::Utf8ToCp866(d);
}

}  // namespace

void SetProgramArgv0(const char* Argv0) { gArgv0 = Argv0 ? Argv0 : ""; }

std::int32_t HeapSize() { return gHeapSize; }
void SetHeapSize(std::int32_t Bytes) { gHeapSize = Bytes < 0 ? 0 : Bytes; }

namespace {

// HostPath, also telling what the lookup learnt about the last component.
int Resolve(std::string_view DosName, std::string& Host, Lookup& at) {
  at = Lookup{};
  Host.clear();
  if (DosName.find('\0') != std::string_view::npos) return 3;
  std::string_view s = DosName;
  std::string cur;
  if (s.size() >= 2 && s[1] == ':') {
    if (!DriveExists(s[0])) return 3;
    s.remove_prefix(2);
    cur = (!s.empty() && IsSep(s[0])) ? "/" : HostCwd();  // "C:NAME" is relative to C:'s folder
  } else {
    cur = (!s.empty() && IsSep(s[0])) ? "/" : HostCwd();
  }
  std::vector<std::string_view> comps;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsSep(s[i])) ++i;
    std::size_t j = i;
    while (j < s.size() && !IsSep(s[j])) ++j;
    if (j > i) comps.push_back(s.substr(i, j - i));
    i = j;
  }
  for (std::size_t k = 0; k < comps.size(); ++k) {
    std::string_view c = comps[k];
    bool last = k + 1 == comps.size();
    if (c == ".") continue;
    if (c == "..") { cur = Parent(cur); continue; }
    bool dirOk;
    std::string name = FindEntry(cur, c, dirOk, at);
    if (!dirOk) return 3;
    if (name.empty()) {
      if (!last) return 3;
      name = Rtl::Cp866ToUtf8(c);
    }
    cur = Join(cur, name);
    if (!last && !IsDir(cur)) return 3;
  }
  // What was learnt is about the last component only ("." or ".." at the end leave nothing).
  if (comps.empty() || comps.back() == "." || comps.back() == "..") at = Lookup{};
  Host = cur;
  return 0;
}

}  // namespace

int HostPath(std::string_view DosName, std::string& Host) {
  Lookup at;
  return Resolve(DosName, Host, at);
}

int FileOpen(std::string_view DosName, OpenMode M, int& Handle) {
  Handle = -1;
  std::string host;
  Lookup at;
  if (int e = Resolve(DosName, host, at)) return e;
  if (at.Absent) return 2;
  int flags = M == OpenMode::Read ? O_RDONLY : M == OpenMode::Write ? O_WRONLY : O_RDWR;
  return OpenHost(host, flags, Handle, at);
}

namespace {
std::string_view LastComponent(std::string_view DosName) {
  std::size_t cut = DosName.find_last_of("\\/:");
  return cut == std::string_view::npos ? DosName : DosName.substr(cut + 1);
}
}  // namespace

bool ValidDosName(std::string_view Name) {
  std::size_t dot = Name.find('.');
  std::string_view base = Name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : Name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  for (char c : base)
    if (!DosChar(static_cast<unsigned char>(c))) return false;
  for (char c : ext)
    if (!DosChar(static_cast<unsigned char>(c))) return false;
  return true;
}

int FileCreate(std::string_view DosName, int& Handle) {
  Handle = -1;
  if (!ValidDosName(LastComponent(DosName))) return 3;
  std::string host;
  Lookup at;
  if (int e = Resolve(DosName, host, at)) return e;
  bool isNew, fresh;
  if (at.Absent) {  // the lookup has just scanned the folder
    isNew = fresh = true;
  } else if (at.Stat && !S_ISLNK(at.St.st_mode)) {
    if (S_ISDIR(at.St.st_mode)) return 5;
    isNew = fresh = false;
  } else {
    if (IsDir(host)) return 5;
    isNew = !Exists(host);
    fresh = isNew && ScanFresh(host);
  }
  int e = OpenHost(host, O_RDWR | O_CREAT | O_TRUNC, Handle, at);
  if (e == 0 && isNew) NoteChange(host, fresh, true);
  return e;
}

int FileRead(int Handle, void* Buf, std::uint32_t Count, std::uint32_t& Got) {
  Got = 0;
  int i = Slot(Handle);
  if (i < 0) return 6;
  auto* p = static_cast<unsigned char*>(Buf);
  while (Got < Count) {
    ssize_t n = read(gFds[i], p + Got, Count - Got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EBADF ? 6 : 30;
    }
    if (n == 0) break;
    Got += static_cast<std::uint32_t>(n);
  }
  return 0;
}

int FileWrite(int Handle, const void* Buf, std::uint32_t Count, std::uint32_t& Put) {
  Put = 0;
  int i = Slot(Handle);
  if (i < 0) return 6;
  const auto* p = static_cast<const unsigned char*>(Buf);
  while (Put < Count) {
    ssize_t n = write(gFds[i], p + Put, Count - Put);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSPC || errno == EDQUOT) return 0;  // disk full: a short count, as DOS gives
      return errno == EBADF ? 6 : 29;
    }
    Put += static_cast<std::uint32_t>(n);
  }
  return 0;
}

int FileSeek(int Handle, std::uint32_t Pos) {
  int i = Slot(Handle);
  if (i < 0) return 6;
  if (lseek(gFds[i], static_cast<off_t>(Pos), SEEK_SET) < 0) return ErrCode(errno);
  return 0;
}

int FileTell(int Handle, std::uint32_t& Pos) {
  Pos = 0;
  int i = Slot(Handle);
  if (i < 0) return 6;
  off_t p = lseek(gFds[i], 0, SEEK_CUR);
  if (p < 0) return ErrCode(errno);
  Pos = p > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<std::uint32_t>(p);
  return 0;
}

int FileSize(int Handle, std::uint32_t& Size) {
  Size = 0;
  int i = Slot(Handle);
  if (i < 0) return 6;
  struct stat st;
  if (fstat(gFds[i], &st) != 0) return ErrCode(errno);
  Size = st.st_size > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<std::uint32_t>(st.st_size);
  return 0;
}

int FileTruncate(int Handle) {
  int i = Slot(Handle);
  if (i < 0) return 6;
  off_t p = lseek(gFds[i], 0, SEEK_CUR);
  if (p < 0) return ErrCode(errno);
  if (ftruncate(gFds[i], p) != 0) return ErrCode(errno);
  return 0;
}

bool IsSaveHandle(int Handle);

int FileClose(int Handle) {
  int i = Slot(Handle);
  if (i < 0 || IsSaveHandle(Handle)) return 6;
  int fd = gFds[i];
  gFds[i] = -1;
  if (close(fd) != 0 && errno != EINTR) return ErrCode(errno);
  return 0;
}

int FileErase(std::string_view DosName) {
  std::string host;
  Lookup at;
  if (int e = Resolve(DosName, host, at)) return e;
  struct stat st;
  if (!LStatOf(host, at, st)) return ErrCode(errno);
  if (S_ISDIR(st.st_mode)) return 5;
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return 5;  // read-only, as DOS refuses
  bool fresh = ScanFresh(host);
  if (unlink(host.c_str()) != 0) return ErrCode(errno);  // a link goes, never its target
  NoteChange(host, fresh, false);
  return 0;
}

int FileRename(std::string_view OldDosName, std::string_view NewDosName) {
  std::string from, to;
  Lookup atFrom, atTo;
  if (int e = Resolve(OldDosName, from, atFrom)) return e;
  struct stat a;
  if (!LStatOf(from, atFrom, a)) return ErrCode(errno);
  if (int e = Resolve(NewDosName, to, atTo)) return e;
  struct stat b;
  if (LStatOf(to, atTo, b)) {
    bool same = a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    // An existing file is replaced in one step (a save renames its finished temporary file
    // over the old one); a folder never is.
    if (!same && (S_ISDIR(b.st_mode) || S_ISDIR(a.st_mode))) return 5;
  }
  const bool oneDir = Parent(from) == Parent(to);
  // A name found absent was looked up in a scan made just now.
  bool freshTo = atTo.Absent || ScanFresh(to);
  bool freshFrom = (oneDir && atTo.Absent) || ScanFresh(from);
  if (rename(from.c_str(), to.c_str()) != 0) return ErrCode(errno);
  if (from != to) {
    if (oneDir) {
      struct stat dirNow;
      const bool ok = freshFrom && stat(Parent(from).c_str(), &dirNow) == 0;
      NoteChange(from, ok, false, &dirNow);
      NoteChange(to, ok && freshTo, true, &dirNow);
    } else {
      NoteChange(from, freshFrom, false);
      NoteChange(to, freshTo, true);
    }
  }
  return 0;
}

int DirMake(std::string_view DosName) {
  std::string host;
  if (int e = HostPath(DosName, host)) return e;
  if (Exists(host)) return 5;
  bool fresh = ScanFresh(host);
  if (mkdir(host.c_str(), 0777) != 0) return errno == ENOENT ? 3 : ErrCode(errno);
  NoteChange(host, fresh, true);
  return 0;
}

int DirRemove(std::string_view DosName) {
  std::string host;
  if (int e = HostPath(DosName, host)) return e;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 3;
  char* real = realpath(host.c_str(), nullptr);
  bool isCwd = real && HostCwd() == real;
  std::free(real);
  if (isCwd) return 5;  // the current folder cannot be removed
  bool fresh = ScanFresh(host);
  if (rmdir(host.c_str()) != 0) return errno == ENOENT ? 3 : ErrCode(errno);
  NoteChange(host, fresh, false);
  return 0;
}

int DirChange(std::string_view DosName) {
  std::string host;
  if (int e = HostPath(DosName, host)) return e;
  if (!IsDir(host)) return 3;
  if (chdir(host.c_str()) != 0) return errno == EACCES ? 5 : 3;
  return 0;
}

int DirCurrent(std::string& DosPath) {
  DosPath = ToDos(HostCwd());
  return 0;
}

int DirList(std::string_view DosFolder, std::vector<DirEntry>& Entries) {
  Entries.clear();
  std::string host;
  if (int e = HostPath(DosFolder, host)) return e;
  DIR* d = opendir(host.c_str());
  if (!d) return errno == EACCES ? 5 : 3;
  const FolderScan* scan = nullptr;  // the aliases, read when a name needs one
  while (dirent* e = readdir(d)) {
    bool ok;
    std::string name = e->d_name;
    std::string cp = Rtl::Utf8ToCp866(name, &ok);
    if (IsSaveTemp(name)) continue;
    if (NeedsAlias(name, ok, cp)) {
      if (!scan) scan = Scan(host);
      auto a = scan ? scan->AliasOf.find(name) : std::map<std::string, std::string>::const_iterator();
      if (!scan || a == scan->AliasOf.end()) continue;  // made after the scan: the next listing has it
      cp = a->second;
    } else if (!ok) {
      continue;
    }
    DirEntry de{cp, 0, 0, 0, false, name};
    std::string full = Join(host, name);
    struct stat st;
    if (lstat(full.c_str(), &st) == 0) {
      de.Link = S_ISLNK(st.st_mode);
      if (de.Link) {
        struct stat t;
        if (stat(full.c_str(), &t) == 0) st = t;  // a link shows what it points to
      }
      if (S_ISDIR(st.st_mode)) {
        de.Attr |= 0x10;
      } else {
        de.Attr |= 0x20;
        if (!(st.st_mode & S_IWUSR)) de.Attr |= 0x01;
        de.Size = st.st_size > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<std::uint32_t>(st.st_size);
      }
      de.Time = DosTime(st.st_mtime);
    }
    if (name[0] == '.' && name != "." && name != "..") de.Attr |= 0x02;
    Entries.push_back(std::move(de));
  }
  closedir(d);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Safe saves.

namespace {

struct TSaveFile {
  std::string Temp;    // host path of the temporary file (empty while it is an unnamed file)
  std::string Target;  // host path of the target
  bool Unnamed = false;  // an unnamed file of the target's folder, linked in at the commit
  int Fd = -1;           // during the commit: the open unnamed file
};
std::map<int, TSaveFile> gSaves;  // by handle

// A fresh hidden name: the process, a serial number and the clock, mixed.
std::string TempName() {
  static std::uint64_t serial = 0;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::uint64_t z = (static_cast<std::uint64_t>(getpid()) << 40) ^ (++serial * 0x9E3779B97F4A7C15ull) ^
                    static_cast<std::uint64_t>(ts.tv_nsec) ^ (static_cast<std::uint64_t>(ts.tv_sec) << 20);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  char buf[TempNameLen + 1];
  std::snprintf(buf, sizeof buf, ".~$%016llx", static_cast<unsigned long long>(z));
  return buf;
}

// Whether /proc shows the process's open files: the way every host can give an unnamed file a name.
bool HaveProcFds() {
  static const bool proc = access("/proc/self/fd", F_OK) == 0;
  return proc;
}

// An open file as a path that linkat can give a name (null when /proc is not there).
const char* FdPath(int Fd, char (&Buf)[40]) {
  if (!HaveProcFds()) return nullptr;
  std::snprintf(Buf, sizeof Buf, "/proc/self/fd/%d", Fd);
  return Buf;
}

// Gives the open unnamed file Fd the name Host; like every link it never replaces an entry (EEXIST).
// Straight from the descriptor where the host allows that (newer kernels for the file's own opener,
// older ones for a privileged process), which spares the walk through /proc; else, and from then on,
// through its /proc path.
int LinkUnnamed(int Fd, const std::string& Host) {
  static bool direct = true;
  if (direct) {
    if (linkat(Fd, "", AT_FDCWD, Host.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM && errno != EACCES) return errno;
  }
  char buf[40];
  const char* from = FdPath(Fd, buf);
  if (!from) return ENOENT;
  if (linkat(AT_FDCWD, from, AT_FDCWD, Host.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
  direct = false;  // the descriptor alone was refused where its path was not
  return 0;
}

// A new unnamed file in the folder of Host (none where the file system or the host cannot make
// one): it has no entry at all until the commit links it in.
int NewUnnamed(const std::string& host, mode_t Mode) {
  if (!HaveProcFds()) return -1;
  return open(Parent(host).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, Mode);
}

// Creates a new hidden file beside Host; its path in Temp. With Fd null the entry is made by
// linking the existing file From (Host when empty) to the new name: an old file kept during a
// commit, or an unnamed file given a name.
int NewHidden(const std::string& host, std::string& Temp, int* Fd, mode_t Mode, const char* From = nullptr) {
  const std::string dir = Parent(host);
  const bool fresh = ScanFresh(host);
  for (int tries = 0; tries < 100; ++tries) {
    Temp = Join(dir, TempName());
    int r;
    if (Fd) {
      r = open(Temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode);
      if (r >= 0) *Fd = r;
    } else if (From) {
      r = linkat(AT_FDCWD, From, AT_FDCWD, Temp.c_str(), AT_SYMLINK_FOLLOW);
    } else {
      r = link(host.c_str(), Temp.c_str());
    }
    if (r >= 0) {
      NoteHiddenChange(Temp, fresh);
      return 0;
    }
    if (errno != EEXIST) return errno == ENOENT ? 3 : ErrCode(errno);
  }
  return 5;
}

void RemoveHidden(const std::string& Temp) {
  const bool fresh = ScanFresh(Temp);
  if (unlink(Temp.c_str()) == 0) NoteHiddenChange(Temp, fresh);
}

// Closes the temporary file of a save handle and forgets it; its entry stays.
TSaveFile Release(int Handle) {
  TSaveFile f;
  auto it = gSaves.find(Handle);
  if (it == gSaves.end()) return f;
  f = it->second;
  gSaves.erase(it);
  if (int i = Slot(Handle); i >= 0) {
    close(gFds[i]);
    gFds[i] = -1;
  }
  return f;
}

}  // namespace

bool IsSaveHandle(int Handle) { return gSaves.count(Handle) != 0; }

int SaveBegin(const std::vector<std::string>& DosTargets, std::vector<int>& Handles) {
  Handles.clear();
  struct TCheck {
    std::string Host, Folded;
    bool Exists = false;
    struct stat St {};
  };
  std::vector<TCheck> checks;
  for (const std::string& t : DosTargets) {
    if (!ValidDosName(LastComponent(t))) return 3;
    TCheck c;
    Lookup at;
    if (int e = Resolve(t, c.Host, at)) return e;
    struct stat st;
    if (at.Absent) {
      // The lookup found no entry in any spelling in a folder it has just read: a new file.
    } else if (stat(c.Host.c_str(), &st) == 0) {
      // What is in the target's place must be a file the save may replace.
      if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return 5;
      c.Exists = true;
      c.St = st;
    } else if (errno != ENOENT) {
      return ErrCode(errno);
    } else if (!IsDir(Parent(c.Host))) {
      return 3;
    }
    c.Folded = FoldKey(Rtl::Utf8ToCp866(c.Host));
    for (const TCheck& o : checks) {
      const bool same = o.Folded == c.Folded || (o.Exists && c.Exists && o.St.st_dev == c.St.st_dev &&
                                                 o.St.st_ino == c.St.st_ino);
      if (same) return 5;  // two files of one save in one place
    }
    checks.push_back(std::move(c));
  }
  for (const TCheck& c : checks) {
    std::string temp;
    int fd = NewUnnamed(c.Host, 0666);
    const bool unnamed = fd >= 0;
    int e = unnamed ? 0 : NewHidden(c.Host, temp, &fd, 0666);
    int h = -1;
    if (e == 0) {
      if (c.Exists) fchmod(fd, c.St.st_mode & 07777);  // the new file as private as the old one
      h = NewHandle(fd);
      if (h < 0) {
        close(fd);
        if (!unnamed) RemoveHidden(temp);
        e = 4;
      }
    }
    if (e != 0) {
      SaveAbort(Handles);
      Handles.clear();
      return e;
    }
    gSaves[h] = {temp, c.Host, unnamed};
    Handles.push_back(h);
  }
  return 0;
}

void SaveAbort(const std::vector<int>& Handles) {
  for (int h : Handles) {
    TSaveFile f = Release(h);
    if (!f.Temp.empty()) RemoveHidden(f.Temp);
  }
}

int SaveCommit(const std::vector<int>& Handles) {
  std::vector<TSaveFile> files;
  int e = 0;
  for (int h : Handles) {
    auto it = gSaves.find(h);
    if (it == gSaves.end()) {
      e = 6;
      continue;
    }
    int i = Slot(h);
    TSaveFile f = it->second;
    if (f.Unnamed && i >= 0) f.Fd = gFds[i];  // closed once it has its name
    else if (i >= 0 && close(gFds[i]) != 0 && errno != EINTR && e == 0) e = ErrCode(errno);
    if (i >= 0) gFds[i] = -1;
    files.push_back(f);
    gSaves.erase(it);
  }
  auto removeTemps = [&](std::size_t from) {
    for (std::size_t k = from; k < files.size(); ++k) {
      if (files[k].Fd >= 0) close(files[k].Fd);  // an unnamed file goes with its last handle
      files[k].Fd = -1;
      if (!files[k].Temp.empty()) RemoveHidden(files[k].Temp);
    }
  };
  // Puts file F in its target's place: a new target gets the unnamed file's first name at once
  // (linkat never replaces an entry); an old one is replaced by renaming a hidden name over it.
  auto place = [](TSaveFile& F) {
    if (F.Fd >= 0) {
      int err = LinkUnnamed(F.Fd, F.Target);
      if (err == EEXIST) {
        char buf[40];
        const char* from = FdPath(F.Fd, buf);
        err = from && NewHidden(F.Target, F.Temp, nullptr, 0, from) == 0 ? 0 : EIO;
      } else if (err == 0) {
        F.Temp.clear();
      }
      const int closed = close(F.Fd);
      F.Fd = -1;
      if (err != 0) return err;
      if (closed != 0 && errno != EINTR) {
        err = errno;
        if (F.Temp.empty()) unlink(F.Target.c_str());  // its data may be incomplete
        return err;
      }
      if (F.Temp.empty()) return 0;  // linked in under the target's name
    }
    return rename(F.Temp.c_str(), F.Target.c_str()) == 0 ? 0 : errno;
  };
  if (e != 0) {
    removeTemps(0);
    return e;
  }
  // With several files each old one is kept (a second name of the same file) until all are in place.
  std::vector<std::string> kept(files.size());
  std::vector<bool> existed(files.size());
  for (std::size_t k = 0; k < files.size(); ++k) {
    existed[k] = files.size() > 1 && Exists(files[k].Target);
    if (files.size() > 1 && existed[k] && NewHidden(files[k].Target, kept[k], nullptr, 0) != 0) kept[k].clear();
  }
  for (std::size_t k = 0; k < files.size(); ++k) {
    const bool fresh = ScanFresh(files[k].Target);
    const int err = place(files[k]);
    if (err == 0) {
      NoteChange(files[k].Target, fresh, true);
      continue;
    }
    e = ErrCode(err);
    removeTemps(k);
    for (std::size_t j = 0; j < k; ++j) {  // back to the old files
      const bool f = ScanFresh(files[j].Target);
      if (!kept[j].empty()) {
        if (rename(kept[j].c_str(), files[j].Target.c_str()) == 0) kept[j].clear();
        NoteHiddenChange(files[j].Target, f);
      } else if (!existed[j] && unlink(files[j].Target.c_str()) == 0) {
        NoteChange(files[j].Target, f, false);
      }
    }
    break;
  }
  for (const std::string& k : kept)
    if (!k.empty()) RemoveHidden(k);
  return e;
}

bool DriveExists(char Letter) { return Letter == 'C' || Letter == 'c'; }

std::string ProgramPath() {
  std::string path;
  if (gArgv0.find('/') != std::string::npos) {
    if (char* r = realpath(gArgv0.c_str(), nullptr)) {
      path = r;
      std::free(r);
    }
  }
  if (path.empty()) {
    std::vector<char> buf(4096);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n > 0) path.assign(buf.data(), static_cast<std::size_t>(n));
  }
  if (path.empty()) path = gArgv0;
  return ToDos(path);
}

void ConsoleLine(std::string_view Utf8Line, bool ToStderr) {
  std::FILE* f = ToStderr ? stderr : stdout;
  std::fwrite(Utf8Line.data(), 1, Utf8Line.size(), f);
  std::fputc('\n', f);
  std::fflush(f);
}

void Exit(int Code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(Code);
}

}  // namespace Platform
