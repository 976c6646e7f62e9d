#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The subcommands of tallino-gen. Each returns the exit code; messages for the user go to
// stdout, errors to stderr.

// "-" for a configuration reads it from standard input, for an output document writes it to
// standard output.
struct LevelsOptions {
  std::filesystem::path config;
  std::vector<int> levels{0, 1, 2};
  int count = 500;
  double timeout = 10;
  std::optional<std::uint64_t> seed;
  std::filesystem::path out = ".";
  // The program sets the user's state folder; unset, the current folder.
  std::filesystem::path log = "tallino-gen.log";
  bool verbose = false;
};
int RunLevels(const LevelsOptions& options);

struct ConfigOptions {
  std::filesystem::path config;
  std::filesystem::path levelsDir;
  std::filesystem::path out;
};
int RunConfig(const ConfigOptions& options);

struct EquationOptions {
  int min = 0;
  int max = 0;
  int tries = 1000;
  std::optional<std::uint64_t> seed;
  bool noNegativeIntermediates = false;
};
int RunEquation(const EquationOptions& options);

int RunEval(const std::string& text);
