// The window backend: one resizable window with a 4:3 canvas for both graphics modes, sharp
// scaling, the mouse policy of menus and races, keys by position and typed text in CP866.
//
// The window opens at the first graphics mode and the audio device at the first tone, so a
// console program (the texture converter) starts no display or audio at all. A program that
// sets a graphics mode without a display ends there with exit code 1 and one line naming the
// cause. Until the window opens the timer runs on the host's clock alone.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <set>

#include "platform/internal.h"
#include "platform/sdl/keymap.h"
#include "platform/pad.h"
#include "platform/sdl/pad.h"
#include "runtime/rtl.h"

namespace Platform::Sdl {

namespace {

using namespace Core;

SDL_Window* Win = nullptr;
SDL_Renderer* Ren = nullptr;
SDL_Texture* Src = nullptr;   // the mode's picture, 320x200 or 640x480
SDL_Texture* Mid = nullptr;   // the picture at the next integer multiple (nearest), scaled down linearly
int MidW = 0, MidH = 0;
int SrcW = 0, SrcH = 0;
bool Started = false;  // the timer runs (Start); the window is open when Win is set
bool TargetsOk = false;
std::uint32_t Pixels[640 * 480];
std::uint32_t Pal[256];
std::uint32_t Pal16[16];
bool PalDirty = true;
bool RenderDue = false;  // the texture holds bands not shown yet
// The planes as last converted into the texture, so a copy of an unchanged screen costs a compare
// and not a conversion and a present (an idle program copies its buffer with the cursor every tick).
std::uint8_t ShownPlanes[4][80 * 480];
bool ShownValid = false;

std::uint64_t Counter0 = 0, CounterFreq = 1;
std::int64_t StartOffset = 0;  // time of day at start in counter units

bool Focused = true;
bool SuppressText = false;       // the key that started this text had Alt or Ctrl held
double AccX = 0, AccY = 0;       // relative motion not yet applied
int WarpX = -1, WarpY = -1;      // the host position of our own warp (its echo is ignored)
std::set<int> HeldScans;         // make codes down now (released on focus loss)
// Button changes not yet shown to a poll. Each poll shows at most one change of each button, so a
// click shorter than one poll shows down for one poll and up the next, and a release followed by
// the next press between two polls is not merged into one long press.
std::deque<bool> Changes[2];

void RefreshPalette() {
  for (int i = 0; i < 256; ++i) Pal[i] = DacArgb(i);
  for (int c = 0; c < 16; ++c) Pal16[c] = Pal[EGANum[c]];
  PalDirty = false;
}

// The 4:3 canvas inside a W x H area.
SDL_Rect Letterbox(int W, int H) {
  SDL_Rect r;
  if (std::int64_t(W) * 3 > std::int64_t(H) * 4) {
    r.h = H;
    r.w = H * 4 / 3;
  } else {
    r.w = W;
    r.h = W * 3 / 4;
  }
  r.x = (W - r.w) / 2;
  r.y = (H - r.h) / 2;
  return r;
}

// Presentation waits for the display's refresh; a program that copies its buffer far more often
// than the display can show it (a progress bar after every column) must not be slowed down to the
// refresh rate, so a frame that follows the previous one too closely is shown at the next poll.
std::uint64_t LastRender = 0;

void Render() {
  if (!Win) return;
  std::uint64_t now = SDL_GetTicks64();
  if (LastRender != 0 && now - LastRender < 15) {
    RenderDue = true;
    return;
  }
  LastRender = now;
  RenderDue = false;
  SDL_SetRenderTarget(Ren, nullptr);
  SDL_SetRenderDrawColor(Ren, 0, 0, 0, 255);
  SDL_RenderClear(Ren);
  if (Src) {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(Ren, &ow, &oh);
    SDL_Rect box = Letterbox(ow, oh);
    // At a whole multiple of the picture's size the sharp scaling alone fills the box.
    const bool whole = box.w % SrcW == 0 && box.h % SrcH == 0 && box.w / SrcW == box.h / SrcH;
    if (TargetsOk && !whole && box.w > 0 && box.h > 0) {
      int w = SrcW * std::max(1, (box.w + SrcW - 1) / SrcW);
      int h = SrcH * std::max(1, (box.h + SrcH - 1) / SrcH);
      if (!Mid || w != MidW || h != MidH) {
        if (Mid) SDL_DestroyTexture(Mid);
        Mid = SDL_CreateTexture(Ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        MidW = w;
        MidH = h;
        if (Mid) SDL_SetTextureScaleMode(Mid, SDL_ScaleModeLinear);
      }
    }
    if (TargetsOk && !whole && Mid && SDL_SetRenderTarget(Ren, Mid) == 0) {
      SDL_RenderCopy(Ren, Src, nullptr, nullptr);
      SDL_SetRenderTarget(Ren, nullptr);
      SDL_RenderCopy(Ren, Mid, nullptr, &box);
    } else {
      SDL_RenderCopy(Ren, Src, nullptr, &box);
    }
  }
  SDL_RenderPresent(Ren);
}

// Converts the whole picture of the current mode and shows it.
void Repaint() {
  if (!Win) return;
  RefreshPalette();
  if (Src && CurMode == Mode::Col256) {
    Frame256ToArgb(Screen256, Pal, Pixels, 320 * 200);
    SDL_UpdateTexture(Src, nullptr, Pixels, 320 * 4);
  } else if (Src && CurMode == Mode::Planar16) {
    for (int i = 0; i < 640 * 480; ++i) Pixels[i] = Pal16[Screen16[i] & 15];
    SDL_UpdateTexture(Src, nullptr, Pixels, 640 * 4);
  }
  Render();
}

// Host window position to the units' mouse coordinates, through the letterbox.
void AbsoluteMouse(int WX, int WY) {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(Win, &ww, &wh);
  SDL_Rect box = Letterbox(ww, wh);
  if (box.w <= 0 || box.h <= 0) return;
  int cx = std::clamp(static_cast<int>(std::floor((WX - box.x) * 640.0 / box.w)), 0, 639);
  int cy = std::clamp(static_cast<int>(std::floor((WY - box.y) * 480.0 / box.h)), 0, 479);
  Mouse.X = static_cast<std::int16_t>(CanvasToMouse(cx, 640, Mouse.X1, Mouse.X2));
  Mouse.Y = static_cast<std::int16_t>(CanvasToMouse(cy, 480, Mouse.Y1, Mouse.Y2));
  ClampMouse();
}

void ApplyRelative() {
  if (!Mouse.Relative) return;
  int dx = static_cast<int>(AccX), dy = static_cast<int>(AccY);
  AccX -= dx;
  AccY -= dy;
  if (dx || dy) {
    Mouse.X = static_cast<std::int16_t>(std::clamp(Mouse.X + dx, -32768, 32767));
    Mouse.Y = static_cast<std::int16_t>(std::clamp(Mouse.Y + dy, -32768, 32767));
    ClampMouse();
  }
}

void UpdateGrab() {
  if (!Win) return;
  bool grab = Mouse.Relative && Focused;
  SDL_SetRelativeMouseMode(grab ? SDL_TRUE : SDL_FALSE);
  AccX = AccY = 0;
}

void SendMake(int Scan) {
  std::vector<std::uint8_t> s;
  Keys::AppendMake(s, Scan);
  for (std::uint8_t b : s) SendScan(b);
}

void SendBreak(int Scan) {
  std::vector<std::uint8_t> s;
  Keys::AppendBreak(s, Scan);
  for (std::uint8_t b : s) SendScan(b);
}

// Whether an X server has a window manager that can make a window fullscreen (it announces
// itself on the root window). Xlib is reached through SDL's own loading of it, so the programs
// need no X library at build time. Other video drivers always have one.
bool HasWindowManager() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(Win, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  static void* lib = SDL_LoadObject("libX11.so.6");
  if (!lib) return true;
  using TAtom = unsigned long;
  auto internAtom = reinterpret_cast<TAtom (*)(Display*, const char*, int)>(SDL_LoadFunction(lib, "XInternAtom"));
  auto rootOf = reinterpret_cast<::Window (*)(Display*)>(SDL_LoadFunction(lib, "XDefaultRootWindow"));
  auto getProperty = reinterpret_cast<int (*)(Display*, ::Window, TAtom, long, long, int, TAtom, TAtom*, int*,
                                              unsigned long*, unsigned long*, unsigned char**)>(
      SDL_LoadFunction(lib, "XGetWindowProperty"));
  auto xFree = reinterpret_cast<int (*)(void*)>(SDL_LoadFunction(lib, "XFree"));
  if (!internAtom || !rootOf || !getProperty || !xFree) return true;
  Display* d = info.info.x11.display;
  const TAtom check = internAtom(d, "_NET_SUPPORTING_WM_CHECK", 1);
  if (check == 0) return false;
  TAtom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = getProperty(d, rootOf(d), check, 0, 1, 0, 33 /* XA_WINDOW */, &type, &format, &count, &after,
                                 &data) == 0 && count == 1;
  if (data) xFree(data);
  return found;
}

// Fullscreen is the desktop's fullscreen where a window manager makes it. On a bare X server no
// one would resize the window (it would stay 640x480 while SDL draws for the desktop size), so
// the window itself is moved and sized to cover its display, and put back when it ends.
bool OwnFullscreen = false;
SDL_Rect Windowed{};

bool IsFullscreen() { return OwnFullscreen || (SDL_GetWindowFlags(Win) & SDL_WINDOW_FULLSCREEN_DESKTOP); }

void SetFullscreen(bool On) {
  if (!Win || On == IsFullscreen()) return;
  if (!On && OwnFullscreen) {
    SDL_SetWindowSize(Win, Windowed.w, Windowed.h);
    SDL_SetWindowPosition(Win, Windowed.x, Windowed.y);
    OwnFullscreen = false;
  } else if (!On) {
    SDL_SetWindowFullscreen(Win, 0);
  } else if (HasWindowManager()) {
    SDL_SetWindowFullscreen(Win, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_Rect b;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(Win)), &b) != 0) return;
    SDL_GetWindowPosition(Win, &Windowed.x, &Windowed.y);
    SDL_GetWindowSize(Win, &Windowed.w, &Windowed.h);
    SDL_SetWindowPosition(Win, b.x, b.y);
    SDL_SetWindowSize(Win, b.w, b.h);
    OwnFullscreen = true;
  }
  Render();
}

void ToggleFullscreen() {
  if (Win) SetFullscreen(!IsFullscreen());
}

void KeyDown(const SDL_KeyboardEvent& K) {
  SDL_Scancode sc = K.keysym.scancode;
  std::uint16_t mod = K.keysym.mod;
  if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && (mod & KMOD_ALT)) {
    if (!K.repeat) ToggleFullscreen();
    SuppressText = true;
    return;
  }
  int scan = Set1Of(sc);
  if (scan >= 0) {
    SendMake(scan);  // typematic repeats send the make code again, as the keyboard does
    HeldScans.insert(scan);
  }
  std::uint8_t mods = 0;
  if (mod & KMOD_SHIFT) mods |= Keys::mShift;
  if (mod & KMOD_CTRL) mods |= Keys::mCtrl;
  if (mod & KMOD_ALT) mods |= Keys::mAlt;
  Keys::Named k;
  if (NamedOf(sc, (mod & KMOD_NUM) != 0, k)) {
    PushKeyCode(Keys::NamedCode(k, mods));
    SuppressText = true;
  } else if (mods & (Keys::mAlt | Keys::mCtrl)) {
    char l = LatinOf(sc);
    if (l) PushKeyCode(Keys::CharCode(static_cast<std::uint8_t>(l), mods));
    SuppressText = true;
  } else {
    SuppressText = false;
  }
}

void KeyUp(const SDL_KeyboardEvent& K) {
  SuppressText = false;  // the text of a key comes before its release
  int scan = Set1Of(K.keysym.scancode);
  if (scan >= 0 && HeldScans.erase(scan)) SendBreak(scan);
}

void TextInput(const char* Utf8) {
  if (SuppressText) return;
  std::string_view s(Utf8);
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    bool ok = true;
    std::string cp = Rtl::Utf8ToCp866(s.substr(i, n), &ok);
    if (ok && cp.size() == 1) PushKey(static_cast<std::uint8_t>(cp[0]));
    i += n;
  }
}

void Handle(const SDL_Event& E) {
  PadEvent(E);
  switch (E.type) {
    case SDL_QUIT:
      CloseArrived();
      break;
    case SDL_WINDOWEVENT:
      switch (E.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
          Render();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          Focused = false;
          for (int s : HeldScans) SendBreak(s);
          HeldScans.clear();
          UpdateGrab();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          Focused = true;
          UpdateGrab();
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      KeyDown(E.key);
      break;
    case SDL_KEYUP:
      KeyUp(E.key);
      break;
    case SDL_TEXTINPUT:
      TextInput(E.text.text);
      break;
    case SDL_MOUSEMOTION:
      if (Mouse.Relative) {
        if (SDL_GetRelativeMouseMode()) {
          AccX += E.motion.xrel * Opt.MouseSpeed / 100.0;
          AccY += E.motion.yrel * Opt.MouseSpeed / 100.0;
          if (E.motion.xrel || E.motion.yrel) Pad::MouseUsed();
        }
      } else if (E.motion.x == WarpX && E.motion.y == WarpY) {
        WarpX = WarpY = -1;
      } else {
        AbsoluteMouse(E.motion.x, E.motion.y);
        Pad::MouseUsed();
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = E.type == SDL_MOUSEBUTTONDOWN;
      Pad::MouseUsed();
      int b = E.button.button == SDL_BUTTON_LEFT ? 0 : E.button.button == SDL_BUTTON_RIGHT ? 1 : -1;
      if (b >= 0) {
        bool state = b == 0 ? Mouse.Left : Mouse.Right;
        std::deque<bool>& q = Changes[b];
        if (down != (q.empty() ? state : q.back())) q.push_back(down);
      }
      if (!Mouse.Relative && !(E.button.x == WarpX && E.button.y == WarpY)) AbsoluteMouse(E.button.x, E.button.y);
      break;
    }
    default:
      break;
  }
}

// Host counter ticks since start, as BIOS ticks of the day.
std::int32_t TickOf(std::uint64_t Counter) {
  unsigned __int128 units = static_cast<unsigned __int128>(StartOffset + static_cast<std::int64_t>(Counter - Counter0));
  unsigned __int128 t = units * 1193180u / (static_cast<unsigned __int128>(65536) * CounterFreq);
  return static_cast<std::int32_t>(t % TicksPerDay);
}

}  // namespace

namespace {

// A video driver that shows nothing (SDL falls back to "offscreen" when no display answers) is
// no display: it is used only when SDL_VIDEODRIVER asks for it.
bool InitVideo(std::string& Cause) {
  const char* forced = std::getenv("SDL_VIDEODRIVER");
  if (forced && *forced) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    Cause = std::string("video driver \"") + forced + "\": " + SDL_GetError();
    return false;
  }
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  struct TTry {
    const char* Driver;
    std::string Cause;
  };
  std::vector<TTry> tries;
  if (x11 && *x11) tries.push_back({"x11", std::string("cannot open the X display \"") + x11 + "\""});
  if (wayland && *wayland)
    tries.push_back({"wayland", std::string("cannot open the Wayland display \"") + wayland + "\""});
  tries.push_back({"KMSDRM", "DISPLAY is not set"});
  for (const TTry& t : tries) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, t.Driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    if (Cause.empty()) Cause = t.Cause;
  }
  return false;
}

// The window, its renderer and the text input; on failure the program ends (exit code 1).
void OpenWindow() {
  std::string cause;
  if (!InitVideo(cause)) NoDisplay(cause);
  const Uint32 flags = SDL_WINDOW_RESIZABLE;
  OwnFullscreen = false;
  Win = SDL_CreateWindow(ProgName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * Opt.Scale,
                         480 * Opt.Scale, flags);
  if (!Win) {
    cause = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    NoDisplay(cause);
  }
  Ren = SDL_CreateRenderer(Win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (!Ren) Ren = SDL_CreateRenderer(Win, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (!Ren) Ren = SDL_CreateRenderer(Win, -1, 0);
  if (!Ren) {
    cause = std::string("cannot draw in a window: ") + SDL_GetError();
    SDL_DestroyWindow(Win);
    Win = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    NoDisplay(cause);
  }
  SDL_RendererInfo info;
  TargetsOk = SDL_GetRendererInfo(Ren, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  Focused = true;
  PalDirty = true;
  LastRender = 0;
  UpdateGrab();
  PadOpen();
  if (Opt.Fullscreen) SetFullscreen(true);
}

}  // namespace

bool Start(std::string& Error) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    Error = SDL_GetError();
    return false;
  }
  Started = true;

  CounterFreq = SDL_GetPerformanceFrequency();
  Counter0 = SDL_GetPerformanceCounter();
  StartOffset = static_cast<std::int64_t>(ClockAtStart() * static_cast<double>(CounterFreq));
  return true;
}

void Stop() {
  if (!Started) return;
  AudioStop();
  if (Win) {
    if (SDL_GetRelativeMouseMode()) SDL_SetRelativeMouseMode(SDL_FALSE);
    if (Mid) SDL_DestroyTexture(Mid);
    if (Src) SDL_DestroyTexture(Src);
    SDL_DestroyRenderer(Ren);
    SDL_DestroyWindow(Win);
  }
  Mid = Src = nullptr;
  MidW = MidH = 0;
  SrcW = SrcH = 0;
  Ren = nullptr;
  Win = nullptr;
  Started = false;
  HeldScans.clear();
  PadClose();
  SDL_Quit();
}

bool WindowOpen() { return Win != nullptr; }

namespace {
// Takes the host's waiting events (also while the program waits for a tick).
void ProcessEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
  ApplyRelative();
  if (PalDirty) Repaint();
  else if (RenderDue) Render();
}
}  // namespace

// One poll of the program.
void Pump() {
  if (!Win) return;
  ProcessEvents();
  for (int b = 0; b < 2; ++b)
    if (!Changes[b].empty()) {
      (b == 0 ? Mouse.Left : Mouse.Right) = Changes[b].front();
      Changes[b].pop_front();
    }
}

namespace {
// Milliseconds from Now to about the next tick (1..60).
int MsToNextTick(std::uint64_t Now) {
  unsigned __int128 units = static_cast<unsigned __int128>(StartOffset + static_cast<std::int64_t>(Now - Counter0));
  unsigned __int128 denom = static_cast<unsigned __int128>(65536) * CounterFreq;
  unsigned __int128 next = (units * 1193180u / denom + 1) * denom;  // in units * 1193180
  double ms = static_cast<double>(next - units * 1193180u) / 1193180.0 * 1000.0 / static_cast<double>(CounterFreq);
  return std::clamp(static_cast<int>(std::ceil(ms)), 1, 60);
}
}  // namespace

// A program's idle pass sleeps until a host event or the next tick, whichever comes first, so a
// loop that waits for input polls the host a few times a tick and not a thousand times a second.
void Idle() {
  if (!Started) return;
  if (!Win) {
    SDL_Delay(1);
    return;
  }
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, MsToNextTick(SDL_GetPerformanceCounter()))) Handle(e);
  ProcessEvents();
}

void WaitTick(std::int32_t T) {
  if (!Started) return;
  for (;;) {
    if (Win) ProcessEvents();
    std::uint64_t now = SDL_GetPerformanceCounter();
    if (TickOf(now) != T) return;
    // Sleep until about the next tick, waking for host events on the way.
    const int wait = MsToNextTick(now);
    SDL_Event e;
    if (!Win) SDL_Delay(static_cast<Uint32>(wait));
    else if (SDL_WaitEventTimeout(&e, wait)) Handle(e);
  }
}

std::int32_t Ticks() {
  if (!Started) return 0;
  return TickOf(SDL_GetPerformanceCounter());
}

std::int64_t TimeOfDay100() {
  if (!Started) return 0;
  std::uint64_t units = static_cast<std::uint64_t>(StartOffset) + (SDL_GetPerformanceCounter() - Counter0);
  return static_cast<std::int64_t>(static_cast<unsigned __int128>(units) * 100 / CounterFreq % 8640000);
}

void Present() {
  if (!Win) return;
  if (PalDirty) RefreshPalette();
  if (Src && CurMode == Mode::Col256) {
    Frame256ToArgb(Screen256, Pal, Pixels, 320 * 200);
    SDL_UpdateTexture(Src, nullptr, Pixels, 320 * 4);
  }
  Render();
}

void PresentPlanes(const std::uint8_t* const Planes[4], int FirstRow, int Rows) {
  if (!Win) {
    PlanesToColours(Planes, FirstRow, Rows, Screen16);
    return;
  }
  bool dirty = PalDirty;
  if (dirty) RefreshPalette();
  const bool last = FirstRow + Rows >= 480;
  if (!dirty && ShownValid && Src && CurMode == Mode::Planar16) {
    // Only the rows that differ from the last conversion are converted and sent.
    auto same = [&](int Row) {
      for (int p = 0; p < 4; ++p)
        if (std::memcmp(ShownPlanes[p] + Row * 80, Planes[p] + Row * 80, 80) != 0) return false;
      return true;
    };
    int from = FirstRow, to = FirstRow + Rows;
    while (from < to && same(from)) ++from;
    while (to > from && same(to - 1)) --to;
    if (from == to) {
      if (last && RenderDue) Render();
      return;
    }
    FirstRow = from;
    Rows = to - from;
  }
  PlanesToColours(Planes, FirstRow, Rows, Screen16, Pal16, Pixels);
  for (int p = 0; p < 4; ++p)
    std::memcpy(ShownPlanes[p] + FirstRow * 80, Planes[p] + FirstRow * 80, static_cast<std::size_t>(Rows) * 80);
  if (FirstRow == 0 && Rows == 480) ShownValid = true;
  if (Src && CurMode == Mode::Planar16) {
    if (dirty) {
      for (int i = 0; i < 640 * 480; ++i) Pixels[i] = Pal16[Screen16[i] & 15];
      SDL_UpdateTexture(Src, nullptr, Pixels, 640 * 4);
    } else {
      SDL_Rect r{0, FirstRow, 640, Rows};
      SDL_UpdateTexture(Src, &r, Pixels + FirstRow * 640, 640 * 4);
    }
  }
  // A picture copied band by band is shown when its last band arrives (or at the next poll).
  if (last) Render();
  else RenderDue = true;
}

void ModeChanged() {
  if (!Started) return;
  if (!Win) {
    if (CurMode == Mode::Text) return;
    OpenWindow();
  }
  if (Src) SDL_DestroyTexture(Src);
  Src = nullptr;
  SrcW = SrcH = 0;
  ShownValid = false;
  if (CurMode == Mode::Col256 || CurMode == Mode::Planar16) {
    SrcW = CurMode == Mode::Col256 ? 320 : 640;
    SrcH = CurMode == Mode::Col256 ? 200 : 480;
    Src = SDL_CreateTexture(Ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SrcW, SrcH);
    if (Src) SDL_SetTextureScaleMode(Src, SDL_ScaleModeNearest);
  }
  Repaint();
}

void PaletteChanged() { PalDirty = true; }

void MouseMoved() {
  if (!Win || Mouse.Relative || SDL_GetMouseFocus() != Win) return;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(Win, &ww, &wh);
  SDL_Rect box = Letterbox(ww, wh);
  double cx = MouseToCanvas(Mouse.X, 640, Mouse.X1, Mouse.X2), cy = MouseToCanvas(Mouse.Y, 480, Mouse.Y1, Mouse.Y2);
  WarpX = box.x + static_cast<int>(cx * box.w / 640.0);
  WarpY = box.y + static_cast<int>(cy * box.h / 480.0);
  SDL_WarpMouseInWindow(Win, WarpX, WarpY);
}

void RelativeChanged() { UpdateGrab(); }

}  // namespace Platform::Sdl
