// The player information screen: counters, bus shares, the three smoothed histograms, the
// rating and the level of the selected player.
#include <string>

#include "controls/vgactrls.h"
#include "game/vorkat.h"
#include "graphics/vgagraph.h"

namespace Vorkat {

using namespace VGACtrls;

namespace {

Rtl::String Txt(std::string_view A, std::string_view B = "", std::string_view C = "") {
  return Rtl::String(std::string(A) + std::string(B) + std::string(C));
}

std::string Num(Rtl::Comp C) { return Rtl::IntToStr(C).Str(); }
std::string Fixed(double V, int Decimals) { return Rtl::RealToStr(V, 0, Decimals).Str(); }

// S[j] = the sum of Was[i] over the i of 0..Last with |i - j| <= 2.
void Smooth(const void* Was, int Last, double* S) {
  // The sums stay undivided because Bars scales by the largest one. Near the ends fewer cells
  // count: S[0] adds just Was[0], Was[1] and Was[2]. S needs room for Last + 1 values.
  for (int j = 0; j <= Last; ++j) {
    S[j] = 0;
    for (int i = j - 2; i <= j + 2; ++i)
      if (i >= 0 && i <= Last) S[j] += static_cast<double>(CompAt(Was, i));
  }
}

// Bars of the smoothed histogram S over Rows rows (two a cell), the light end at the bottom.
void Bars(const double* S, int Cells, int Rows, Integer X, Integer Bottom, double Width) {
  // The largest shown cell gets a bar of Width pixels, so each histogram has its own scale and bar
  // lengths of two histograms do not compare.
  double M = 0;
  for (int j = 0; j < Cells; ++j)
    if (S[j] > M) M = S[j];
  // An empty histogram draws nothing, which also keeps the division by M away from zero.
  if (M <= 0) return;
  for (int q = 0; q < Rows; ++q) {
    // Rows must not exceed 2 * Cells, or this reads past the cells that set the scale.
    const double v = S[q / 2];
    if (v > 0)
      VGAGraph::HorLine(X, static_cast<Integer>(X + Rtl::Round(v * Width / M)), static_cast<Integer>(Bottom - q), 14);
  }
}

}  // namespace

void DrawPlayerInfo() {
  const TPlayerInfo& I = InfoAboutMe;
  VGACtrls::Rectangle(40, 40, 599, 439, 15);
  VGAGraph::Bar(41, 41, 598, 438, 0);
  VGACtrls::Rectangle(42, 42, 597, 437, 15);

  double U[40], T[40], V[180];
  Smooth(&I.WasU, 39, U);
  Smooth(&I.WasT, 39, T);
  Smooth(&I.WasSpd, 179, V);

  OutTextXY(50, 50, Txt(Rtl::CP("Имя: "), I.Name.View()), 15);
  OutTextXY(50, 58, Txt(Rtl::CP("Игр: "), Num(I.Games)), 15);
  OutTextXY(50, 66, Txt(Rtl::CP("Доехал трассу до конца: "), Num(I.Fin), Rtl::CP(" раз(а)")), 15);
  OutTextXY(50, 74, Txt(Rtl::CP("Доехал идеально: "), Num(I.Success), Rtl::CP(" раз(а)")), 15);
  OutTextXY(50, 82, Txt(Rtl::CP("Поломок: "), Num(I.Crashes)), 15);
  OutTextXY(50, 90, Txt(Rtl::CP("Общее время: "), ToTime(I.Takts).View()), 15);

  OutTextXY(330, 50, Rtl::CP("Использование автобусов:"), 15);
  double total = 0;
  for (int i = 0; i < 5; ++i) total += static_cast<double>(CompAt(&I.WasBus, i));
  // With no games counted, each bus shows 0% instead of the result of 0 / 0.
  if (total == 0) total = 1;
  for (int i = 0; i < 5; ++i)
    OutTextXY(340, static_cast<Integer>(58 + 8 * i),
              Txt(BusObj::BusNames[i].View(), ": ", Fixed(static_cast<double>(I.WasBus[i]) / total * 100, 0) + "%"),
              15);

  OutTextXY(50, 105, Rtl::CP("Использование педали газа: "), 15);
  OutTextXY(330, 105, Rtl::CP("Использование педали тормоза: "), 15);
  // A step of 0.25 is 10 cells, or 20 pixel rows, so the labels keep pace with the 80 rows of
  // Bars.
  for (int k = 0; k <= 4; ++k) {
    const Rtl::String label = Txt(Fixed(k / 4.0, 2));
    OutTextXY(60, static_cast<Integer>(195 - 20 * k), label, 15);
    OutTextXY(340, static_cast<Integer>(195 - 20 * k), label, 15);
  }
  Bars(U, 40, 80, 100, 199, 200);
  Bars(T, 40, 80, 380, 199, 200);

  OutTextXY(50, 210, Rtl::CP("Скорость (скорости, большие 90, не показываются): "), 15);
  for (int k = 0; k <= 9; ++k) OutTextXY(60, static_cast<Integer>(404 - 20 * k), Txt(std::to_string(10 * k)), 15);
  Bars(V, 90, 180, 100, 408, 400);

  // The level grows with both rating and driving time: a rating of 0.5 after 44000 Takts gives 0.5
  // * 44000 / 22000 + 1 = 2.
  const double r = GetRating();
  OutTextXY(50, 420, Txt(Rtl::CP("Оценка стиля езды: "), Fixed(r * 100, 0)), 15);
  OutTextXY(330, 420, Txt(Rtl::CP("Уровень: "), Fixed(r * static_cast<double>(I.Takts) / 22000 + 1, 0)), 15);
}

void ShowPlayerInfo() {
  HotKeys.reset();
  DefKeys = 0;
  DrawPlayerInfo();
  TButton btOk;
  // The explicit length 3 keeps the leading zero byte; without it the string would end there and
  // be empty.
  btOk.Caption = std::string("\0\x0E\x0E", 3) + std::string(Rtl::CP("Ладно").View());
  btOk.Default = 3;
  btOk.Rect = {true, 510, 399, 589, 418};
  ShowButton(btOk);
  const Byte savedDelay = DelayCom;
  DelayCom = 0;
  Key = ScanKey = 0;
  // CloseWanted ends the loop but is not cleared here, so DelayCom is restored on this way out
  // too.
  do TickedPoll();
  while (!ClickButton(btOk) && !CloseWanted);
  DelayCom = savedDelay;
}

}  // namespace Vorkat
