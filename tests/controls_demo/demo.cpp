// A test program of the controls toolkit: one screen with every control, a list, and buttons that
// open the message box, the file dialogs and the help viewer. Each action prints one line on
// standard output ("ready" once the screen is shown, "bye" at the end).
//   controls_demo [FONT [HELPFILE]]
#include <string>

#include "controls/vgactrls.h"
#include "graphics/vgagraph.h"
#include "platform/platform.h"
#include "runtime/rtl.h"

using namespace VGACtrls;

namespace {

void Say(const std::string& Line) { Rtl::WriteLn(Line); }

// Builds a caption whose key name stands between two control pairs, a zero byte followed by a code
// byte. Before brings the opening bracket and the closing one is added here: "Q" gives 0, 14, 'Q',
// 0, 17, ')'. The zero bytes are data, so the result must travel with its length, not as a C
// string.
std::string Hot(std::string_view Before, std::string_view K) {
  std::string s(Before);
  s += '\0';
  s += char(14);
  s += K;
  s += '\0';
  s += char(17);
  s += ')';
  return s;
}

TButton MakeButton(int X1, int Y1, int X2, int Y2, std::string_view Caption, Char HotKey, Byte Default = 0) {
  TButton b;
  b.Caption = Caption;
  b.HotKey = HotKey;
  b.Default = Default;
  b.Rect = {true, static_cast<Integer>(X1), static_cast<Integer>(Y1), static_cast<Integer>(X2),
            static_cast<Integer>(Y2)};
  return b;
}

// Owns the controls and the last status line. The constructor sets their state without drawing;
// Screen draws them, and Run polls them and reports what changed.
struct Demo {
  TButton btHelp, btMsg, btOpen, btSave, btExit, btText;
  TCheckBox cbFlag;
  TEdit edText, edNumber;
  TButtonGroup grChoice;
  TTrackBar tbLevel;
  TList ltItems;
  Rtl::String HelpFile = "controls.f1";
  // Passed to both file dialogs and kept between them, while the file name starts empty each time.
  Rtl::String Path = "";
  Rtl::String Status = "";

  Demo() {
    btHelp = MakeButton(20, 30, 139, 49, Hot(Rtl::CP("Помощь (").View(), "F1"), skF1);
    btMsg = MakeButton(150, 30, 269, 49, Hot(Rtl::CP("Вопрос (").View(), "Q"), GetAltKey('Q'));
    btOpen = MakeButton(280, 30, 399, 49, Hot(Rtl::CP("Открыть (").View(), "O"), GetAltKey('O'));
    btSave = MakeButton(410, 30, 529, 49, Hot(Rtl::CP("Сохран. (").View(), "S"), GetAltKey('S'));
    // The length 3 is needed: without it the string would end at its leading zero byte.
    btExit = MakeButton(540, 30, 619, 49, std::string("\0\x0F\x0F", 3) + std::string(Rtl::CP("Выход").View()), 0, 1);
    btText = MakeButton(220, 70, 359, 89, Rtl::CP("Кнопка\rв две строки").View(), 0);
    cbFlag.Rect = {true, 20, 70, 200, 87};
    cbFlag.Caption = Rtl::CP("Флажок");
    edText.Rect = {true, 20, 100, 200, 115};
    edText.Caption = Rtl::CP("Текст");
    edText.MaxLen = 20;
    edText.Position = 1;
    edNumber.Rect = {true, 20, 125, 100, 140};
    edNumber.Caption = "123";
    edNumber.Mode = emInt;
    edNumber.MaxLen = 5;
    grChoice.Enabled = true;
    // The steps match the layout below, three buttons to a row: the right-hand neighbour is index
    // + 1, the one underneath index + 3.
    grChoice.CRight = 1;
    grChoice.CDown = 3;
    // Must come before the loop, which writes through the Buttons pointers; the destructor sets
    // the size back to 0.
    SetSizeGroup(grChoice, 6);
    for (int i = 0; i < 6; ++i) {
      TButton& b = *grChoice.Buttons[i];
      // Column i % 3, row i / 3: i = 4 gives x 275 to 325, y 135 to 154 and the caption "5".
      b = MakeButton(220 + 55 * (i % 3), 110 + 25 * (i / 3), 270 + 55 * (i % 3), 129 + 25 * (i / 3),
                     std::string(1, static_cast<char>('1' + i)), 0);
    }
    grChoice.Buttons[4]->Rect.Enabled = false;
    tbLevel.Rect = {true, 20, 170, 239, 189};
    tbLevel.Min = 1;
    tbLevel.Max = 99;
    tbLevel.Position = 50;
    tbLevel.Color = 15;
    ltItems.Rect = {true, 400, 70, 619, 300};
    ltItems.Caption = Rtl::CP("Список:");
    for (int i = 1; i <= 40; ++i) {
      Rtl::String s = Rtl::CP("Строка ");
      s += Rtl::IntToStr(i);
      if (i % 5 == 0) {
        // Every fifth row, eight of the 40, gets a control pair in its text; the explicit length 4
        // carries the zero byte along.
        s += std::string_view("\0\x0E *", 4);
      }
      AddList(ltItems, s);
    }
  }
  ~Demo() {
    ClearList(ltItems);
    SetSizeGroup(grChoice, 0);
  }

  // Rebuilds the whole picture, at the start and after each dialog or the help viewer. The shared
  // key state is cleared first, before the controls are shown again.
  void Screen() {
    HotKeys.reset();
    DefKeys = 0;
    VGAGraph::ClearBuffer();
    OutTextXY(20, 8, Rtl::CP("Элементы управления"), 14);
    for (TButton* b : {&btHelp, &btMsg, &btOpen, &btSave, &btExit}) ShowButton(*b);
    ShowButton(btText);
    ShowBox(cbFlag);
    ShowEdit(edText);
    ShowEdit(edNumber);
    ShowGroup(grChoice);
    ShowTrackBar(tbLevel, true);
    ShowList(ltItems);
    ShowStatus();
  }

  void ShowStatus() {
    // Wipes the old line, so a shorter text leaves no remains of a longer one.
    VGAGraph::Bar(20, 450, 619, 470, 0);
    OutTextXY(20, 455, Status, 15);
  }

  void SetStatus(const std::string& Line) {
    // Kept so that Screen can draw the line again.
    Status = std::string_view(Line);
    ShowStatus();
    Say(Line);
  }

  void Run() {
    Screen();
    bool first = true;
    // Taken before the loop, so the starting state is not reported as a change.
    Integer lastIndex = ltItems.Index, lastGroup = grChoice.Index, lastTrack = tbLevel.Position;
    bool lastBox = cbFlag.Checked;
    for (;;) {
      VGAGraph::GetBuf(Mx, My);
      VGAGraph::PutMouse(Mx, My);
      VGAGraph::OutBuffer(VGAGraph::GetMaxY);
      // Undoes PutMouse at the same Mx and My once the picture is out, before input is read and
      // controls are drawn again.
      VGAGraph::PutBuf(Mx, My);
      if (first) Say("ready");
      first = false;
      GetInputState();
      CheckBox(cbFlag);
      CheckEdit(edText);
      CheckEdit(edNumber);
      CheckGroup(grChoice);
      CheckTrackBar(tbLevel);
      CheckList(ltItems);
      if (ClickButton(btText)) SetStatus("text button");
      if (cbFlag.Checked != lastBox) SetStatus(std::string("box ") + (cbFlag.Checked ? "1" : "0"));
      if (grChoice.Index != lastGroup) SetStatus("group " + std::to_string(grChoice.Index));
      if (tbLevel.Position != lastTrack) SetStatus("track " + std::to_string(tbLevel.Position));
      if (ltItems.Index != lastIndex) SetStatus("list " + std::to_string(ltItems.Index));
      if (ltItems.DblSel >= 0) SetStatus("chosen " + std::to_string(ltItems.DblSel));
      // Updated after all the comparisons and before any exit or dialog, so one change gives one
      // line.
      lastBox = cbFlag.Checked;
      lastGroup = grChoice.Index;
      lastTrack = tbLevel.Position;
      lastIndex = ltItems.Index;
      // Tested after the change reports, so those of the last pass are still printed.
      if (ClickButton(btExit)) break;
      if (ClickButton(btHelp)) {
        Say("help");
        Help(HelpFile);
        Screen();
        SetStatus("help closed");
      } else if (ClickButton(btMsg)) {
        Say("question");
        const TAnswer a = Answer(Rtl::CP("Сохранить изменения в документе перед выходом из программы?"),
                                 qYesNoCancel, 300);
        Screen();
        SetStatus("answer " + std::to_string(int(a)));
      } else if (ClickButton(btOpen) || ClickButton(btSave)) {
        // The condition above does not keep which button was hit, so the save button's own state
        // decides.
        const bool save = btSave.Clicked > 0;
        Say(save ? "save dialog" : "open dialog");
        Rtl::String name;
        const bool ok = save ? SaveFile("map", Path, name) : OpenFile("map", Path, name);
        Screen();
        // The line holds the action, 1 or 0 for the result, then path and name joined without a
        // separator.
        SetStatus(std::string(save ? "save " : "open ") + (ok ? "1 " : "0 ") + Rtl::Cp866ToUtf8(Path.View()) +
                  Rtl::Cp866ToUtf8(name.View()));
      }
      // Holds the loop to at most one pass per tick.
      Platform::WaitTickChange(Platform::Ticks());
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  Rtl::Startup(argc, argv, "controls_demo", "[FONT [HELP]]");
  Copy = Rtl::TProgram::Editor;
  DblClTime = 6;
  VGAGraph::InitGraph(VGAGraph::VGA_640X480);
  if (Rtl::ParamCount() >= 1) VGAGraph::ReadCharTable(Rtl::ParamStr(1));
  MouseZone(0, 0, 639, 479);
  {
    // The block ends the controls' life before the graphics are closed.
    Demo d;
    if (Rtl::ParamCount() >= 2) d.HelpFile = Rtl::ParamStr(2);
    d.Run();
  }
  VGAGraph::CloseGraph();
  Say("bye");
  return 0;
}
