// Keys of the PC keyboard: set-1 scan codes (0x100 marks the E0h prefix of grey keys) and the
// codes the BIOS puts into the key buffer (a character, or 0x100 | extended code).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Keys {

enum : std::uint8_t { mShift = 1, mCtrl = 2, mAlt = 4 };

enum class Named : std::uint8_t {
  Enter, Esc, Tab, Backspace, Space, Ins, Del, Home, End, PgUp, PgDn, Up, Down, Left, Right,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, Count
};

constexpr int Grey = 0x100;   // scan code flag: sent after E0h
constexpr int Ext = 0x100;    // buffer code flag: 0 then the extended code
constexpr int LCtrl = 0x1D, LShift = 0x2A, RShift = 0x36, LAlt = 0x38;

bool NamedByName(std::string_view Name, Named& K);  // case-insensitive
int NamedScan(Named K);
int NamedCode(Named K, std::uint8_t Mods);           // -1: the BIOS gives nothing
// A CP866 character: the key that types it (-1 none) and whether Shift is held for it.
int CharScan(std::uint8_t C, bool& Shift);
// The buffer code of a character's key with modifiers (Alt: the Alt codes of its key,
// Ctrl: control characters); -1 when the BIOS gives nothing.
int CharCode(std::uint8_t C, std::uint8_t Mods);

void AppendMake(std::vector<std::uint8_t>& Scans, int Scan);
void AppendBreak(std::vector<std::uint8_t>& Scans, int Scan);

// One typed key: the bytes it puts into the key buffer and its make/break codes.
struct TStroke {
  std::vector<std::uint8_t> Buffer;
  std::vector<std::uint8_t> Scans;
};
// Text: one UTF-8 character or a key name, optionally after Alt+, Ctrl+, Shift+ prefixes.
bool ParseKey(std::string_view Text, TStroke& Out, std::string& Error);
// A key that can be held: Up Down Left Right Enter LCtrl RCtrl LShift RShift LAlt RAlt,
// the other key names, letters and digits. Gives its scan code (Grey flag for E0h keys).
bool ParseHoldKey(std::string_view Text, int& Scan, std::string& Error);

}  // namespace Platform::Keys
