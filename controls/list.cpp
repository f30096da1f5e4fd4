// The scrolling list: geometry, drawing, one poll of mouse and keys, and the item operations.
#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "controls/vgactrls.h"
#include "graphics/vgagraph.h"

namespace VGACtrls {

namespace {

const Rtl::String ArrowUp = "\x1E";    // upward triangle
const Rtl::String ArrowDown = "\x1F";  // downward triangle

Integer I16(Longint v) { return static_cast<Integer>(v); }

// This is the distance between the two edges, one less than the number of pixel rows.
Longint Height(const TList& L) { return L.Rect.Y2 - L.Rect.Y1; }
// Rows are 8 pixels apart and ShY is a scroll offset in pixels, not rows: with Y1 = 100 and ShY =
// 8, row 2 starts at 100 + 11 + 16 - 8 = 119.
Longint RowY(const TList& L, Longint i) { return L.Rect.Y1 + 11 + 8 * i - L.ShY; }
// A row counts as visible when its top lies in Y1 + 11 .. Y2 - 11. Nothing clips a row that is
// partly out of the band, so ReShowText skips it as a whole.
Boolean RowVisible(const TList& L, Longint i) {
  const Longint y = RowY(L, i);
  return L.Rect.Y1 + 10 < y && y < L.Rect.Y2 - 10;
}
Longint RowRight(const TList& L) { return L.MaxShY > 0 ? L.Rect.X2 - 17 : L.Rect.X2 - 2; }
// The distance the thumb can travel. It turns negative in a list too low for the smallest thumb,
// which ShowPos and the drag code test for.
Longint TrackRange(const TList& L) { return Height(L) - 39 - L.SizeOfSpl; }
// Maps ShY 0..MaxShY onto the thumb's travel. It divides by MaxShY, so callers must first make
// sure that MaxShY is above 0.
Longint ThumbTop(const TList& L) {
  return L.Rect.Y1 + 21 + (static_cast<Longint>(L.ShY) * TrackRange(L)) / L.MaxShY;
}
Boolean ValidIndex(const TList& L) { return L.Index >= 0 && L.Index < L.Count; }

// The order matters: ShowPos finds the thumb from the current ShY, so the old thumb must be erased
// before ShY changes. ReShowText clears the rows but not the scroll bar's strip, and would leave
// the old thumb standing.
void SetShY(TList& L, Longint v) {
  ShowPos(L, false);
  L.ShY = I16(v);
  ReShowText(L);
}

// The two arrow boxes, raised (Pressed false) or sunken with the arrow moved by one pixel.
void ArrowBox(const TList& L, bool Upper, bool Pressed) {
  const Integer x2 = L.Rect.X2;
  const Longint top = Upper ? L.Rect.Y1 + 5 : L.Rect.Y2 - 14;
  if (Pressed)
    Rectangle2(I16(x2 - 14), I16(top), I16(x2 - 2), I16(top + 12), 15);
  else
    Rectangle(I16(x2 - 14), I16(top), I16(x2 - 2), I16(top + 12), 15);
  // Clears the inside first, as the arrow of the other state sits one pixel away and would show
  // through.
  VGAGraph::Bar(I16(x2 - 13), I16(top + 1), I16(x2 - 3), I16(top + 11), 0);
  const Integer d = Pressed ? 1 : 0;
  OutTextXY(I16(x2 - 11 + d), I16(top + 3 + d), Upper ? ArrowUp : ArrowDown, 15);
}

}  // namespace

Integer ListCapacity() { return Copy == Rtl::TProgram::BlurTool ? 256 : MaxListItems; }

// Derives MaxShY and SizeOfSpl from the rectangle and Count. The item operations below change
// Count without touching these two, so the list has to be shown again before its scrolling fits
// the new contents.
void ShowList(TList& List) {
  const Byte fc = List.Rect.Enabled ? 15 : 7;
  OrderRect(List.Rect);
  const TRect& r = List.Rect;
  const Longint H = Height(List);
  // The scroll that puts the last row's top at Y2 - 11, the lowest visible place. With H = 100 and
  // 20 items it is 152 + 22 - 100 = 74. A negative result means that the rows fit, and becomes 0,
  // which also stands for "no scroll bar".
  Longint maxShY = 8 * (static_cast<Longint>(List.Count) - 1) + 22 - H;
  List.MaxShY = I16(maxShY < 0 ? 0 : maxShY);
  Longint spl = H - 39;
  // The thumb's share of the track is the visible band's share of the rows: for H = 100 and 20
  // items, 78 * 61 / 152 = 31. One item or none would make the divisor zero or negative, hence the
  // test.
  if (List.Count > 1) spl = std::min<Longint>((H - 22) * (H - 39) / (8 * (static_cast<Longint>(List.Count) - 1)), H - 39);
  // At least 11, so that the three grip lines of ShowPos fit inside the thumb.
  List.SizeOfSpl = I16(std::max<Longint>(spl, 11));

  Rectangle2(r.X1, I16(r.Y1 + 3), r.X2, r.Y2, fc);
  // The caption sits on the top edge of the frame, so the frame is blanked beneath it, 8 pixels
  // for each character.
  const Longint capEnd = r.X1 + 6 + 8 * List.Caption.Length();
  VGAGraph::HorLine(I16(r.X1 + 3), I16(capEnd), I16(r.Y1 + 3), 0);
  VGAGraph::HorLine(I16(r.X1 + 3), I16(capEnd), I16(r.Y1 + 4), 0);
  if (List.MaxShY > 0) {
    VGAGraph::VertLine(I16(r.X2 - 16), I16(r.Y1 + 5), I16(r.Y2 - 2), fc);
    VGAGraph::HorLine(I16(r.X2 - 16), I16(r.X2 - 2), I16(r.Y1 + 19), fc);
    VGAGraph::HorLine(I16(r.X2 - 16), I16(r.X2 - 2), I16(r.Y2 - 16), fc);
    Rectangle(I16(r.X2 - 14), I16(r.Y1 + 5), I16(r.X2 - 2), I16(r.Y1 + 17), 15);
    Rectangle(I16(r.X2 - 14), I16(r.Y2 - 14), I16(r.X2 - 2), I16(r.Y2 - 2), 15);
    OutTextXY(I16(r.X2 - 11), I16(r.Y1 + 8), ArrowUp, fc);
    OutTextXY(I16(r.X2 - 11), I16(r.Y2 - 11), ArrowDown, fc);
  }
  ReShowText(List);
}

void ReShowText(TList& List) {
  const TRect& r = List.Rect;
  const bool en = r.Enabled;
  const Byte cc = en ? (List.Selected ? 14 : 15) : (List.Selected ? 0 : 7);
  OutTextXY(I16(r.X1 + 5), r.Y1, List.Caption, cc);
  const Longint R = RowRight(List);
  // Wipes the band so that rows which have scrolled away or been deleted do not remain.
  VGAGraph::Bar(I16(r.X1 + 2), I16(r.Y1 + 8), I16(R), I16(r.Y2 - 1), 0);
  for (Longint i = 0; i < List.Count && i < MaxListItems; ++i) {
    if (!RowVisible(List, i) || !List.Items[i]) continue;
    const Integer y = I16(RowY(List, i));
    // With the focus the chosen row is an inverted bar; without it the row differs by its text
    // colour alone.
    if (i == List.Index && List.Selected) {
      VGAGraph::Bar(I16(r.X1 + 2), y, I16(R), I16(y + 8), 15);
      VGAGraph::COutTextXY(I16(r.X1 + 4), y, *List.Items[i], 7);
    } else {
      const Byte c = i == List.Index ? 14 : (en ? 15 : 7);
      COutTextXY(I16(r.X1 + 4), y, *List.Items[i], c);
    }
  }
  ShowPos(List, true);
}

// Draws or erases the thumb at the place that ShY gives now, so an erasing call must come before
// ShY is changed.
void ShowPos(TList& List, Boolean Show) {
  // The first test also keeps ThumbTop from dividing by zero. A disabled list gets no thumb, but
  // erasing one is still allowed.
  if (List.MaxShY <= 0 || (Show && !List.Rect.Enabled) || TrackRange(List) < 0) return;
  const Integer x2 = List.Rect.X2;
  const Longint T = ThumbTop(List);
  const Longint B = T + List.SizeOfSpl;
  if (!Show) {
    VGAGraph::Bar(I16(x2 - 14), I16(T), I16(x2 - 2), I16(B), 0);
    return;
  }
  Rectangle(I16(x2 - 14), I16(T), I16(x2 - 2), I16(B), 15);
  const Longint M = T + List.SizeOfSpl / 2;
  // Three grip lines, each with a grey line one pixel lower and further right as its shadow.
  for (int d : {-3, 0, 3}) VGAGraph::HorLine(I16(x2 - 11), I16(x2 - 5), I16(M + d), 15);
  for (int d : {-2, 1, 4}) VGAGraph::HorLine(I16(x2 - 10), I16(x2 - 4), I16(M + d), 7);
}

// Handles one poll: focus first, then the mouse, then the keys, all from the current input state.
// DblSel is reset on each poll of an enabled list, so the caller must read it before the next
// call.
void CheckList(TList& List) {
  if (!List.Rect.Enabled) return;
  const TRect& r = List.Rect;
  List.DblSel = -1;
  // Raises both arrows again; the mouse code below sinks one anew while it is still held.
  if (List.Selected && List.MaxShY > 0) {
    ArrowBox(List, true, false);
    ArrowBox(List, false, false);
  }
  // Taken before the input moves anything. If the chosen row was already scrolled out of view, the
  // keys do not pull the view along with it.
  const Boolean hidden = !RowVisible(List, List.Index);
  if (ClickRect(r)) {
    List.Selected = true;
    ReShowText(List);
  } else if (ClickUnRect(r)) {
    if (List.MaxShY > 0) {
      OutTextXY(I16(r.X2 - 11), I16(r.Y1 + 8), ArrowUp, 15);
      OutTextXY(I16(r.X2 - 11), I16(r.Y2 - 11), ArrowDown, 15);
    }
    List.Selected = false;
    ReShowText(List);
  }
  if (!List.Selected) return;

  // Remembers where the press began, so that a held button goes on working that part and does
  // nothing when it slides onto another.
  if (LDown) {
    if (Mx < r.X2 - 16) List.WhereCl = 0;
    else if (My < r.Y1 + 19) List.WhereCl = 1;
    else if (My > r.Y2 - 16) List.WhereCl = 2;
    else List.WhereCl = 3;
  }
  if (LMouse) {
    if (Mx < r.X2 - 16 && List.WhereCl == 0) {
      if (My > r.Y1 + 7) {
        if (LDown) {
          // The inverse of RowY: with Y1 = 100 and ShY = 8, a press at y 121 gives 121 + 8 - 100 -
          // 11 = 18, which is row 2.
          Longint k = static_cast<Longint>(My) + List.ShY - r.Y1 - 11;
          // Just above row 0 the offset is negative, and dividing would round it to 0. Count is
          // stored instead, an index that ValidIndex rejects.
          k = k < 0 ? List.Count : k / 8;
          if (LDblCl && List.Index == k) List.DblSel = List.Index;
          List.Index = I16(k);
        }
        ReShowText(List);
      } else {
        List.Index = 0;
        ReShowText(List);
      }
    } else if (My < r.Y1 + 19 && Mx >= r.X2 - 16 && List.WhereCl == 1) {
      if (List.MaxShY > 0) ArrowBox(List, true, true);
      if (List.ShY > 0) SetShY(List, List.ShY - 1);
    } else if (My > r.Y2 - 16 && Mx >= r.X2 - 16 && List.WhereCl == 2) {
      if (List.MaxShY > 0) ArrowBox(List, false, true);
      if (List.ShY < List.MaxShY) SetShY(List, List.ShY + 1);
    } else if (Mx >= r.X2 - 16 && List.WhereCl == 3 && List.MaxShY > 0) {
      const Longint T = ThumbTop(List);
      // Where on the thumb the press landed. A value outside 0..SizeOfSpl means that the track was
      // pressed, and the view then moves 8 pixels a poll until the thumb reaches the mouse.
      if (LDown) List.BegSplY = I16(My - T);
      if (List.BegSplY < 0 || List.BegSplY > List.SizeOfSpl) {
        if (My < T)
          SetShY(List, std::max<Longint>(0, List.ShY - 8));
        else if (My > T + List.SizeOfSpl)
          SetShY(List, std::min<Longint>(List.MaxShY, List.ShY + 8));
      } else if (TrackRange(List) > 0) {
        // A list too low for the thumb to move has nothing to drag.
        Longint v = (static_cast<Longint>(My) - List.BegSplY - r.Y1 - 21) * List.MaxShY / TrackRange(List);
        // The mouse may leave the track during a drag, so the result is held within the scroll
        // range.
        v = std::clamp<Longint>(v, 0, List.MaxShY);
        SetShY(List, v);
      }
    }
  }

  // The page: the rows' band rounded down to whole rows, at least one row.
  Longint P = (Height(List) - 22) / 8 * 8;
  if (P <= 0) P = 8;
  switch (ScanKey) {
    case skUp:
      if (List.Index > 0 && List.Index < List.Count) {
        ShowPos(List, false);
        --List.Index;
        // Scrolls one row only if the step took a previously visible row out of view.
        if (!RowVisible(List, List.Index) && !hidden) List.ShY = I16(std::max<Longint>(0, List.ShY - 8));
        ReShowText(List);
      }
      // Without a valid choice the arrow key scrolls the view by a row instead.
      if (!ValidIndex(List)) SetShY(List, std::max<Longint>(0, List.ShY - 8));
      break;
    case skDown:
      if (List.Index >= 0 && List.Index < List.Count - 1) {
        ShowPos(List, false);
        ++List.Index;
        if (!RowVisible(List, List.Index) && !hidden)
          List.ShY = I16(std::min<Longint>(List.MaxShY, List.ShY + 8));
        ReShowText(List);
      }
      if (!ValidIndex(List)) SetShY(List, std::min<Longint>(List.MaxShY, List.ShY + 8));
      break;
    case skPageUp:
      ShowPos(List, false);
      List.ShY = I16(std::max<Longint>(0, List.ShY - P));
      // View and choice move by the same number of rows, so the chosen row keeps its place until
      // an end is reached.
      if (!hidden && ValidIndex(List)) List.Index = I16(std::max<Longint>(0, List.Index - P / 8));
      ReShowText(List);
      break;
    case skPageDown:
      ShowPos(List, false);
      List.ShY = I16(std::min<Longint>(List.MaxShY, List.ShY + P));
      if (!hidden && ValidIndex(List)) List.Index = I16(std::min<Longint>(List.Count - 1, List.Index + P / 8));
      ReShowText(List);
      break;
    case skCtrlPageUp:
      ShowPos(List, false);
      List.ShY = 0;
      List.Index = 0;
      ReShowText(List);
      break;
    case skCtrlPageDown:
      ShowPos(List, false);
      List.ShY = List.MaxShY;
      // An empty list gets -1 here, which ValidIndex rejects.
      List.Index = I16(List.Count - 1);
      ReShowText(List);
      break;
    default: break;
  }
  if (Key == kEnter && ValidIndex(List)) List.DblSel = List.Index;
}

// ---------------------------------------------------------------------------------------------
// Items.

PShortString NewStr(const TShortString& Text) {
  // The string is built in a block of SS bytes from the program's own heap, so it must be released
  // with DisposeStr, not with delete.
  return new (Rtl::GetMem(SS)) TShortString(Text);
}

// Undoes NewStr by hand, destructor first, then the block with the same size. Clearing the
// caller's pointer makes a second call do nothing.
void DisposeStr(PShortString& P) {
  if (!P) return;
  P->~TShortString();
  Rtl::FreeMem(P, SS);
  P = nullptr;
}

void AddList(TList& List, const TShortString& Text) {
  if (List.Count < 0) List.Count = 0;
  // A full list drops the text without telling the caller.
  if (List.Count >= ListCapacity()) return;
  List.Items[List.Count] = NewStr(Text);
  ++List.Count;
}

// Ind equal to Count appends; a full list or an index outside 0..Count changes nothing.
void InsList(TList& List, Integer Ind, const TShortString& Text) {
  if (List.Count >= ListCapacity() || Ind > List.Count || Ind < 0) return;
  // Runs from the end down, so that each pointer is copied before its slot is overwritten.
  for (int i = List.Count; i > Ind; --i) List.Items[i] = List.Items[i - 1];
  List.Items[Ind] = NewStr(Text);
  ++List.Count;
}

void DelList(TList& List, Integer Ind, Integer Cnt) {
  if (Ind < 0 || Ind >= List.Count) return;
  // A count reaching past the end is cut to what is left: 5 items, Ind 3 and Cnt 9 delete 2.
  if (Cnt > List.Count - Ind) Cnt = static_cast<Integer>(List.Count - Ind);
  if (Cnt <= 0) return;
  for (int i = Ind; i < Ind + Cnt; ++i) DisposeStr(List.Items[i]);
  for (int i = Ind + Cnt; i < List.Count; ++i) {
    List.Items[i - Cnt] = List.Items[i];
    // Emptied slots become null, so no string is owned by two slots.
    List.Items[i] = nullptr;
  }
  List.Count = static_cast<Integer>(List.Count - Cnt);
}

// Frees the strings but leaves Index and the scroll fields as they were.
void ClearList(TList& List) {
  for (int i = 0; i < List.Count && i < MaxListItems; ++i) DisposeStr(List.Items[i]);
  List.Count = 0;
}

namespace {
// A quicksort that swaps pointers, not text. It needs L < R and no null item in the range; equal
// strings may change places.
void Sort(TList& List, Integer L, Integer R) {
  const TShortString pivot = *List.Items[L + Rtl::Random(R - L + 1)];
  Integer i = L, j = R;
  do {
    while (Rtl::Compare(*List.Items[i], pivot) < 0) ++i;
    while (Rtl::Compare(pivot, *List.Items[j]) < 0) --j;
    // Equal positions take part too, so both indices pass each other and the loop ends.
    if (i <= j) {
      std::swap(List.Items[i], List.Items[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (L < j) Sort(List, L, j);
  if (i < R) Sort(List, i, R);
}
}  // namespace

// Cuts the range to the items present. Index is not adjusted, so after sorting it may point at a
// different string.
void SortList(TList& List, Integer L, Integer R) {
  if (L < 0) L = 0;
  if (R > List.Count - 1) R = static_cast<Integer>(List.Count - 1);
  if (L >= R) return;
  Sort(List, L, R);
}

// AddFiles, taking only the entries whose attributes include every bit of MustHave (".." always
// counts as a folder). The file dialogs list their folders with it: a search for "*" also finds
// plain files without an extension, and on this host those are programs and many other files.
void AddEntries(TList& List, const Rtl::String& Mask, Word Attr, Byte MustHave) {
  const std::string mask(Mask.View());
  TSearchRec sr;
  FindFirst(mask.c_str(), Attr, sr);
  // FindFirst and FindNext report through DosError, which ends the loop; so does a full list.
  while (DosError == 0 && List.Count < ListCapacity()) {
    // strnlen copes with a name that fills the whole field without a closing zero.
    TShortString name(std::string_view(sr.Name, strnlen(sr.Name, sizeof sr.Name)));
    const bool wanted = (sr.Attr & MustHave) == MustHave || name == std::string_view("..");
    if (wanted && name.Length() > 0 && !(name == std::string_view("."))) {
      DownString(name);
      AddList(List, name);
    }
    FindNext(sr);
  }
}

// With no required bits the attribute test passes for each entry found.
void AddFiles(TList& List, const Rtl::String& Mask, Word Attr) { AddEntries(List, Mask, Attr, 0); }

}  // namespace VGACtrls
