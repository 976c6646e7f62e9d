// tallino-gen-baseline: `tallino-gen levels` with the straightforward generation loop in place of
// the real one, so that a whole run of the tool (start, configuration, generation, level files,
// log, exit) can be timed against the same whole run of the yardstick. Same options, same
// seeding, same files and log lines.

#include <algorithm>
#include <array>
#include <iostream>
#include <memory>
#include <optional>

#include <CLI/CLI.hpp>

#include "bench/baseline_generator.h"
#include "content/config_document.h"
#include "content/equation_util.h"
#include "content/level_keys.h"
#include "content/operation_generator.h"
#include "content/remote_config_manager.h"
#include "core/rules/common.h"
#include "engine/log.h"

namespace {

// Level 0 draws from these and so never gets a division; the other levels use the list below.
constexpr std::array<OPERATOR, 3> BABY_OPERATORS = {OPERATOR::PLUS, OPERATOR::MINUS,
                                                    OPERATOR::MULT};
constexpr std::array<OPERATOR, 4> OTHER_OPERATORS = {OPERATOR::PLUS, OPERATOR::MINUS, OPERATOR::DIV,
                                                     OPERATOR::MULT};
constexpr std::size_t LOG_LIMIT_BYTES = 64U << 20;

struct Options {
  std::filesystem::path config = TALLINO_BUNDLED_CONFIG;
  std::vector<int> levels{0, 1, 2};
  int count = 500;
  double timeout = 10;
  std::optional<std::uint64_t> seed;
  std::filesystem::path out = ".";
  std::filesystem::path log = "tallino-gen.log";
};

// The tool's seeding, stream for stream, so a seeded run makes the tool's files.
void SeedEverything(std::uint64_t seed) {
  // One seed feeds four generators; the differing XOR constants keep them from starting in the
  // same state. Changing a constant changes the files a given seed makes.
  Common::rnd.InitState(seed);
  Common::shuffleSeeds.InitState(seed ^ 0x5bd1e995ULL);
  OperationGenerator::random.InitState(seed ^ 0x9e3779b97f4a7c15ULL);
  EquationUtil::Rng.InitState(seed ^ 0xc2b2ae3d27d4eb4fULL);
}

// Replaces the level's list in Common with a newly generated one. An expression has one operator
// fewer than numbers, hence numbers - 1: 4 numbers take 3 operators. The timeout limits the time
// since the last accepted game, not the whole run.
void Generate(const ConfigDocument& config, const Options& options, int level) {
  int numbers = config.GetInt(level_keys::Setting(level, "numelements"), 0);
  std::span<const OPERATOR> available = level == 0 ? std::span<const OPERATOR>(BABY_OPERATORS)
                                                   : std::span<const OPERATOR>(OTHER_OPERATORS);
  Common::GamesOfLevel(level) = BaselineCreateOperations(
      numbers, numbers - 1, config.GetInt(level_keys::Setting(level, "min"), 0),
      config.GetInt(level_keys::Setting(level, "max"), 0),
      config.GetInt(level_keys::Setting(level, "maxresult"), 0),
      std::chrono::duration<double>(options.timeout), options.count, level, available);
}

int Run(const Options& options) {
  try {
    ConfigDocument config = ConfigDocument::Load(options.config);
    std::filesystem::create_directories(options.out);
    engine::Log::ToFile(options.log, LOG_LIMIT_BYTES);
    if (options.seed) SeedEverything(*options.seed);
    // Every level first gets the configuration's games, so a level left out of --levels still has
    // its list in Common when SaveLevels runs.
    for (int level = 0; level < level_keys::LEVEL_COUNT; ++level) {
      Common::GamesOfLevel(level) = MakeGameList(config.Games(level));
    }
    // Goes through the levels in ascending order, whatever the order on the command line:
    // `--levels 2,0,2` generates 0, then 2, once each. The order matters for seeded runs, because
    // the levels draw from the same random streams one after the other.
    for (int level = 0; level < level_keys::LEVEL_COUNT; ++level) {
      if (std::find(options.levels.begin(), options.levels.end(), level) != options.levels.end())
        Generate(config, options, level);
    }
    RemoteConfigManager::instance().SaveLevels(options.out);
    engine::Log::Flush();
    // Follows the option as given, so a level named twice is printed twice.
    for (int level : options.levels) {
      std::cout << level_keys::Games(level) << ": " << Common::GamesOfLevel(level)->size()
                << " games\n";
    }
    std::cout << "GenerateGames completato!\n";
    return 0;
  } catch (const std::exception& error) {
    // Flushed before the error is printed, so the lines logged up to the failure are not left
    // waiting.
    engine::Log::Flush();
    std::cerr << "tallino-gen-baseline: " << error.what() << '\n';
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing is logged until Run has loaded the configuration and switched the log to its file.
  engine::Log::ToNothing();
  CLI::App app{"tallino-gen levels with the straightforward generator, for timing"};
  Options options;
  app.add_subcommand("levels", "Generate the games of the levels and write the level files");
  auto* levels = app.get_subcommand("levels");
  levels->add_option("--config", options.config);
  // The delimiter allows `--levels 0,2` as one argument; the range check applies to each value.
  levels->add_option("--levels", options.levels)->delimiter(',')->check(CLI::Range(0, 2));
  // Zero is accepted here and for the timeout: the generator's loop condition then fails at once
  // and the level's list is empty.
  levels->add_option("--count", options.count)->check(CLI::NonNegativeNumber);
  levels->add_option("--timeout", options.timeout)->check(CLI::NonNegativeNumber);
  levels->add_option("--seed", options.seed);
  levels->add_option("--out", options.out);
  levels->add_option("--log", options.log);
  // Exactly one subcommand must be given; without this a bare call would go on to generate with
  // the defaults.
  app.require_subcommand(1);
  // On a parse error or --help this macro returns from main, so Run sees only options that passed
  // their checks.
  CLI11_PARSE(app, argc, argv);
  return Run(options);
}
