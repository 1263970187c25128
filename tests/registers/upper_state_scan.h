// Reads a disassembly (objdump -dr, AT&T syntax) and finds the places where
// a function that has used the 256- or 512-bit registers can leave with
// their upper halves still in use: a return, or a jump out of the function
// (a tail call), reached on some path without vzeroupper (or vzeroall)
// since the last instruction that touched one of ymm0-15 or zmm0-15.
//
// The walk follows each function's control flow: fall-through, direct jumps
// inside the function, and for an indirect jump every instruction of the
// function (a jump table may lead anywhere).  A call leaves the state as it
// was.  The compiler's cold part of a function ("[clone .cold]") is a part
// of it: in a linked file its code joins the function's; in an object file,
// where a jump to it is a relocation against .text.unlikely, the path is
// not followed (the linked modules cover those paths).  Every function is entered with clean upper state, which the calling
// convention of the compilers we build with keeps.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace upper_state {

struct instruction {
  std::uint64_t address;
  std::string text;             // mnemonic and operands
  bool external_target = false; // a relocation names the jump's target
  bool to_cold_part = false;    // that target is the function's cold part
};

struct function {
  std::string name;
  std::vector<instruction> code;
};

// Where a function leaves with dirty upper state.
struct finding {
  std::string function, instruction;
  std::uint64_t address;
};

inline bool starts_with(const std::string &s, const char *prefix) {
  return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The mnemonic of an instruction, past prefixes such as rep, bnd, notrack.
inline std::string mnemonic(const std::string &text) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find_first_of(" \t", at);
    const std::string word = text.substr(at, end == std::string::npos ? end : end - at);
    if (end == std::string::npos ||
        (word != "rep" && word != "repz" && word != "repnz" && word != "bnd" && word != "notrack" &&
         word != "lock" && word != "data16" && word != "cs" && word != "ds"))
      return word;
    at = text.find_first_not_of(" \t", end);
  }
}

inline std::string operands(const std::string &text) {
  const std::string m = mnemonic(text);
  const std::size_t at = text.find(m);
  const std::size_t start = text.find_first_not_of(" \t", at + m.size());
  return start == std::string::npos ? std::string() : text.substr(start);
}

// Splits objdump -dr output into functions.
inline std::vector<function> parse_disassembly(std::FILE *in) {
  std::vector<function> functions;
  char line[4096];
  while (std::fgets(line, sizeof line, in) != nullptr) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    unsigned long long address = 0;
    int used = 0;
    // "0000000000001234 <name>:" starts a function.
    if (std::sscanf(s.c_str(), "%llx <%n", &address, &used) == 1 && used > 0 && s.size() > 2 &&
        s.compare(s.size() - 2, 2, ">:") == 0 && s[0] != ' ') {
      functions.push_back({s.substr(used, s.size() - used - 2), {}});
      continue;
    }
    if (functions.empty()) continue;
    // "  1234:\tmnemonic operands" is an instruction; with -w a relocation
    // of its operand follows on the same line, "\t1235: R_X86_64_...".
    const std::size_t colon = s.find(":\t");
    if (colon == std::string::npos) continue;
    if (std::sscanf(s.c_str(), " %llx", &address) != 1) continue;
    std::string rest = s.substr(colon + 2);
    bool relocated = false, cold = false;
    const std::size_t reloc = rest.find(": R_");
    if (reloc != std::string::npos) {
      relocated = true;
      const std::string target = rest.substr(rest.find('\t', reloc) + 1);
      cold = starts_with(target, ".text.unlikely") || target.find(".cold") != std::string::npos;
      rest = rest.substr(0, rest.rfind('\t', reloc));
    }
    if (rest.empty() || rest == "(bad)") continue;
    functions.back().code.push_back({address, rest, relocated, cold});
  }
  // Cold parts join their functions.
  std::vector<function> joined;
  std::map<std::string, std::size_t> by_name;
  for (function &f : functions) {
    std::string parent;
    for (const char *suffix : {" [clone .cold]", ".cold"}) {
      const std::size_t n = std::char_traits<char>::length(suffix);
      if (f.name.size() > n && f.name.compare(f.name.size() - n, n, suffix) == 0)
        parent = f.name.substr(0, f.name.size() - n);
    }
    const auto it = parent.empty() ? by_name.end() : by_name.find(parent);
    if (it != by_name.end()) {
      for (const instruction &i : f.code) joined[it->second].code.push_back(i);
      continue;
    }
    by_name[f.name] = joined.size();
    joined.push_back(std::move(f));
  }
  return joined;
}

// Whether the instruction names ymm0-15 or zmm0-15, whose upper halves
// vzeroupper clears and legacy SSE code trips over.  zmm16-31 (and ymm16-31)
// are out of reach of SSE instructions and of vzeroupper alike: the
// compilers use them freely, as spill room too, without clearing them.
inline bool touches_wide_registers(const std::string &text) {
  for (const char *kind : {"%ymm", "%zmm"})
    for (std::size_t at = text.find(kind); at != std::string::npos; at = text.find(kind, at + 4)) {
      int number = 0;
      if (std::sscanf(text.c_str() + at + 4, "%d", &number) == 1 && number < 16) return true;
    }
  return false;
}

inline std::vector<finding> dirty_exits(const function &f) {
  std::vector<finding> found;
  const std::size_t n = f.code.size();
  bool uses_wide = false;
  for (const instruction &i : f.code) uses_wide = uses_wide || touches_wide_registers(i.text);
  if (!uses_wide) return found;

  std::map<std::uint64_t, std::size_t> index_of;
  for (std::size_t k = 0; k < n; ++k) index_of[f.code[k].address] = k;
  std::vector<char> dirty_at(n, 0), seen(n, 0);
  std::vector<std::pair<std::size_t, bool>> work{{0, false}};
  std::vector<char> reported(n, 0);
  while (!work.empty()) {
    const std::size_t k = work.back().first;
    const bool dirty_in = work.back().second;
    work.pop_back();
    if (k >= n) continue;
    if (seen[k] && (dirty_at[k] || !dirty_in)) continue;
    seen[k] = 1;
    dirty_at[k] = dirty_in;
    const instruction &i = f.code[k];
    const std::string m = mnemonic(i.text);
    bool dirty = dirty_in;
    if (m == "vzeroupper" || m == "vzeroall")
      dirty = false;
    else if (touches_wide_registers(i.text))
      dirty = true;

    auto leave = [&] {
      if (dirty && !reported[k]) {
        reported[k] = 1;
        found.push_back({f.name, i.text, i.address});
      }
    };
    if (m == "ret" || m == "retq" || m == "iret") {
      leave();
      continue;
    }
    if (m == "ud2" || m == "hlt") continue;
    if (!m.empty() && m[0] == 'j') {
      const std::string target = operands(i.text);
      const bool conditional = m != "jmp" && m != "jmpq";
      if (!target.empty() && target[0] == '*') {
        // A jump table (or a tail call through a pointer): anywhere.
        for (std::size_t t = 0; t < n; ++t) work.push_back({t, dirty});
        leave();
        continue;
      }
      if (i.to_cold_part) {
        if (conditional) work.push_back({k + 1, dirty});
        continue;
      }
      unsigned long long to = 0;
      const bool direct = std::sscanf(target.c_str(), "%llx", &to) == 1;
      const auto inside = direct && !i.external_target ? index_of.find(to) : index_of.end();
      if (inside != index_of.end())
        work.push_back({inside->second, dirty});
      else
        leave(); // out of the function: a tail call
      if (conditional) work.push_back({k + 1, dirty});
      continue;
    }
    work.push_back({k + 1, dirty});
  }
  return found;
}

} // namespace upper_state
