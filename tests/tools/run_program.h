#pragma once

#include <string>
#include <vector>

// What a finished program left: its exit code (or 128 + signal) and both output streams.
struct ProgramResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the program with the arguments in `workingDir` (the current one when empty) and waits.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDir = "");
