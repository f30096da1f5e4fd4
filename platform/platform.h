// Platform: the only code that touches the host. Display, mouse, keyboard, timer, speaker,
// host files and memory figures, implemented once per backend (sdl, headless).
// Nothing above this layer includes SDL or POSIX headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// ---------------------------------------------------------------------------------------------
// Start-up and options.
// Init takes the platform options off the front of the command line (--headless SCRIPT,
// --shots DIR, --tone-log FILE, --clock HH:MM:SS, --heap BYTES, --scale N, --fullscreen,
// --mouse-speed N, --volume N, --pad on|off, --pad-deadzone N, --pad-mapping FILE,
// --wheel-axes S,A,B, --help, --version) and returns the program's own parameters.
// Bad options or a bad script: message on standard error, exit code 2. --help and --version
// print and exit 0. The sdl backend opens its window at the first SetMode to a graphics mode and
// its audio device at the first Sound; a program that only uses the console opens neither. No
// display when the window is needed: a one-line message naming the cause, exit code 1.
// Parameters describes the program's own parameters for --help ("[MAP]"); null when it takes none.
std::vector<std::string> Init(int argc, char** argv, const char* ProgramName, const char* Parameters = nullptr);
void Shutdown();  // closes the window and audio; called by Rtl::Halt and at normal exit
bool Headless();
std::int32_t HeapSize();  // nominal heap in bytes (--heap, default 16 MiB)
void SetHeapSize(std::int32_t Bytes);
// Tests: start the headless backend with a script given as text (same format as --headless).
// With StopAtEnd false an exhausted script only lets virtual time pass instead of ending the
// program with exit code 3. Calling it again starts afresh (clock, input, display, tone log).
void InitHeadless(std::string_view ScriptText = "", bool StopAtEnd = false);

// ---------------------------------------------------------------------------------------------
// Display. One 256-entry DAC of 6-bit components serves both modes: in the 256-colour mode a
// pixel shows DAC[pixel]; in the 16-colour mode a pixel of colour c shows DAC[EGANum[c]]
// with EGANum = {0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,63}. A component above 63 shows its low
// 6 bits; 6-bit c becomes 8-bit Round(c * 255 / 63).
enum class Mode : std::uint8_t { Text = 3, Col256 = 0x13, Planar16 = 0x12 };
void SetMode(Mode M);
Mode GetMode();
void SetDac(std::uint8_t Index, std::uint8_t R, std::uint8_t G, std::uint8_t B);
void GetDac(std::uint8_t Index, std::uint8_t& R, std::uint8_t& G, std::uint8_t& B);
// 256-colour mode: copy a 320x200 frame of 64000 bytes to the display.
void PresentFrame(const std::uint8_t* Frame64000);
// 16-colour mode: copy rows FirstRow..FirstRow+Rows-1 of the four bit planes (each 38400 bytes,
// 80 bytes a row, bit 7 the leftmost pixel) to the display.
void PresentPlanes(const std::uint8_t* const Planes[4], int FirstRow = 0, int Rows = 480);
// The picture the display shows now, as 8-bit indices into the DAC (16-colour mode: EGANum of
// the colour), Width x Height (320x200 or 640x480). Used by screenshots and tests.
void Snapshot(std::vector<std::uint8_t>& Pixels, int& Width, int& Height);

// ---------------------------------------------------------------------------------------------
// Input. PumpEvents is one input poll: it takes the host's events (window, keys, mouse) and
// feeds the key buffer, the scan-code hook and the mouse state. Headless, every 64 polls made
// without a tick wait advance the virtual clock by one tick.
void PumpEvents();
// A pause of about a millisecond for loops that poll as fast as they can (the window waits for
// input instead of spinning the processor); headless it counts as one poll.
void Idle();

// Closing the window. A program that asks before it leaves calls CatchClose(true) at start-up:
// a close of the window (or a script's "close") then only sets a flag, which TakeClose returns
// once and clears (the toolkit's poll copies it into VGACtrls::CloseWanted). A key is never used
// for it (the poll keeps one key and drops the rest). Without CatchClose a close ends the
// program at once with exit code 0 (tools and demos).
void CatchClose(bool On);
bool TakeClose();

// Mouse in the units' coordinates, clamped to the range set by SetMouseRange.
void GetMouse(std::int16_t& X, std::int16_t& Y, bool& Left, bool& Right);
void SetMousePos(std::int16_t X, std::int16_t Y);
void SetMouseRange(std::int16_t X1, std::int16_t Y1, std::int16_t X2, std::int16_t Y2);  // ordered
// Relative mouse (a race): grabbed, relative motion times --mouse-speed, accumulated per poll.
// Off: absolute position through the letterbox onto 640x480 (menus, editors, dialogs).
void SetRelativeMouse(bool On);

// BIOS-like key buffer: a typed key is one byte (its CP866 character), or 0 then its extended code.
bool KeyPressed();
std::uint8_t ReadKey();  // 0 when the buffer is empty
// Raw scan codes (set 1, E0h prefix for grey keys, break = make | 80h), as the keyboard interrupt
// sees them. The hook is called from PumpEvents and from the tick wait; nullptr removes it.
using ScanCodeHook = void (*)(std::uint8_t Code);
void SetScanCodeHook(ScanCodeHook Hook);
ScanCodeHook GetScanCodeHook();  // the hook set now (nullptr: none)

// ---------------------------------------------------------------------------------------------
// Gamepads and wheels: what a driven race tells the platform (it knows nothing else of the game).
// While Driving is on and a pad or wheel is the device last moved (a mouse movement hands the
// controls back to the mouse), every poll sets the virtual mouse from it: the stick or wheel
// spans the current horizontal mouse range (its centre is the middle of the range), the right
// trigger or accelerator pedal moves Y from AccLight to AccFull, the left trigger or brake pedal
// from BrakeLight to BrakeFull, both released put Y at Rest. The left shoulder holds the clutch
// (the right mouse button, and the make/break codes of Enter for keyboard driving); the right
// shoulder, X, Y and the right stick's button ask for the gear up, down, neutral and reverse.
// The platform keeps the gear asked for (neutral when a race starts, following the digit keys
// and Backspace typed on the keyboard too) and puts its key ("0".."Gears", Backspace for
// reverse) into the key buffer at every poll in which the buffer is empty, so the lever is held
// where the player asked for it: a manual bus that refuses a gear while its clutch is engaged
// takes it as soon as the clutch is open, and "up" always counts from the gear asked, never
// from a gear that was refused. Outside a driven race (and always for the d-pad, A, B, Start,
// Back) the pad's buttons are keys: d-pad arrows, A Enter, B Esc, X Tab, Start Space, Back F6.
// The race calls SetPadDrive with Driving on when its driven frames begin and again after the
// pause or the exit dialog, with Driving off before the pause or the exit dialog, and with
// TPadDrive{} (Gears 0) at its end. The bands' defaults are those of the race's pedal axis.
struct TPadDrive {
  bool Driving = false;              // the frames of a driven race are on the screen
  std::uint8_t Gears = 0;            // forward gears of the bus; 0: no race (the gear asked starts afresh)
  std::int16_t AccFull = 0, AccLight = 159;        // accelerator band, pressed fully .. barely
  std::int16_t Rest = 240;                         // no pedal
  std::int16_t BrakeLight = 320, BrakeFull = 479;  // brake band, barely .. pressed fully
};
void SetPadDrive(const TPadDrive& Drive);
// Outside a driven race the Y button types 0 and this extended code (a menu's start key, Alt+X
// is 45); 0: Y types nothing (the start-up value). A program sets it for the screen whose start
// button has no Enter, so that a race can be started from the pad as well.
void SetPadStartKey(std::uint8_t ExtendedCode);

// ---------------------------------------------------------------------------------------------
// Timer. BIOS ticks since midnight at 1193180/65536 per second.
std::int32_t Ticks();
// Blocks until Ticks() differs from T (the sdl backend sleeps and keeps the window alive;
// headless advances the virtual clock by one tick and plays the script).
void WaitTickChange(std::int32_t T);
// Time of day.
void GetTime(std::uint16_t& Hour, std::uint16_t& Minute, std::uint16_t& Second, std::uint16_t& Sec100);
void GetDate(std::uint16_t& Year, std::uint16_t& Month, std::uint16_t& Day, std::uint16_t& DayOfWeek);

// ---------------------------------------------------------------------------------------------
// Speaker.
void Sound(std::uint16_t Hz);
void NoSound();
std::uint16_t CurrentTone();  // the frequency sounding now, 0 when silent

// ---------------------------------------------------------------------------------------------
// Host files under DOS names: "\" or "/" separate, "C:" is the host's root folder, relative
// names start at the current folder, each component is matched case-insensitively in its
// folder (an existing entry is used as it is spelled on disk; a new one takes the given case).
// Every call returns a DOS error code: 0 success, 2 file not found, 3 path not found,
// 4 too many open files, 5 access denied, 6 invalid handle, 18 no more files, 29 write fault,
// 30 read fault. Names are CP866 bytes.
enum class OpenMode : std::uint8_t { Read, Write, ReadWrite };
int HostPath(std::string_view DosName, std::string& Host);  // the mapped host path (UTF-8)
int FileOpen(std::string_view DosName, OpenMode M, int& Handle);
int FileCreate(std::string_view DosName, int& Handle);  // create or truncate, read and write
int FileRead(int Handle, void* Buf, std::uint32_t Count, std::uint32_t& Got);
int FileWrite(int Handle, const void* Buf, std::uint32_t Count, std::uint32_t& Put);
int FileSeek(int Handle, std::uint32_t Pos);
int FileTell(int Handle, std::uint32_t& Pos);
int FileSize(int Handle, std::uint32_t& Size);
int FileTruncate(int Handle);  // at the current position
int FileClose(int Handle);  // a handle of a save is closed by SaveCommit / SaveAbort only (6)
int FileErase(std::string_view DosName);
int FileRename(std::string_view OldDosName, std::string_view NewDosName);
int DirMake(std::string_view DosName);
int DirRemove(std::string_view DosName);
int DirChange(std::string_view DosName);
int DirCurrent(std::string& DosPath);  // "C:\A\B" (CP866)

// Whether Name (one component, CP866) is a valid DOS 8.3 name: a base of 1..8 characters and an
// optional extension of up to 3 after one dot; letters, digits, characters from 80h up and
// ! # $ % & ' ( ) - @ ^ _ ` { } ~. FileCreate and SaveBegin refuse any other name with code 3,
// as DOS did (an empty base such as ".map" among them).
bool ValidDosName(std::string_view Name);

// Safe saves (the run-time layer's BeginSave / CommitSave build on these).
// SaveBegin first checks every target: a valid 8.3 name in an existing folder; nothing in the
// way that is not a writable regular file (a folder, a device, FIFO or socket, a read-only
// file: 5); no two targets the same file (5). Then it creates one temporary file per target in
// the target's folder, open for reading and writing. A temporary file is created exclusively
// under a fresh name (no existing entry is ever opened, followed or replaced), takes the old
// file's permissions, and is left out of every folder listing and name lookup. On failure
// nothing of the save is left and Handles is empty.
int SaveBegin(const std::vector<std::string>& DosTargets, std::vector<int>& Handles);
// Puts the temporary files in their targets' places. One file takes one rename; for several,
// each old file is kept under a hidden name until all are in place, so a rename that fails
// gives the targets already replaced their old files back. The handles are closed either way;
// on failure every temporary file is removed and nothing else is changed.
int SaveCommit(const std::vector<int>& Handles);
void SaveAbort(const std::vector<int>& Handles);  // closes and removes the temporary files

struct DirEntry {
  std::string Name;     // CP866, as spelled on disk, or the short alias of a name that is no 8.3 name
  std::uint8_t Attr;    // DOS attribute bits (10h folder, 02h hidden for dot-names, 01h read-only)
  std::uint32_t Time;   // packed DOS date and time
  std::uint32_t Size;
  bool Link;            // a symbolic link on the host
  std::string HostName; // the name on disk (UTF-8)
};
// Every entry of a folder (including "." and ".."), in the host's order. A host name that is no
// valid 8.3 name, or has no CP866 form, is listed under its short alias (name, "~", three hex
// digits of a hash of the host name, extension); every file operation takes the alias for the file.
int DirList(std::string_view DosFolder, std::vector<DirEntry>& Entries);
bool DriveExists(char Letter);
std::string ProgramPath();  // the running program as a DOS path, "C:\...\VORKAT" style (CP866)

// ---------------------------------------------------------------------------------------------
// Console (after the screen has closed) and exit.
void ConsoleLine(std::string_view Utf8Line, bool ToStderr = false);
[[noreturn]] void Exit(int Code);

}  // namespace Platform
