// makehelp: turns a Russian help text written in UTF-8 into the CP866 file with CR LF line ends
// that the programs read, and refuses a text the help viewer or the menu would show wrongly.
//
//   makehelp topics SOURCE OUTPUT        the help viewer's file: titles, then one "-" section each
//   makehelp list MAXLINES SOURCE OUTPUT a plain list of lines (the game menu's help list), where
//                                         a line starting with "<" is a link to the last line of
//                                         the same text, which must exist apart from the link
//
// Every line has at most 31 characters (the loader cuts longer ones and loses a character), and
// every character has a CP866 form that is not a line end of the loader (CR, LF, #26; the arrow
// "→" is #26 in CP866) nor a colour escape of list items (#0). Lines are separated by CR LF; the
// last one has no line end, so the loader gives exactly the source's lines and no empty extra.
// On any fault the messages go to standard error, OUTPUT is not written, and the exit code is 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/rtl.h"

namespace {

constexpr std::size_t MaxLine = 31;         // characters of one loaded item
constexpr std::size_t MaxHelpLines = 2048;  // lines the help viewer loads
constexpr std::size_t MaxListRows = 512;    // items one list holds

struct Source {
  std::string Name;
  std::vector<std::string> Lines;  // CP866
  int Faults = 0;

  void Fault(std::size_t line, const std::string& what) {
    std::cerr << Name << ':' << line + 1 << ": " << what << '\n';
    ++Faults;
  }
};

std::string Hex(char32_t u) {
  char b[16];
  std::snprintf(b, sizeof b, "U+%04X", static_cast<unsigned>(u));
  return b;
}

// Converts one UTF-8 line, reporting every character the files cannot carry.
std::string ConvertLine(Source& S, std::size_t n, const std::string& utf8) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t at = i;
    char32_t u = 0;
    if (!Rtl::detail::NextUtf8(utf8, i, u)) {
      S.Fault(n, "bad UTF-8 at byte " + std::to_string(at + 1));
      continue;
    }
    const std::string ch = utf8.substr(at, i - at);
    const int code = Rtl::detail::Cp866Code(u);
    if (code < 0) {
      S.Fault(n, "'" + ch + "' (" + Hex(u) + ") has no CP866 form");
      continue;
    }
    if (u < 0x20 || u == 0x7F) {
      S.Fault(n, "control character " + Hex(u));
      continue;
    }
    if (code == 0 || code == 10 || code == 13 || code == 26) {
      S.Fault(n, "'" + ch + "' (" + Hex(u) + ") is CP866 code " + std::to_string(code) +
                     ", which ends a line when the file is loaded");
      continue;
    }
    out += static_cast<char>(code);
  }
  if (out.size() > MaxLine)
    S.Fault(n, "line of " + std::to_string(out.size()) + " characters; the help shows " +
                   std::to_string(MaxLine));
  return out;
}

bool ReadSource(Source& S) {
  std::ifstream in(S.Name, std::ios::binary);
  if (!in) {
    std::cerr << S.Name << ": cannot be read\n";
    return false;
  }
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  if (text.empty()) {
    std::cerr << S.Name << ": empty\n";
    return false;
  }
  std::vector<std::string> raw;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a source saved with CR LF
    raw.push_back(line);
    start = end + 1;
  }
  if (text.back() == '\n') raw.pop_back();  // the final line end closes the last line
  for (std::size_t n = 0; n < raw.size(); ++n) S.Lines.push_back(ConvertLine(S, n, raw[n]));
  return true;
}

// Titles up to the first "-", then as many "-" sections as titles.
void CheckTopics(Source& S) {
  const auto& L = S.Lines;
  if (L.size() > MaxHelpLines)
    S.Fault(MaxHelpLines, "more than " + std::to_string(MaxHelpLines) + " lines; the help viewer reads only these");
  std::size_t titles = 0;
  while (titles < L.size() && L[titles] != "-") {
    if (L[titles].empty()) S.Fault(titles, "empty topic title");
    ++titles;
  }
  if (titles == L.size()) {
    S.Fault(L.size() - 1, "no \"-\" line after the topic titles");
    return;
  }
  if (titles == 0) S.Fault(0, "no topic titles before the first \"-\"");
  if (titles > MaxListRows) S.Fault(MaxListRows, "more than " + std::to_string(MaxListRows) + " topics");
  std::size_t sections = 0, rows = 0, opened = titles;
  for (std::size_t n = titles; n <= L.size(); ++n) {
    if (n == L.size() || L[n] == "-") {
      if (n > titles && rows > MaxListRows)
        S.Fault(opened, "section of " + std::to_string(rows) + " lines; a list holds " + std::to_string(MaxListRows));
      if (n < L.size()) {
        ++sections;
        rows = 0;
        opened = n;
      }
    } else {
      ++rows;
    }
  }
  if (sections != titles)
    S.Fault(L.size() - 1, std::to_string(titles) + " titles but " + std::to_string(sections) + " \"-\" sections");
}

// A plain list of at most Max lines whose links each find a heading of the same text.
void CheckList(Source& S, std::size_t Max) {
  const auto& L = S.Lines;
  if (L.size() > Max)
    S.Fault(Max, std::to_string(L.size()) + " lines; the list loads " + std::to_string(Max));
  std::map<std::string, int> count;
  for (const auto& l : L) ++count[l];
  for (std::size_t n = 0; n < L.size(); ++n)
    if (!L[n].empty() && L[n][0] == '<' && count[L[n]] < 2)
      S.Fault(n, "link without a heading of the same text");
}

bool Write(const std::string& Name, const std::vector<std::string>& Lines) {
  const std::string tmp = Name + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    for (std::size_t n = 0; n < Lines.size(); ++n) {
      if (n > 0) out << "\r\n";
      out << Lines[n];
    }
    out.flush();
    if (!out) {
      std::cerr << tmp << ": cannot be written\n";
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), Name.c_str()) != 0) {
    std::cerr << Name << ": cannot be written\n";
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

int Usage() {
  std::cerr << "usage: makehelp topics SOURCE OUTPUT\n"
               "       makehelp list MAXLINES SOURCE OUTPUT\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string mode = argv[1];
  std::size_t maxLines = 0;
  int at = 2;
  if (mode == "list") {
    if (argc != 5) return Usage();
    maxLines = std::stoul(argv[at++]);
  } else if (mode != "topics" || argc != 4) {
    return Usage();
  }
  Source S;
  S.Name = argv[at];
  const std::string out = argv[at + 1];
  std::remove(out.c_str());  // a failed build leaves no stale file behind
  if (!ReadSource(S)) return 1;
  if (mode == "topics") CheckTopics(S);
  else CheckList(S, maxLines);
  if (S.Faults > 0) {
    std::cerr << S.Name << ": " << S.Faults << " fault(s), " << out << " not written\n";
    return 1;
  }
  return Write(out, S.Lines) ? 0 : 1;
}
