// Directory search with the DOS rules. A search lists its folder once, at FindFirst, and keeps
// the matching entries in a table of open searches; TSearchRec.Fill holds the slot and a serial
// number, so a copied or stale record cannot reach another search's entries.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/internal.h"
#include "runtime/rtl.h"

namespace Rtl {

Integer DosError = 0;

namespace {

struct TSearch {
  std::uint32_t Serial = 0;  // 0: free slot
  std::vector<Platform::DirEntry> Found;
  std::size_t Next = 0;
};

// Searches that are never run to their end hold a slot; the oldest is reused when all are taken.
constexpr std::size_t MaxSearches = 64;
std::vector<TSearch> gSearches;
std::uint32_t gSerial = 0;

unsigned char Up(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xA0 && c <= 0xAF) return static_cast<unsigned char>(c - 0x20);
  if (c >= 0xE0 && c <= 0xEF) return static_cast<unsigned char>(c - 0x50);
  if (c == 0xF1) return 0xF0;
  return c;
}

// A name as the 11 characters of a DOS directory entry: 8 of name, 3 of extension, blank-padded.
// False when it does not fit 8.3 (empty name, a part too long, more than one dot).
bool Fields(std::string_view n, std::string& out) {
  out.assign(11, ' ');
  if (n == "." || n == "..") {
    for (std::size_t i = 0; i < n.size(); ++i) out[i] = '.';
    return true;
  }
  std::size_t dot = n.find('.');
  std::string_view base = n.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : n.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string_view::npos)
    return false;
  for (std::size_t i = 0; i < base.size(); ++i) out[i] = static_cast<char>(Up(static_cast<unsigned char>(base[i])));
  for (std::size_t i = 0; i < ext.size(); ++i) out[8 + i] = static_cast<char>(Up(static_cast<unsigned char>(ext[i])));
  return true;
}

// A pattern as 11 characters: "*" fills the rest of its part with "?", the rest is blank-padded.
void PatternFields(std::string_view p, std::string& out) {
  out.assign(11, ' ');
  std::size_t dot = p.find('.');
  std::string_view base = p.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : p.substr(dot + 1);
  auto fill = [&](std::string_view part, std::size_t at, std::size_t width) {
    for (std::size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (std::size_t k = i; k < width; ++k) out[at + k] = '?';
        return;
      }
      out[at + i] = static_cast<char>(Up(static_cast<unsigned char>(part[i])));
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
}

// "?" matches any character, the blank padding included, so "AB?" also finds "AB", as in DOS.
bool Matches(const std::string& pat, const std::string& name) {
  for (std::size_t i = 0; i < 11; ++i)
    if (pat[i] != '?' && pat[i] != name[i]) return false;
  return true;
}

void Store(TSearchRec& F, std::uint32_t slot, std::uint32_t serial) {
  for (int i = 0; i < 4; ++i) {
    F.Fill[i] = static_cast<Byte>(slot >> (8 * i));
    F.Fill[4 + i] = static_cast<Byte>(serial >> (8 * i));
  }
}

TSearch* Lookup(const TSearchRec& F, std::uint32_t& slot) {
  slot = 0;
  std::uint32_t serial = 0;
  for (int i = 0; i < 4; ++i) {
    slot |= static_cast<std::uint32_t>(F.Fill[i]) << (8 * i);
    serial |= static_cast<std::uint32_t>(F.Fill[4 + i]) << (8 * i);
  }
  if (serial == 0 || slot >= gSearches.size() || gSearches[slot].Serial != serial) return nullptr;
  return &gSearches[slot];
}

// Reports the next entry of search S into F, or ends the search with 18.
void Report(TSearch* S, std::uint32_t slot, TSearchRec& F) {
  if (!S || S->Next >= S->Found.size()) {
    if (S) *S = TSearch();
    Store(F, 0, 0);
    DosError = 18;
    return;
  }
  const Platform::DirEntry& e = S->Found[S->Next++];
  F.Attr = e.Attr;
  F.Time = static_cast<Longint>(e.Time);
  F.Size = static_cast<Longint>(e.Size);
  std::memset(F.Name, 0, sizeof F.Name);
  std::memcpy(F.Name, e.Name.data(), std::min(e.Name.size(), sizeof F.Name - 1));
  Store(F, slot, S->Serial);
  DosError = 0;
}

}  // namespace

void FindFirst(const char* Path, Word Attr, TSearchRec& F) {
  std::string_view path = Path ? Path : "";
  std::size_t cut = path.find_last_of("\\/:");
  std::string folder(cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1));
  std::string_view mask = cut == std::string_view::npos ? path : path.substr(cut + 1);
  std::vector<Platform::DirEntry> all;
  if (Platform::DirList(folder, all) != 0) {
    Store(F, 0, 0);
    DosError = 3;
    return;
  }
  std::string hostFolder;
  Platform::HostPath(folder, hostFolder);
  bool atRoot = hostFolder == "/";  // a DOS root folder has no "." and ".."
  std::string pat, fields;
  PatternFields(mask, pat);
  TSearch s;
  for (Platform::DirEntry& e : all) {
    if (atRoot && (e.Name == "." || e.Name == "..")) continue;
    // Hidden host names start with a dot; the rest of the name is matched as its DOS name.
    bool hidden = (e.Attr & Hidden) != 0;
    std::string_view dosName = hidden ? std::string_view(e.Name).substr(1) : std::string_view(e.Name);
    if (e.Name.size() > 12 || !Fields(dosName, fields)) continue;
    if ((e.Attr & (Hidden | SysFile | Directory)) & ~Attr) continue;
    if (!Matches(pat, fields)) continue;
    s.Found.push_back(std::move(e));
  }
  // The host lists a folder in no stable order; searches report entries sorted by name
  // ("." and ".." first), so lists look the same on every machine.
  std::sort(s.Found.begin(), s.Found.end(), [](const Platform::DirEntry& a, const Platform::DirEntry& b) {
    bool ad = a.Name == "." || a.Name == "..", bd = b.Name == "." || b.Name == "..";
    if (ad != bd) return ad;
    return a.Name < b.Name;
  });
  if (s.Found.empty()) {  // nothing matched: "no more files", as DOS reports a wildcard search
    Store(F, 0, 0);
    DosError = 18;
    return;
  }
  std::uint32_t slot = 0;
  for (; slot < gSearches.size(); ++slot)
    if (gSearches[slot].Serial == 0) break;
  if (slot == gSearches.size()) {
    if (gSearches.size() < MaxSearches) {
      gSearches.emplace_back();
    } else {
      std::uint32_t oldest = 0;
      for (std::uint32_t i = 1; i < gSearches.size(); ++i)
        if (gSearches[i].Serial < gSearches[oldest].Serial) oldest = i;
      slot = oldest;
    }
  }
  if (++gSerial == 0) gSerial = 1;
  s.Serial = gSerial;
  gSearches[slot] = std::move(s);
  Report(&gSearches[slot], slot, F);
}

void ResetSearches() {
  gSearches.clear();
  DosError = 0;
}

void FindNext(TSearchRec& F) {
  std::uint32_t slot;
  TSearch* s = Lookup(F, slot);
  Report(s, slot, F);
}

Boolean IsLink(std::string_view DosName) {
  // The entry the name maps to, looked up in its folder's listing by its spelling on disk.
  std::string host;
  if (Platform::HostPath(DosName, host) != 0 || host == "/") return false;
  std::size_t cut = host.find_last_of('/');
  const std::string onDisk = host.substr(cut + 1);
  std::string folder = Utf8ToCp866(host.substr(0, cut + 1));
  std::string dosFolder = "C:";
  for (char c : folder) dosFolder += c == '/' ? '\\' : c;
  std::vector<Platform::DirEntry> all;
  if (Platform::DirList(dosFolder, all) != 0) return false;
  for (const Platform::DirEntry& e : all)
    if (e.HostName == onDisk) return e.Link;
  return false;
}

}  // namespace Rtl
