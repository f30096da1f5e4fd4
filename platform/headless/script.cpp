// Reading a scripted session.
#include "platform/headless/script.h"

#include <charconv>

#include "platform/internal.h"
#include "platform/pad.h"

namespace Platform::Session {

namespace {

// Turns script text into the flat command list that the session plays. ParseScript takes one line
// at a time, cuts off the command word, and lets Split break the rest into words, which Number,
// Lower and the key and pad lookups check and convert. Make builds each command with its line
// number, so later messages can point back to the script. The words are views into the script
// text, so that text must outlive the parse; what a command keeps as text is copied. The first
// error ends the parse.
std::vector<std::string_view> Split(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    // Blanks at the end leave j equal to i, so no empty word is stored; ParseScript relies on this
    // when it looks at the first character of each argument.
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

bool Number(std::string_view s, long Min, long Max, int& Out) {
  long v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole word must be used up, so "12x" fails, as do an empty word, a leading "+" and a value
  // too big for long. The range is checked before the cast to int, and Out is left alone on
  // failure.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < Min || v > Max) return false;
  Out = static_cast<int>(v);
  return true;
}

// Folds ASCII letters only; the bytes of a longer UTF-8 character pass through unchanged.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// The length of the UTF-8 sequence starting with byte C (1 for a stray byte).
std::size_t Utf8Len(unsigned char C) {
  // The highest lead bytes must be tested first: 0xE2 would also pass the test for 0xC0 and be
  // taken for a two-byte character.
  if (C >= 0xF0) return 4;
  if (C >= 0xE0) return 3;
  if (C >= 0xC0) return 2;
  return 1;
}

TCmd Make(TCmdKind Kind, int Line, int A = 0, int B = 0) {
  TCmd c;
  c.Kind = Kind;
  c.Line = Line;
  c.A = A;
  c.B = B;
  return c;
}

// Small enough for the int in TCmd that Number casts to.
constexpr long MaxWait = 100000000;  // ticks (about 2 months)

}  // namespace

// Commands gather in a local list that replaces Out only after the last line has passed, so a
// caller does not see half a script.
bool ParseScript(std::string_view Text, std::string_view Name, std::vector<TCmd>& Out, std::string& Error) {
  Out.clear();
  std::vector<TCmd> cmds;
  int line = 0;
  std::size_t pos = Text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;  // a byte-order mark is no command
  // Holds line by reference, so the message names the line being read; returning false lets
  // callers write "return fail(...)".
  auto fail = [&](const std::string& what) {
    Error = std::string(Name) + ":" + std::to_string(line) + ": " + what;
    return false;
  };
  std::string_view ln;
  while (Core::NextLine(Text, pos, ln)) {
    ++line;
    if (ln.empty() || ln[0] == '#') continue;
    std::size_t sp = ln.find_first_of(" \t");
    std::string cmd = Lower(ln.substr(0, sp));
    std::string_view rest = sp == std::string_view::npos ? std::string_view() : ln.substr(sp);

    // Handled before the split and the comment search, so inner blanks and "#" are typed too:
    // "type a #b" sends four characters.
    if (cmd == "type") {
      // The text runs to the end of the line.
      std::size_t t = rest.find_first_not_of(" \t");
      if (t == std::string_view::npos) return fail("type: expected a text");
      std::string_view text = rest.substr(t);
      for (std::size_t i = 0; i < text.size();) {
        std::size_t n = Utf8Len(static_cast<unsigned char>(text[i]));
        // substr stops at the end of the text, so a sequence cut short there gives a shorter ch
        // and the loop still ends.
        std::string_view ch = text.substr(i, n);
        TCmd k = Make(TCmdKind::Key, line);
        std::string err;
        if (!Keys::ParseKey(ch == " " ? std::string_view("Space") : ch, k.Stroke, err))
          return fail("type: \"" + std::string(ch) + "\" has no CP866 code");
        cmds.push_back(std::move(k));
        // Each character gets a tick of its own: "type ab" becomes key a, wait 1, key b, wait 1.
        cmds.push_back(Make(TCmdKind::Wait, line, 1));
        i += n;
      }
      continue;
    }

    std::vector<std::string_view> args = Split(rest);
    // A trailing comment starts with a word beginning with '#' (the key "#" itself excepted).
    for (std::size_t i = (cmd == "key" || cmd == "hold" || cmd == "unhold") ? 1 : 0; i < args.size(); ++i)
      if (args[i][0] == '#') {
        // Cut before the arguments are counted, so "wait 5 # pause" has just one.
        args.resize(i);
        break;
      }
    // Demands exactly n arguments and sets Error itself, so callers only return false. With n at
    // 0, only the second test can fail.
    auto want = [&](std::size_t n, const char* what) {
      if (args.size() < n) return fail(cmd + ": expected " + what);
      if (args.size() > n) return fail(cmd + ": too many arguments");
      return true;
    };

    if (cmd == "wait") {
      if (!want(1, "a number of ticks")) return false;
      TCmd c = Make(TCmdKind::Wait, line);
      if (!Number(args[0], 0, MaxWait, c.A)) return fail("wait: \"" + std::string(args[0]) + "\" is not a number of ticks");
      cmds.push_back(c);
    } else if (cmd == "move" || cmd == "click") {
      if (!want(2, "X Y")) return false;
      TCmd c = Make(TCmdKind::Move, line);
      // The limits are those of the 16-bit mouse position that Run casts to.
      if (!Number(args[0], -32768, 32767, c.A) || !Number(args[1], -32768, 32767, c.B))
        return fail(cmd + ": X and Y must be whole numbers");
      cmds.push_back(c);
      // The wait keeps the left button down for a tick; without it RunDue would run press and
      // release in one go, with no chance for the program to see the button down. The last wait
      // separates two clicks in a row.
      if (cmd == "click") {
        cmds.push_back(Make(TCmdKind::Press, line, 0));
        cmds.push_back(Make(TCmdKind::Wait, line, 1));
        cmds.push_back(Make(TCmdKind::Release, line, 0));
        cmds.push_back(Make(TCmdKind::Wait, line, 1));
      }
    } else if (cmd == "press" || cmd == "release") {
      if (!want(1, "left or right")) return false;
      std::string b = Lower(args[0]);
      if (b != "left" && b != "right") return fail(cmd + ": expected left or right, not \"" + std::string(args[0]) + "\"");
      cmds.push_back(Make(cmd == "press" ? TCmdKind::Press : TCmdKind::Release, line, b == "right" ? 1 : 0));
    } else if (cmd == "key") {
      if (!want(1, "a key")) return false;
      TCmd c = Make(TCmdKind::Key, line);
      std::string err;
      if (!Keys::ParseKey(args[0], c.Stroke, err)) return fail("key: " + err);
      cmds.push_back(std::move(c));
    } else if (cmd == "hold" || cmd == "unhold") {
      if (!want(1, "a key")) return false;
      TCmd c = Make(cmd == "hold" ? TCmdKind::Hold : TCmdKind::Unhold, line);
      std::string err;
      // Unlike "key", this fills A with a scan code, from which Run builds the make or break
      // bytes.
      if (!Keys::ParseHoldKey(args[0], c.A, err)) return fail(cmd + ": " + err);
      cmds.push_back(c);
    } else if (cmd == "shot") {
      if (!want(1, "a file name")) return false;
      TCmd c = Make(TCmdKind::Shot, line);
      c.File = std::string(args[0]);
      cmds.push_back(std::move(c));
    } else if (cmd == "pad") {
      // The argument count depends on this first word, so each branch checks its own instead of
      // calling want. A bare "pad" gives an empty word and ends in the last branch.
      std::string what = args.empty() ? std::string() : Lower(args[0]);
      if (what == "axis") {
        if (args.size() != 3) return fail("pad axis: expected NAME VALUE");
        Pad::Axis a;
        if (!Pad::AxisByName(args[1], a)) return fail("pad axis: unknown axis \"" + std::string(args[1]) + "\"");
        TCmd c = Make(TCmdKind::PadAxis, line, static_cast<int>(a));
        if (!Number(args[2], -32768, 32767, c.B)) return fail("pad axis: the value must be a whole number -32768..32767");
        cmds.push_back(c);
      } else if (what == "button") {
        if (args.size() != 3) return fail("pad button: expected NAME down or up");
        Pad::Button b;
        if (!Pad::ButtonByName(args[1], b))
          return fail("pad button: unknown button \"" + std::string(args[1]) + "\"");
        std::string state = Lower(args[2]);
        if (state != "down" && state != "up") return fail("pad button: expected down or up, not \"" + std::string(args[2]) + "\"");
        // The comparison becomes B: 1 for down, 0 for up.
        cmds.push_back(Make(TCmdKind::PadButton, line, static_cast<int>(b), state == "down"));
      } else if (what == "remove") {
        if (args.size() != 1) return fail("pad remove: too many arguments");
        cmds.push_back(Make(TCmdKind::PadRemove, line));
      } else {
        return fail("pad: expected axis, button or remove");
      }
    } else if (cmd == "exit") {
      if (!want(0, "nothing")) return false;
      cmds.push_back(Make(TCmdKind::Exit, line));
    } else if (cmd == "close") {
      if (!want(0, "nothing")) return false;
      cmds.push_back(Make(TCmdKind::Close, line));
    } else {
      // Quotes the word as written in the script, not the lowercase copy.
      return fail("unknown command \"" + std::string(ln.substr(0, sp)) + "\"");
    }
  }
  Out = std::move(cmds);
  return true;
}

}  // namespace Platform::Session
