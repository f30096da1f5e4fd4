// Storing a run as a record, the save dialog after a finish that may be saved, and the check
// that an opponent's record still reaches the finish of the loaded track.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "controls/vgactrls.h"
#include "game/vorkat.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"

namespace Vorkat {

using namespace VGACtrls;

namespace {

const Rtl::String TmpRec = "tmp.rec";

Rtl::String S(std::string_view V) { return Rtl::String(V); }

// The folder part of a DOS name, with its last "\" (empty when there is none).
std::string FolderOf(std::string_view Name) {
  const std::size_t p = Name.find_last_of("\\/:");
  return p == std::string_view::npos ? std::string() : std::string(Name.substr(0, p + 1));
}

Boolean CantSave() {
  Answer(Rtl::CP("Не удаётся сохранить запись!"), qOK, 300);
  return false;
}

// Count bytes of the open file F from its position into To; false when it ends before or fails.
Boolean ReadBytes(Rtl::File& F, Byte* To, std::size_t Count) {
  while (Count > 0) {
    const Word n = static_cast<Word>(std::min<std::size_t>(Count, 0xFFFF));  // a block count is a Word
    Word got = 0;
    Rtl::BlockRead(F, To, n, &got);
    if (Rtl::IOResult() != 0 || got != n) return false;
    To += n;
    Count -= n;
  }
  return true;
}

}  // namespace

Boolean StoreRecord(const Rtl::String& FileName) {
  const std::string name = FileName.Str();
  const std::string folder = FolderOf(name);
  // A name with nothing before its extension cannot be made on DOS.
  const std::string base = name.substr(folder.size());
  if (base.empty() || base[0] == '.') return CantSave();

  // "tmp.rec" must hold this run and nothing else (a stale one would head the record).
  Rtl::File cmds;
  Rtl::Assign(cmds, TmpRec.View());
  VGACtrls::ByteReset(cmds);
  if (Rtl::IOResult() != 0) return CantSave();
  const Longint cmdBytes = 4 * static_cast<Longint>(Gamer->Takts);
  Boolean ok = Rtl::FileSize(cmds) == cmdBytes && Rtl::IOResult() == 0;

  // The record's four files are the track's as the map unit saves it (which sorts the loaded
  // track's lines), with the header and the commands behind the map file; each is written in one
  // piece, all four in one save and put in place together.
  std::vector<Byte> data[4];
  std::size_t mapBytes = 0;
  if (ok) {
    Models::MapFiles(data);
    mapBytes = data[0].size();
    WriteRecordTo(data[0]);
    const std::size_t at = data[0].size();
    data[0].resize(at + static_cast<std::size_t>(cmdBytes));
    ok = ReadBytes(cmds, data[0].data() + at, static_cast<std::size_t>(cmdBytes));
  }
  Rtl::Close(cmds);
  Rtl::IOResult();

  if (ok) {
    const std::string targets[4] = {name, Models::CompanionName(FileName, "D3D"),
                                    Models::CompanionName(FileName, "RCM"), Models::CompanionName(FileName, "RCT")};
    const std::string_view t[4] = {targets[0], targets[1], targets[2], targets[3]};
    Rtl::TSafeSave save;
    ok = Rtl::BeginSave(save, t, 4);
    for (int k = 0; k < 4 && ok; ++k)
      ok = Rtl::SaveWrite(save, k, data[k].data(), static_cast<std::uint32_t>(data[k].size()));
    // Read back: the map, the header and every command of the run.
    const Longint want = static_cast<Longint>(mapBytes) + 34 + Gamer->Name.Length() + cmdBytes;
    ok = ok && Rtl::FileSize(save.F[0]) == want && Rtl::IOResult() == 0;
    ok = ok && Rtl::CommitSave(save);
    if (!ok) Rtl::AbortSave(save);
  }
  return ok ? true : CantSave();
}

void SaveRecordDialog() {
  TList ltFiles;
  ltFiles.Rect = {true, 220, 125, 419, 339};
  ltFiles.Caption = Rtl::CP("файлы:");
  ltFiles.Index = 0;
  ltFiles.Selected = false;
  AddFiles(ltFiles, "records\\*.rcr", Rtl::AnyFile);

  auto cutName = [](std::string_view V) {
    const int p = Rtl::Pos(".", V);
    return p > 0 ? Rtl::Copy(V, 1, p - 1) : S(V);
  };
  TEdit edFile;
  edFile.Rect = {true, 220, 341, 385, 356};
  edFile.MaxLen = 8;
  edFile.Mode = emFile;
  edFile.Selected = true;
  edFile.Position = 1;
  edFile.Caption = cutName(OnlyName(FileName).View());

  TButton btSave, btCancel;
  btSave.Caption = std::string("\0\x0E\x0E", 3) + std::string(Rtl::CP("Сохранить").View());
  btSave.Default = 2;
  btSave.Rect = {true, 220, 362, 318, 379};
  btCancel.Caption = std::string("\0\x0F\x0F", 3) + std::string(Rtl::CP("Отмена").View());
  btCancel.Default = 1;
  btCancel.Rect = {true, 321, 362, 419, 379};

  auto screen = [&]() {
    HotKeys.reset();
    DefKeys = 0;
    VGAGraph::ClearBuffer();
    VGACtrls::Rectangle(200, 80, 439, 399, 15);
    VGACtrls::Rectangle(202, 82, 437, 397, 15);
    MidTextXY(320, 100, Rtl::CP("Вы идеально проехали карту!"), 15);
    MidTextXY(320, 108, Rtl::CP("Вы можете сохранить запись"), 15);
    ShowList(ltFiles);
    ShowEdit(edFile);
    ShowButton(btSave);
    ShowButton(btCancel);
    OutTextXY(388, 345, ".rcr", 15);
  };

  const Char savedDelay = DelayCom;
  DelayCom = 0;
  Key = ScanKey = 0;
  screen();
  for (;;) {
    TickedPoll();
    CheckList(ltFiles);
    if (ltFiles.Selected && ltFiles.Index >= 0 && ltFiles.Index < ltFiles.Count) {
      edFile.Caption = cutName(ltFiles.Items[ltFiles.Index]->View());
      edFile.Position = 1;
      FillRect(edFile.Rect);
      ShowEdit(edFile);
    }
    CheckEdit(edFile);
    if (Key == kTab) {
      ltFiles.Selected = !ltFiles.Selected;
      edFile.Selected = !ltFiles.Selected;
      Period = 0;
      ReShowText(ltFiles);
      ShowCur(edFile, edFile.Selected);
    }
    // Closing the window: the run is dropped only after the question; a second close while it
    // is open leaves at once. Either way the program then leaves.
    if (CloseWanted) {
      CloseWanted = false;
      if (Answer(Rtl::String(Rtl::CP("Вы действительно хотите выйти?")), qYesNo, 200) == aYes || CloseWanted) {
        Leaving = true;
        break;
      }
      screen();
      continue;
    }
    if (ClickButton(btCancel)) break;
    if (ClickButton(btSave)) {
      const Rtl::String file = S("records\\" + edFile.Caption.Str() + ".rcr");
      if (IsFile(file) && Answer(Rtl::CP("Такой файл уже есть! Заменить?"), qYesNo, 300) == aNo) {
        screen();
        continue;
      }
      if (StoreRecord(file)) break;
      Answer(Rtl::CP("Не удаётся сохранить запись!"), qOK, 300);
      screen();
    }
  }
  DelayCom = savedDelay;
  ClearList(ltFiles);
}

Boolean CheckRecord() {
  using BusObj::Bus;
  using VGAGraph::PutPixel;
  VGACtrls::Rectangle(220, 120, 419, 359, 15);
  VGAGraph::Bar(221, 121, 418, 358, 0);
  VGACtrls::Rectangle(222, 122, 417, 357, 15);
  MidTextXY(320, 146, Rtl::CP("проверка записи..."), 14);
  MidTextXY(320, 154, Rtl::CP("ESC - прервать"), 14);
  Models::ShowMinimap(240, 180, 400, 340, Models::smAll);
  VGAGraph::OutBuffer(VGAGraph::GetMaxY);

  Bus.StartRan = TrRacer->StartRan;
  const BusObj::TWeather kept = BusObj::Weather;
  BusObj::Weather = TrRacer->Wth;
  BusObj::BusInit(TrRacer->Bus);
  BusObj::Weather = kept;
  BusObj::GamerBuf->Pos = opponentSeek;
  const Models::TStart start = Models::Map.DataL->Start;
  Bus.X = start.X;
  Bus.Y = start.Y;
  Bus.Angle = -start.Angle;
  Gamer->Takts = 0;
  BusObj::GamerBuf->Count = 0;
  Boolean aborted = false, crash = false, won = false;
  const std::string opp = OppFileName.Str();
  constexpr Integer NoCircle = -32768;
  Integer shownCx = NoCircle, shownCy = NoCircle;  // the circle on the display
  Longint shownDots = 0;
  do {
    BusObj::GetAccRt(opp, false, BusObj::GamerBuf);
    BusObj::Move(false);
    Gamer->Takts += 1;
    if (Gamer->Takts % 128 == 0 && TrRacer->Takts > 0) {
      const Longint k = Rtl::Round(static_cast<double>(Gamer->Takts) * 40 / TrRacer->Takts);
      for (Longint i = 0; i < k; ++i) PutPixel(static_cast<Integer>(240 + 4 * i), 166, 15);
      GetInputState();
      if (Key == kEsc || CloseWanted) aborted = true;
      const Models::TBigMap& m = Models::Map;
      const Integer cx = static_cast<Integer>(240 + Rtl::Round((Bus.X - m.ShXMap) * m.ScaleMap));
      const Integer cy = static_cast<Integer>(180 + Rtl::Round((Bus.Y - m.ShYMap) * m.ScaleMap));
      Byte under[9][9];
      for (int dy = 0; dy < 9; ++dy)
        for (int dx = 0; dx < 9; ++dx) under[dy][dx] = VGAGraph::GetPixel(cx - 4 + dx, cy - 4 + dy);
      VGAGraph::Circle(cx, cy, 4, 9);
      // Only the rows changed since the last output: the dots when there are more, the circle
      // taken away and the new one (one band when they touch; nothing when it stayed).
      if (k != shownDots) VGAGraph::OutRows(166, 166);
      shownDots = k;
      if (cx != shownCx || cy != shownCy) {
        if (shownCy != NoCircle && std::abs(shownCy - cy) > 9) VGAGraph::OutRows(shownCy - 4, shownCy + 4);
        if (shownCy != NoCircle && std::abs(shownCy - cy) <= 9)
          VGAGraph::OutRows(std::min(shownCy, cy) - 4, std::max(shownCy, cy) + 4);
        else
          VGAGraph::OutRows(cy - 4, cy + 4);
      }
      shownCx = cx;
      shownCy = cy;
      for (int dy = 0; dy < 9; ++dy)
        for (int dx = 0; dx < 9; ++dx) PutPixel(cx - 4 + dx, cy - 4 + dy, under[dy][dx]);
    }
    crash = BusObj::FastCrash(Bus.X, Bus.Y, Bus.Angle);
    won = BusObj::Win();
  } while (!won && !crash && Gamer->Takts < TrRacer->Takts && !aborted);
  CheckAborted = aborted;
  return won && !crash;
}

}  // namespace Vorkat
