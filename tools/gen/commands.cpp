#include "tools/gen/commands.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>

#include "content/config_document.h"
#include "content/equation_util.h"
#include "content/game_generator.h"
#include "content/level_keys.h"
#include "content/operation_generator.h"
#include "content/remote_config_service.h"
#include "core/common.h"
#include "core/equation_solver.h"
#include "engine/file.h"
#include "engine/log.h"
#include "tools/gen/progress_bar.h"

namespace {

// Every candidate logs two lines, so a long stall writes hundreds of megabytes: keep the latest.
constexpr std::size_t LOG_LIMIT_BYTES = 64U << 20;

int Fail(const std::string& message) {
  std::cerr << "tallino-gen: " << message << '\n';
  return 1;
}

// Each generator gets its own stream from the one seed, so a run is reproducible as a whole.
void SeedEverything(std::uint64_t seed) {
  Common::rnd.InitState(seed);
  Common::shuffleSeeds.InitState(seed ^ 0x5bd1e995ULL);
  OperationGenerator::random.InitState(seed ^ 0x9e3779b97f4a7c15ULL);
  EquationUtil::Rng.InitState(seed ^ 0xc2b2ae3d27d4eb4fULL);
}

// A game shows at most ten tiles; far more numbers than that is a slip of the keyboard, and
// would only fill memory.
constexpr int MAX_NUMBERS_PER_GAME = 50;

// Bounds the generator can't work with safely. Numbers must stay at least 0: a negative number
// would read as an operator code.
std::string BoundsProblem(const ConfigDocument& config, const std::string& source, int level) {
  std::string minKey = level_keys::Setting(level, "min");
  int min = config.GetInt(minKey, 0);
  if (min < 0) {
    return source + ": \"" + minKey + "\" is " + std::to_string(min) +
           ", but numbers must be at least 0 (a negative number reads as an operator)";
  }
  std::string numbersKey = level_keys::Setting(level, "numelements");
  int numbers = config.GetInt(numbersKey, 0);
  if (numbers > MAX_NUMBERS_PER_GAME) {
    return source + ": \"" + numbersKey + "\" is " + std::to_string(numbers) + ", more than " +
           std::to_string(MAX_NUMBERS_PER_GAME) + " numbers per game";
  }
  return {};
}

}  // namespace

int RunLevels(const LevelsOptions& options) {
  try {
    auto config = std::make_shared<ConfigDocument>(ConfigDocument::Load(options.config));
    for (int level : options.levels) {
      std::string problem = BoundsProblem(*config, options.config.string(), level);
      if (!problem.empty()) return Fail(problem);
    }
    std::filesystem::create_directories(options.out);
    if (options.verbose) {
      engine::Log::ToConsole();
    } else {
      engine::Log::ToFile(options.log, LOG_LIMIT_BYTES);
    }
    if (options.seed) SeedEverything(*options.seed);

    // The levels not regenerated keep the games the configuration holds.
    for (int level = 0; level < level_keys::LEVEL_COUNT; ++level) {
      Common::GamesOfLevel(level) = MakeGameList(config->Games(level));
    }
    for (int level : options.levels) Common::GenerateGamesFlag(level) = true;
    RemoteConfigService::SetInstance(config);

    ProgressBar progress(stderr);
    OperationGenerator::onAccepted = [&](int level, std::size_t done, int total) {
      progress.Show("Level" + std::to_string(level), done, static_cast<std::size_t>(total));
    };
    try {
      GameGenerator::Generator(options.count, options.timeout, options.out);
    } catch (const GenerationCompleted& done) {
      progress.Finish();
      engine::Log::Flush();
      for (int level : options.levels) {
        std::cout << level_keys::Games(level) << ": " << Common::GamesOfLevel(level)->size()
                  << " games\n";
      }
      std::cout << done.what() << '\n';
      return 0;
    }
  } catch (const std::exception& error) {
    engine::Log::Flush();
    return Fail(error.what());
  }
  return 1;
}

int RunConfig(const ConfigOptions& options) {
  try {
    ConfigDocument config = ConfigDocument::Load(options.config);
    std::vector<TokenList> levels[3];
    for (int level = 0; level < level_keys::LEVEL_COUNT; ++level) {
      auto file = options.levelsDir / ("level" + std::to_string(level) + ".json");
      if (!std::filesystem::exists(file))
        return Fail("level file " + file.string() + " does not exist");
      levels[level] = ParseGameList(engine::ReadFile(file), file.string());
    }
    std::vector<std::string> missing;
    engine::WriteFileAtomically(options.out, config.Write(levels, &missing));
    for (const std::string& key : missing) {
      std::cerr << "tallino-gen: warning: " << options.config.string() << " has no \"" << key
                << "\"; written as 0\n";
    }
    std::cout << "Wrote " << options.out.string() << " (" << levels[0].size() << ", "
              << levels[1].size() << " and " << levels[2].size() << " games)\n";
    return 0;
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
}

int RunEquation(const EquationOptions& options) {
  if (options.seed) SeedEverything(*options.seed);
  try {
    std::cout << EquationUtil::GeneraEquazione(options.min, options.max, options.tries,
                                               options.noNegativeIntermediates)
              << '\n';
    return 0;
  } catch (const std::exception& error) {
    std::cout.flush();
    return Fail(error.what());
  }
}

int RunEval(const std::string& text) {
  try {
    double value = EquationSolver::Solve(text);
    std::cout << static_cast<int>(value) << '\n';
    return 0;
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
}
