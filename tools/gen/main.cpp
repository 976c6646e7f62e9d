// tallino-gen: generates the level lists, writes the level files and the configuration
// document, makes single equations and evaluates expressions.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>

#include <CLI/CLI.hpp>

#include "content/assets_folder.h"
#include "engine/log.h"
#include "engine/platform/user_folders.h"
#include "tools/gen/commands.h"
#include "tools/gen/one_line.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALLINO_HAS_ASAN 1
#endif
#endif
#ifndef TALLINO_HAS_ASAN
#define TALLINO_HAS_ASAN 0
#endif

namespace {

namespace fs = std::filesystem;

// Exit codes: 1 for a run that failed, 2 for a command line that can't be used.
constexpr int USAGE_ERROR = 2;

// A value as an error message shows it: a short prefix.
std::string Shown(const std::string& text) {
  constexpr std::size_t MAX_CHARS = 40;
  return text.size() <= MAX_CHARS ? text : text.substr(0, MAX_CHARS) + "...";
}

// A decimal seed from 0 to 2^64 - 1, nothing else: no sign, no exponent, no wrap-around.
std::string SeedProblem(const std::string& text) {
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return "the seed must be a whole number from 0 to 18446744073709551615, not " + Shown(text);
  }
  return {};
}

// A stall of a day without a new game means the bounds allow no more: a longer timeout only
// keeps a hopeless run going.
constexpr double MAX_TIMEOUT_SECONDS = 86400;

std::string SecondsProblem(const std::string& text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !(value > 0 && value <= MAX_TIMEOUT_SECONDS)) {
    return "the timeout must be a number of seconds above 0 and at most 86400, not " + Shown(text);
  }
  return {};
}

// Far more than a level needs, and few enough that a configuration holding three such levels
// stays well under the size an input may have.
constexpr int MAX_GAMES_PER_LEVEL = 100000;

std::string CountProblem(const std::string& text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > MAX_GAMES_PER_LEVEL) {
    return "the count must be a whole number of games from 1 to " +
           std::to_string(MAX_GAMES_PER_LEVEL) + ", not " + Shown(text);
  }
  return {};
}

void ExpectEachLevelOnce(const std::vector<int>& levels) {
  std::set<int> seen;
  for (int level : levels) {
    if (!seen.insert(level).second) {
      throw CLI::ValidationError("--levels", "names level " + std::to_string(level) + " twice");
    }
  }
}

void AddLevels(CLI::App& app, LevelsOptions& options, int& exitCode) {
  auto* levels = app.add_subcommand(
      "levels", "Generate the games of the levels and write the six level files");
  levels
      ->add_option("--config", options.config,
                   "Configuration with the generation bounds (-: standard input)")
      ->capture_default_str();
  levels
      ->add_option("--levels", options.levels,
                   "Levels to regenerate (the others keep the games of the configuration)")
      ->delimiter(',')
      ->check(CLI::Range(0, 2))
      ->capture_default_str();
  levels->add_option("--count", options.count, "Games wanted per level")
      ->check(CountProblem)
      ->capture_default_str();
  levels
      ->add_option("--timeout", options.timeout, "Seconds without a new game before a level stops")
      ->check(SecondsProblem)
      ->capture_default_str();
  levels
      ->add_option("--seed", options.seed,
                   "Seed for every random draw: the same seed gives the same files")
      ->check(SeedProblem);
  levels->add_option("--out", options.out, "Directory for level0.json .. level2.txt")
      ->capture_default_str();
  levels
      ->add_option("--log", options.log,
                   "Log file (replaced; the latest 64 MiB, the older part in FILE.1)")
      ->capture_default_str();
  levels->add_flag("--verbose", options.verbose, "Log to the console instead of the log file");
  levels->callback([&] {
    ExpectEachLevelOnce(options.levels);
    exitCode = RunLevels(options);
  });
}

void AddConfig(CLI::App& app, ConfigOptions& options, int& exitCode) {
  auto* config = app.add_subcommand(
      "config", "Write a complete configuration document with the level lists of a directory");
  config
      ->add_option("--config", options.config,
                   "Configuration that gives every other value (-: standard input)")
      ->capture_default_str();
  config
      ->add_option("--levels-dir", options.levelsDir,
                   "Directory holding level0.json .. level2.json")
      ->required();
  config->add_option("--out", options.out, "Configuration document to write (-: standard output)")
      ->required();
  config->callback([&] { exitCode = RunConfig(options); });
}

void AddEquation(CLI::App& app, EquationOptions& options, int& exitCode) {
  auto* equation =
      app.add_subcommand("equation", "Make one random equation with a times or a divide");
  equation->add_option("--min", options.min, "Smallest number")->required();
  equation->add_option("--max", options.max, "Largest number")->required();
  equation->add_option("--tries", options.tries, "Attempts before giving up")
      ->capture_default_str();
  equation->add_option("--seed", options.seed, "Seed for the random draws")->check(SeedProblem);
  equation->add_flag("--no-negative-intermediates", options.noNegativeIntermediates,
                     "Refuse equations that go below zero on the way");
  equation->callback([&] { exitCode = RunEquation(options); });
}

void AddEval(CLI::App& app, std::string& text, int& exitCode) {
  auto* eval = app.add_subcommand("eval", "Print the whole-number value of an expression, or -999");
  eval->add_option("TEXT", text, "Expression such as \"3 + 4 * 2\"")->required();
  eval->callback([&] { exitCode = RunEval(text); });
}

}  // namespace

int main(int argc, char** argv) {
  engine::Log::ToNothing();
  CLI::App app{"tallino-gen: the content tool of Tallino"};
  app.set_version_flag("--version", "tallino-gen " TALLINO_VERSION);
  app.require_subcommand(1);
  LevelsOptions levels;
  levels.config = BundledConfigFile();
  // The log goes to the user's state folder, as logs do.
  fs::path state = engine::XdgUserFolders("tallino").state;
  if (!state.empty()) levels.log = state / "tallino-gen.log";
  ConfigOptions config;
  config.config = BundledConfigFile();
  EquationOptions equation;
  std::string text;
  int exitCode = 0;
  AddLevels(app, levels, exitCode);
  AddConfig(app, config, exitCode);
  AddEquation(app, equation, exitCode);
  AddEval(app, text, exitCode);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ParseError& error) {
    std::cerr << OneLine(std::string("tallino-gen: ") + error.what() + " (see --help)") << '\n';
    return USAGE_ERROR;
  }
  // What the run built is left to the system rather than taken apart (the configuration, the
  // level lists, the log's thread), which would cost a good part of a short run: the log and
  // the standard streams are complete first.
  engine::Log::Flush();
  std::cout.flush();
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__) || TALLINO_HAS_ASAN
  // The checked build takes everything apart, so that its leak check still sees the whole run.
  return exitCode;
#else
  std::_Exit(exitCode);
#endif
}
