// Player files: "players\player??.plr", one TPlayerInfo each, their names list, the sampling
// of a driven race, the rating and the driving time as text.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "controls/vgactrls.h"
#include "game/vorkat.h"

namespace Vorkat {

// The one record the whole program shares: ReadInfo replaces it, CountGame and CountStatistics add
// to it, GetRating reads it and WriteInfo stores it.
TPlayerInfo InfoAboutMe{};
// Reserved names: SaveInfo stores no record under them, and RaceStart compares the player's name
// with them to choose arrow control or bus 5.
const Rtl::String15 ArrowName = Rtl::CP("П.Л.Шпальник");
const Rtl::String15 HiddenBusName = Rtl::CP("Гудилка");

namespace {

// 32 bytes of name, six counters (48), LastCrash (1), 5 + 40 + 40 + 1 + 181 counters (2136) and
// Valid (1) make 2218. A changed field must change this sum, Encode and Decode together.
constexpr int InfoSize = 2218;
constexpr std::string_view PlayerMask = "players\\player??.plr";

// The record's bytes, field by field at their offsets.
void PutComp(Byte* P, Rtl::Comp C) {
  const auto u = static_cast<std::uint64_t>(C);
  // The lowest byte goes first on any machine: 258 is stored as 2, 1 and six zeros.
  for (int k = 0; k < 8; ++k) P[k] = static_cast<Byte>(u >> (8 * k));
}

Rtl::Comp GetComp(const Byte* P) {
  std::uint64_t u = 0;
  for (int k = 0; k < 8; ++k) u |= static_cast<std::uint64_t>(P[k]) << (8 * k);
  return static_cast<Rtl::Comp>(u);
}

// The counter arrays of the packed record, N elements at A, through their bytes.
void PutComps(Byte*& P, const void* A, int N) {
  for (int k = 0; k < N; ++k) {
    PutComp(P, CompAt(A, k));
    P += 8;
  }
}

void GetComps(const Byte*& P, void* A, int N) {
  for (int k = 0; k < N; ++k) {
    const Rtl::Comp c = GetComp(P);
    // A packed record may leave the array unaligned for 8-byte values, so each one is copied as
    // bytes.
    std::memcpy(static_cast<Byte*>(A) + 8 * k, &c, sizeof c);
    P += 8;
  }
}

void Encode(const TPlayerInfo& I, Byte Out[InfoSize]) {
  std::memcpy(Out, I.Name.S, 32);
  Byte* p = Out + 32;
  for (Rtl::Comp c : {I.Takts, I.Games, I.Fin, I.Exit, I.Success, I.Crashes}) {
    PutComp(p, c);
    p += 8;
  }
  *p++ = I.LastCrash ? 1 : 0;
  PutComps(p, &I.WasBus, 5);
  PutComps(p, &I.WasU, 40);
  PutComps(p, &I.WasT, 40);
  PutComp(p, I.WasN);
  p += 8;
  PutComps(p, &I.WasSpd, 181);
  *p = I.Valid ? 1 : 0;
}

void Decode(const Byte In[InfoSize], TPlayerInfo& I) {
  // The length byte comes from disk; a value above 31 would reach past the end of the name.
  I.Name.SetLength(In[0] > 31 ? 31 : In[0]);
  std::memcpy(I.Name.S + 1, In + 1, 31);
  const Byte* p = In + 32;
  const auto next = [&p]() {
    const Rtl::Comp c = GetComp(p);
    p += 8;
    return c;
  };
  I.Takts = next();
  I.Games = next();
  I.Fin = next();
  I.Exit = next();
  I.Success = next();
  I.Crashes = next();
  I.LastCrash = *p++ != 0;
  GetComps(p, &I.WasBus, 5);
  GetComps(p, &I.WasU, 40);
  GetComps(p, &I.WasT, 40);
  I.WasN = next();
  GetComps(p, &I.WasSpd, 181);
  I.Valid = *p != 0;
}

// The name stored in a player file (its first 32 bytes), "" when it cannot be read.
Rtl::String31 StoredName(std::string_view File) {
  Rtl::File f;
  Rtl::Assign(f, File);
  Rtl::Reset(f, 1);
  Rtl::String31 name;
  if (Rtl::IOResult() != 0) return name;
  Byte b[32];
  Word got = 0;
  Rtl::BlockRead(f, b, 32, &got);
  Rtl::Close(f);
  // Reading IOResult clears the status, so an error here does not spoil the next file operation.
  Rtl::IOResult();
  name.SetLength(b[0] > 31 ? 31 : b[0]);
  std::memcpy(name.S + 1, b + 1, 31);
  return name;
}

// The player files on disk, in the search's order: their names without the folder.
std::vector<std::string> PlayerFiles() {
  std::vector<std::string> files;
  Rtl::TSearchRec sr;
  Rtl::FindFirst(std::string(PlayerMask).c_str(), Rtl::AnyFile, sr);
  while (Rtl::DosError == 0) {
    // sr is reused by the next search step, so the name is copied; strnlen stops at the array's
    // end if no zero byte is found.
    if (!(sr.Attr & Rtl::Directory)) files.emplace_back(sr.Name, strnlen(sr.Name, sizeof sr.Name));
    Rtl::FindNext(sr);
  }
  return files;
}

// The two letters of the file of Name: from the list, else from the files on disk; "" if none.
std::string LettersOf(const VGACtrls::TList& Names, std::string_view Name) {
  // The list is tried first because the fallback has to open the player files one by one. In
  // "playerAB.plr" the letters stand at positions 6 and 7, hence the size test before substr.
  for (int i = 0; i < Names.Count; ++i)
    if (Names.Items[i] && Names.Items[i]->View() == Name) return ItemLetters(*Names.Items[i]);
  for (const std::string& f : PlayerFiles())
    if (f.size() >= 8 && StoredName("players\\" + f).View() == Name) return f.substr(6, 2);
  return "";
}

// A character that may stand in a DOS file name.
Boolean NameChar(Byte C) {
  if (C <= 32 || C == 127) return false;
  return std::string_view("\"*+,./:;<=>?[\\]|").find(static_cast<char>(C)) == std::string_view::npos;
}

Boolean Special(const Rtl::String31& Name) { return Name == ArrowName || Name == HiddenBusName; }

}  // namespace

Rtl::Comp Inc(Rtl::Comp C) {
  // A full counter stays at its maximum, as adding 1 would overflow.
  return C < std::numeric_limits<Rtl::Comp>::max() ? C + 1 : C;
}

Rtl::String PlayerFileName(std::string_view Letters) {
  return Rtl::String("players\\player" + std::string(Letters) + ".plr");
}

std::string ItemLetters(const VGACtrls::TShortString& Item) {
  // A String15 ends at index 15, so the letters GetAllNames puts at 17 and 18 lie behind the name
  // and are not part of its text.
  return std::string{static_cast<char>(Item[17]), static_cast<char>(Item[18])};
}

void ReadInfo(const Rtl::String& FileName) {
  // Cleared first, so a missing or unreadable file leaves an empty record, which is then marked
  // valid like a loaded one.
  InfoAboutMe = TPlayerInfo{};
  if (FileName.Length() > 0) {
    Rtl::File f;
    Rtl::Assign(f, FileName.View());
    Rtl::Reset(f, InfoSize);
    if (Rtl::IOResult() == 0) {
      // Zeroed beforehand, so bytes the read does not deliver decode as zero.
      Byte buf[InfoSize] = {};
      Word got = 0;
      Rtl::BlockRead(f, buf, 1, &got);
      Rtl::Close(f);
      if (Rtl::IOResult() == 0) Decode(buf, InfoAboutMe);
    }
  }
  InfoAboutMe.Valid = true;
}

void WriteInfo(const Rtl::String& FileName) {
  Byte buf[InfoSize];
  Encode(InfoAboutMe, buf);
  // Written whole as a new file and put in place only when complete (the safe save).
  Rtl::IOResult();
  Rtl::TSafeSave S;
  // The caller learns of no failure: without BeginSave nothing is written, and after a failed
  // SaveWrite there is no CommitSave.
  if (!Rtl::BeginSave(S, {FileName.View()})) return;
  if (Rtl::SaveWrite(S, 0, buf, InfoSize)) Rtl::CommitSave(S);
  Rtl::IOResult();
}

void SaveInfo(VGACtrls::TList& Names) {
  if (Special(InfoAboutMe.Name)) return;
  std::string letters = LettersOf(Names, InfoAboutMe.Name.View());
  if (letters.empty()) {
    // The first free pair: the second letter A..Z, then the first letter advances.
    int first = 'A', second = 'A';
    for (;;) {
      letters = {static_cast<char>(first), static_cast<char>(second)};
      if (!VGACtrls::IsFile(PlayerFileName(letters))) break;
      if (++second > 'Z') {
        second = 'A';
        // Characters unfit for a file name are skipped: after ZZ comes ^A, since NameChar refuses
        // the three codes between Z and ^. Past 255 the search gives up and nothing is saved.
        do ++first;
        while (first <= 255 && !NameChar(static_cast<Byte>(first)));
        if (first > 255) return;
      }
    }
  }
  WriteInfo(PlayerFileName(letters));
}

void GetAllNames(VGACtrls::TList& Names) {
  VGACtrls::ClearList(Names);
  for (const std::string& f : PlayerFiles()) {
    // Each file is loaded into InfoAboutMe, so the selected player's record is lost; save it
    // before this call and load it again with ReadPlayer afterwards.
    ReadInfo(Rtl::String("players\\" + f));
    if (Names.Count >= VGACtrls::ListCapacity()) continue;
    VGACtrls::AddList(Names, Rtl::String15(InfoAboutMe.Name));
    // The new item is last only until SortList runs, so its letters must be set here.
    VGACtrls::TShortString& item = *Names.Items[Names.Count - 1];
    item[17] = f.size() > 6 ? static_cast<Rtl::Char>(f[6]) : 0;
    item[18] = f.size() > 7 ? static_cast<Rtl::Char>(f[7]) : 0;
  }
  VGACtrls::SortList(Names, 0, static_cast<Integer>(Names.Count - 1));
}

void ReadPlayer(VGACtrls::TList& Names, const Rtl::String15& Name) {
  const std::string letters = LettersOf(Names, Name.View());
  // A name without a file starts with an empty record, and SaveInfo finds it a file later.
  ReadInfo(letters.empty() ? Rtl::String() : PlayerFileName(letters));
  InfoAboutMe.Name = Name;
}

void CountGame() {
  InfoAboutMe.Games = Inc(InfoAboutMe.Games);
  const Byte b = BusObj::Bus.Name;
  // WasBus has five cells; a game on bus 5 still counts in Games but in no bus share.
  if (b < 5) InfoAboutMe.WasBus[b] = Inc(InfoAboutMe.WasBus[b]);
}

void CountStatistics() {
  if (!HumanControl || IsArrowControl) return;
  TPlayerInfo& I = InfoAboutMe;
  // At this limit the whole sample is dropped, so the time and the histograms stop together.
  if (I.Takts >= 999999999) return;
  I.Takts += 1;
  if (BusObj::Bus.Fired || BusObj::Bus.Crashed) {
    // A breakdown lasts many samples but counts once; the next one counts only after a sample with
    // the bus neither Fired nor Crashed.
    if (!I.LastCrash) {
      I.LastCrash = true;
      I.Crashes = Inc(I.Crashes);
    }
  } else {
    I.LastCrash = false;
  }
  // The clamp keeps the indexes below within 0..39. Row 0 is accelerator cell 39 and row 159 cell
  // 0; row 320 is brake cell 0 and row 479 cell 39; the rows between count as WasN.
  const int my = VGACtrls::My < 0 ? 0 : (VGACtrls::My > 479 ? 479 : VGACtrls::My);
  if (my < 160)
    I.WasU[39 - my / 4] = Inc(I.WasU[39 - my / 4]);
  else if (my < 320)
    I.WasN = Inc(I.WasN);
  else
    I.WasT[my / 4 - 80] = Inc(I.WasT[my / 4 - 80]);
  const double v = BusObj::Bus.Speed * 20;
  // Reverse counts like forward: a Speed of -4.53 gives 90.6 and lands in cell 91. Samples above
  // 180 enter no speed cell.
  const double k = std::nearbyint(v < 0 ? -v : v);
  if (k <= 180) I.WasSpd[static_cast<int>(k)] = Inc(I.WasSpd[static_cast<int>(k)]);
}

double GetRating() {
  const TPlayerInfo& I = InfoAboutMe;
  // A and B gather the points earned with the pedals and the speed, C and D the most that could be
  // earned.
  double A = 0, B = 0, C = 0, D = 0;
  for (int i = 0; i <= 39; ++i) {
    // Harder pedalling weighs more and earns less: cell 0 weighs 0.5 and earns all of it, cell 39
    // weighs 79 / 80 and earns nothing.
    const double w = (i + 40) * static_cast<double>(I.WasU[i]) / 80;
    const double q = (39 - i) / 39.0;
    A += w * (q * q);
    C += w;
  }
  A += static_cast<double>(I.WasN);
  C += static_cast<double>(I.WasN);
  for (int i = 0; i <= 13; ++i) {
    const double w = (i + 40) * static_cast<double>(I.WasT[i]) / 80;
    const double q = (14 - i) / 14.0;
    A += w * (q * q);
    C += w;
  }
  // Braking from cell 14 on earns nothing but still raises the possible total, so it lowers the
  // rating.
  for (int i = 14; i <= 39; ++i) C += (i + 40) * static_cast<double>(I.WasT[i]) / 80;
  // The speed factor climbs from 2 / 3 at 0 to 1 at 50, then drops from 0.9 at 51 to 0 at 60;
  // faster samples count in D alone.
  for (int k = 0; k <= 50; ++k) B += (k + 100) * static_cast<double>(I.WasSpd[k]) / 150;
  for (int k = 51; k <= 60; ++k) B += (60 - k) * static_cast<double>(I.WasSpd[k]) / 10;
  for (int k = 0; k <= 180; ++k) D += static_cast<double>(I.WasSpd[k]);
  // Pedals weigh three times as much as speed; with no samples the rating is 0.
  double R = 3 * C + D > 0 ? (3 * A + B) / (3 * C + D) : 0;
  if (I.Takts > 0) {
    const double t = static_cast<double>(I.Takts);
    // Each crash costs 5000 Takts: 2 crashes in 50000 leave 80% of R. Too many make it negative,
    // which becomes 0 below.
    R = (t - 5000 * static_cast<double>(I.Crashes)) * R / t;
  }
  if (R < 0 || std::isnan(R)) R = 0;
  return R;
}

Rtl::String ToTime(Rtl::Comp n) {
  double sd = std::nearbyint(static_cast<double>(n) * BusObj::DTime);
  // Casting a double outside the 64-bit range is undefined, so it is limited first.
  if (sd > 9e18) sd = 9e18;
  if (sd < -9e18) sd = -9e18;
  const auto s = static_cast<std::int64_t>(sd);
  const std::int64_t h = s / 3600;
  // 3725 seconds give h = 1, m = 125 / 60 = 2 and sec = 5, shown as 1:02:05; the hours are not
  // padded.
  const std::int64_t m = (s - 3600 * h) / 60;
  const std::int64_t sec = s - 60 * (s / 60);
  auto two = [](std::int64_t v) {
    std::string t = std::to_string(v);
    return t.size() < 2 ? "0" + t : t;
  };
  return Rtl::String(std::to_string(h) + ":" + two(m) + ":" + two(sec));
}

}  // namespace Vorkat
