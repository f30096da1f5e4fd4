// The input poll and its global state, case and layout conversions, Alt codes, file helpers.
#include <algorithm>
#include <string_view>

#include "controls/vgactrls.h"
#include "platform/platform.h"

namespace VGACtrls {

// Turns the platform's mouse and keyboard into global state that the controls read, and holds the
// character, Alt code and file helpers they share. GetInputState makes one poll: it derives button
// edges from the previous state, reads one key, applies the chosen layout and advances the
// counters. Key presses, edges and timers are therefore measured in polls, and an extra call
// within a pass would lose them.
Rtl::TProgram Copy = Rtl::TProgram::Editor;

Integer Mx = 0, My = 0;
Boolean LMouse = false, RMouse = false;
Boolean LDown = false, RDown = false;
Boolean LRel = false, RRel = false;
Boolean LDblCl = false;
Char Key = 0;
Char ScanKey = 0;
// Double-click window in polls. At 0 no double click is reported.
Byte DblClTime = 0;
// 255 means that no click is being timed.
Byte DblTimer = 255;
TCharSet DelayKeys;
TCharSet DelayScanKeys;
// Number of polls for which a key from DelayKeys or DelayScanKeys stays visible after one press.
Byte DelayCom = 0;
Byte DelayTimer = 0;
Boolean OverWrite = false;
TLangMode LangMode = lmDef;
Byte Period = 0;
TCharSet HotKeys;
Byte DefKeys = 0;
Boolean CloseWanted = false;

void DialogsInit();  // dialogs.cpp: the document hooks, FN, the drive table

void UnitInit() {
  Mx = My = 0;
  LMouse = RMouse = LDown = RDown = LRel = RRel = LDblCl = false;
  Key = ScanKey = 0;
  DblClTime = 0;
  DblTimer = 255;
  DelayKeys.reset();
  DelayScanKeys.reset();
  DelayCom = DelayTimer = 0;
  OverWrite = false;
  LangMode = lmDef;
  Period = 0;
  HotKeys.reset();
  DefKeys = 0;
  CloseWanted = false;
  DialogsInit();
}

void GetInputState() {
  Platform::PumpEvents();
  // Stays set until UnitInit, so nested dialogs each see it and close in turn.
  if (Platform::TakeClose()) CloseWanted = true;
  const Boolean wasL = LMouse, wasR = RMouse;
  bool l = false, r = false;
  Platform::GetMouse(Mx, My, l, r);
  LMouse = l;
  RMouse = r;
  // Edges come from comparing with the previous poll, so each lasts for a single poll.
  LRel = wasL && !LMouse;
  RRel = wasR && !RMouse;
  LDown = !wasL && LMouse;
  RDown = !wasR && RMouse;

  if (Platform::KeyPressed()) {
    // A zero announces an extended key, whose scan code is the next value.
    Key = Platform::ReadKey();
    if (Key == 0 && Platform::KeyPressed())
      ScanKey = Platform::ReadKey();
    else
      ScanKey = 0;
    DelayTimer = DelayCom;
  } else if (DelayTimer == 0) {
    Key = 0;
    ScanKey = 0;
  }
  // With DelayCom 3 the press sets 3, and this poll and the next two count it down to 0; the poll
  // after that clears the key. Keys outside both sets last one poll.
  if (DelayTimer > 0) {
    if (DelayKeys.test(Key) || DelayScanKeys.test(ScanKey))
      --DelayTimer;
    else
      DelayTimer = 0;
  }
  while (Platform::KeyPressed()) Platform::ReadKey();

  if (ScanKey == skInsert)
    OverWrite = !OverWrite;
  else if (ScanKey == skAltF1)
    LangMode = LangMode == lmEn ? lmDef : lmEn;
  else if (ScanKey == skAltF2)
    LangMode = LangMode == lmRus ? lmDef : lmRus;
  if (LangMode == lmEn)
    Key = RusToEn(Key);
  else if (LangMode == lmRus)
    Key = EnToRus(Key);

  ++Period;
  if (Period == 32) Period = 0;

  // With DblClTime 5, a second press within the next five polls is a double click. A timer that
  // reached 0 is retired one poll later.
  if (DblTimer == 0) DblTimer = 255;
  if (DblTimer < 255) --DblTimer;
  LDblCl = false;
  if (LDown) {
    if (DblTimer == 255)
      DblTimer = DblClTime;
    else
      LDblCl = true;
  }
}

void MouseZone(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  // The corners may come in any order.
  Platform::SetMouseRange(std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2));
}

void GetMouseXY() {
  // The buttons are read but dropped, so the edges of the next GetInputState stay correct.
  bool l = false, r = false;
  Platform::GetMouse(Mx, My, l, r);
}

void SetMouseXY() { Platform::SetMousePos(Mx, My); }

Char UpCase(Char C) {
  if (C >= 'a' && C <= 'z') return static_cast<Char>(C - 32);
  // In code page 866 the small Cyrillic letters lie in two blocks, hence two offsets: 160 becomes
  // 128, and 224 becomes 144.
  if (C >= 160 && C <= 175) return static_cast<Char>(C - 32);
  if (C >= 224 && C <= 239) return static_cast<Char>(C - 80);
  if (C == 241) return 240;
  return C;
}

Char DownCase(Char C) {
  if (C >= 'A' && C <= 'Z') return static_cast<Char>(C + 32);
  if (C >= 128 && C <= 143) return static_cast<Char>(C + 32);
  if (C >= 144 && C <= 159) return static_cast<Char>(C + 80);
  if (C == 240) return 241;
  return C;
}

namespace {
// Each character of RusFrom sits on the same key as the character of EnTo at its place.
constexpr auto RusFrom =
    Rtl::CP("\",./:;?АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюяЁ№");
constexpr auto EnTo =
    Rtl::CP("@?/|^$&F<DULT:PBQRKVYJGHCNEA{WXIO}SM\">Zf,dult;pbqrkvyjghcnea[wxio]sm'.z~#");
// The tables are paired by position, so a character added to one needs a partner in the other.
static_assert(RusFrom.Len == EnTo.Len);
constexpr Char SmallYo = 241, Grave = 96;
}  // namespace

Char RusToEn(Char C) {
  // This pair is handled outside the tables, here and in EnToRus.
  if (C == SmallYo) return Grave;
  for (std::size_t i = 0; i < RusFrom.Len; ++i)
    if (RusFrom.B[i] == C) return EnTo.B[i];
  return C;
}

Char EnToRus(Char C) {
  if (C == Grave) return SmallYo;
  for (std::size_t i = 0; i < EnTo.Len; ++i)
    if (EnTo.B[i] == C) return RusFrom.B[i];
  return C;
}

Char GetAltKey(Char C) {
  // A Cyrillic letter gives the Alt code of the Latin letter on the same key. Characters other
  // than letters and digits give 0.
  C = RusToEn(UpCase(C));
  if (C >= 'A' && C <= 'Z') return skAltChar[C - 'A'];
  if (C >= '0' && C <= '9') return skAltNumber[C - '0'];
  return 0;
}

Rtl::String FltToStrL(double f, Integer m, Integer n) { return Rtl::RealToStr(f, m, n); }

// Record size 1 makes sizes and block reads count bytes. An error from closing is discarded, so
// IOResult afterwards tells about the Reset.
void ByteReset(Rtl::File& F) {
  if (F.Mode != Rtl::FileMode::Closed) {
    Rtl::Close(F);
    Rtl::IOResult();
  }
  Rtl::Reset(F, 1);
}

void CharReset(Rtl::File& F) { ByteReset(F); }

Boolean IsFile(const Rtl::String& FileName) {
  Rtl::File F;
  Rtl::Assign(F, FileName.View());
  ByteReset(F);
  const Integer code = Rtl::IOResult();
  if (code == 0) {
    Rtl::Close(F);
    Rtl::IOResult();
    return true;
  }
  // Codes 2 and 3 mean file or path not found. Other errors, such as denied access, count as an
  // existing file, so TrySaveAs still asks.
  return code != 2 && code != 3;
}

Rtl::String Strng(const Char* S, std::size_t Size) {
  Rtl::String r;
  // Stops at a zero, at Size or after 12 characters, so the field needs no closing zero.
  for (std::size_t i = 0; i < Size && i < 12 && S[i] != 0; ++i) r += S[i];
  return r;
}

}  // namespace VGACtrls
