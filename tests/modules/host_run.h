// Runs a module host (mexhost or the independent host) as a child process and
// reads back what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace mexconv_test {

struct command_output {
  std::string text; // standard output, byte for byte
  int status = -1;  // exit status, or -1 when the child did not exit normally
};

inline command_output run_command(const std::string &command) {
  std::FILE *pipe = ::popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  command_output out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.text.append(buffer, n);
  const int status = ::pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// What one host run reported, split into its parts.
struct host_report {
  int status = -1;
  std::string version;              // after "mexVersion: "
  std::vector<std::string> calls;   // after "call: " (independent host only)
  std::string module_output;        // every other line, as printed
  bool has_result = false;
  std::size_t rows = 0, columns = 0;
  std::vector<double> result;       // column-major
  std::string error;                // after "error: "
  std::string plhs0;                // after "plhs[0]: "
  std::vector<std::string> lookups; // "lookup NAME: ..." lines, whole
  std::string raw;
};

inline bool starts_with(const std::string &line, const std::string &prefix, std::string *rest) {
  if (line.compare(0, prefix.size(), prefix) != 0) return false;
  *rest = line.substr(prefix.size());
  return true;
}

inline host_report parse_host_output(const command_output &run) {
  host_report report;
  report.status = run.status;
  report.raw = run.text;
  std::istringstream lines(run.text);
  std::string line, rest;
  while (std::getline(lines, line)) {
    if (starts_with(line, "mexVersion: ", &report.version)) continue;
    if (starts_with(line, "call: ", &rest)) { report.calls.push_back(rest); continue; }
    if (starts_with(line, "error: ", &report.error)) continue;
    if (starts_with(line, "plhs[0]: ", &report.plhs0)) continue;
    if (starts_with(line, "lookup ", &rest)) { report.lookups.push_back(rest); continue; }
    if (starts_with(line, "result: ", &rest)) {
      report.has_result = true;
      std::sscanf(rest.c_str(), "%zux%zu", &report.rows, &report.columns);
      report.result.assign(report.rows * report.columns, 0.0);
      for (std::size_t r = 0; r < report.rows && std::getline(lines, line); ++r) {
        const char *p = line.c_str();
        for (std::size_t c = 0; c < report.columns; ++c) {
          char *end;
          report.result[c * report.rows + r] = std::strtod(p, &end);
          p = end;
        }
      }
      continue;
    }
    report.module_output += line + "\n";
  }
  return report;
}

} // namespace mexconv_test
