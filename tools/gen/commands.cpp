#include "tools/gen/commands.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>

#include <sys/stat.h>

#include "content/config_document.h"
#include "content/equation_util.h"
#include "content/game_generator.h"
#include "content/generator_bounds.h"
#include "content/level_file.h"
#include "content/level_keys.h"
#include "content/operation_generator.h"
#include "content/remote_config_service.h"
#include "core/rules/common.h"
#include "core/rules/equation_solver.h"
#include "engine/file.h"
#include "engine/log.h"
#include "tools/gen/one_line.h"
#include "tools/gen/progress_bar.h"

namespace {

// Every candidate logs two lines, so a long stall writes hundreds of megabytes: keep the latest.
constexpr std::size_t LOG_LIMIT_BYTES = 64U << 20;

int Fail(const std::string& message) {
  std::cerr << OneLine("tallino-gen: " + message) << '\n';
  return 1;
}

// Each generator gets its own stream from the one seed, so a run is reproducible as a whole.
void SeedEverything(std::uint64_t seed) {
  Common::rnd.InitState(seed);
  Common::shuffleSeeds.InitState(seed ^ 0x5bd1e995ULL);
  OperationGenerator::random.InitState(seed ^ 0x9e3779b97f4a7c15ULL);
  EquationUtil::Rng.InitState(seed ^ 0xc2b2ae3d27d4eb4fULL);
}

namespace fs = std::filesystem;

// "-" names standard input or output where a single document is read or written.
bool IsStandardStream(const fs::path& path) {
  return path == "-";
}

// The configuration document from its file, or from standard input for "-", under the same
// size cap, without the lists of `levelsLeftOut`.
ConfigDocument LoadConfig(const fs::path& file, std::span<const int> levelsLeftOut = {}) {
  if (!IsStandardStream(file)) return ConfigDocument::Load(file, levelsLeftOut);
  std::string text;
  char buffer[1 << 16];
  while (std::cin.read(buffer, sizeof buffer) || std::cin.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
    if (text.size() > engine::MAX_INPUT_BYTES) {
      throw ConfigError("the configuration on standard input is larger than " +
                        std::to_string(engine::MAX_INPUT_BYTES >> 20) + " MiB");
    }
  }
  return ConfigDocument::Parse(text, "standard input", levelsLeftOut);
}

// A path as the checks compare it, looked up once: the file it names, if any, and its canonical
// form.
class Place {
 public:
  explicit Place(const fs::path& path) {
    struct stat info {};
    exists_ = stat(path.c_str(), &info) == 0;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    std::error_code error;
    canonical_ = fs::weakly_canonical(path, error);
    canonicalKnown_ = !error;
  }

  // Whether the two name one file, or will once the later of them is created.
  bool Same(const Place& other) const {
    if (exists_ && other.exists_ && device_ == other.device_ && inode_ == other.inode_) return true;
    return canonicalKnown_ && other.canonicalKnown_ && canonical_ == other.canonical_;
  }

 private:
  bool exists_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  fs::path canonical_;
  bool canonicalKnown_ = false;
};

bool SamePath(const fs::path& a, const fs::path& b) {
  return Place(a).Same(Place(b));
}

std::vector<fs::path> LevelFiles(const fs::path& directory) {
  std::vector<fs::path> files;
  for (int level = 0; level < level_keys::LEVEL_COUNT; ++level) {
    for (const char* extension : {".json", ".txt"}) {
      files.push_back(directory / ("level" + std::to_string(level) + extension));
    }
  }
  return files;
}

// Everything that would make the run fail at its end or destroy an input, found before the
// first file is opened for writing: the output folder, the six outputs and the log.
void CheckDestinations(const LevelsOptions& options) {
  if (fs::exists(options.out) && !fs::is_directory(options.out)) {
    throw std::runtime_error("--out " + options.out.string() + " is not a directory");
  }
  const Place config(options.config);
  std::vector<fs::path> outputs = LevelFiles(options.out);
  std::vector<Place> outputPlaces;
  for (const fs::path& output : outputs) {
    outputPlaces.emplace_back(output);
    if (outputPlaces.back().Same(config)) {
      throw std::runtime_error(output.string() +
                               " is the configuration file: it would be replaced");
    }
    engine::CheckReplaceable(output);
  }
  if (options.verbose) return;
  // The log is truncated when it opens and its older half moves to FILE.1.
  fs::path older = options.log;
  older += ".1";
  for (const fs::path& log : {options.log, older}) {
    const Place place(log);
    if (place.Same(config)) {
      throw std::runtime_error("--log " + options.log.string() +
                               " would overwrite the configuration file " +
                               options.config.string());
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      if (place.Same(outputPlaces[i])) {
        throw std::runtime_error("--log " + options.log.string() +
                                 " would overwrite the level file " + outputs[i].string());
      }
    }
  }
}

void ReportLevels(const LevelsOptions& options, const char* done) {
  for (int level : options.levels) {
    std::size_t made = Common::GamesOfLevel(level)->size();
    std::cout << level_keys::Games(level) << ": " << made << " games";
    if (made < static_cast<std::size_t>(options.count)) {
      std::cout << " (" << options.count << " wanted; no new game for " << options.timeout << " s)";
    }
    std::cout << '\n';
  }
  std::cout << done << '\n';
}

}  // namespace

int RunLevels(const LevelsOptions& options) {
  try {
    // The lists of the levels regenerated are replaced: they are not built.
    auto config = std::make_shared<ConfigDocument>(LoadConfig(options.config, options.levels));
    for (int level : options.levels) ReadGeneratorBounds(*config, level, options.config.string());
    CheckDestinations(options);
    fs::create_directories(options.out);
    if (options.verbose) {
      engine::Log::ToConsole();
    } else {
      if (options.log.has_parent_path()) fs::create_directories(options.log.parent_path());
      engine::Log::ToFile(options.log, LOG_LIMIT_BYTES);
    }
    if (options.seed) SeedEverything(*options.seed);

    // The levels not regenerated keep the games the configuration holds.
    for (int level = 0; level < level_keys::LEVEL_COUNT; ++level) {
      if (std::find(options.levels.begin(), options.levels.end(), level) == options.levels.end())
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
      ReportLevels(options, done.what());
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
    ConfigDocument config = LoadConfig(options.config);
    std::vector<TokenList> levels[3];
    std::vector<fs::path> inputs{options.config};
    for (int level = 0; level < level_keys::LEVEL_COUNT; ++level) {
      auto file = options.levelsDir / ("level" + std::to_string(level) + ".json");
      if (!fs::exists(file)) return Fail("level file " + file.string() + " does not exist");
      inputs.push_back(file);
      LevelFile read = ReadLevelFile(file);
      if (read.leftOut > 0) {
        std::cerr << "tallino-gen: warning: " << file.string() << ": left out " << read.leftOut
                  << " of " << read.leftOut + read.games.size()
                  << " games that are not true equations (" << read.firstProblem << ")\n";
      }
      levels[level] = std::move(read.games);
    }
    bool toStdout = IsStandardStream(options.out);
    for (const fs::path& input : inputs) {
      if (!toStdout && !IsStandardStream(input) && SamePath(options.out, input)) {
        return Fail("--out " + options.out.string() + " is the input " + input.string() +
                    ": it would be replaced");
      }
    }
    std::vector<std::string> missing;
    std::string document = config.Write(levels, &missing);
    if (toStdout) {
      std::cout << document << std::flush;
    } else {
      engine::WriteFileAtomically(options.out, document);
    }
    for (const std::string& key : missing) {
      std::cerr << "tallino-gen: warning: " << options.config.string() << " has no \"" << key
                << "\"; written as 0\n";
    }
    // The document itself may be on standard output: the summary goes beside it.
    (toStdout ? std::cerr : std::cout)
        << "Wrote " << (toStdout ? "standard output" : options.out.string()) << " ("
        << levels[0].size() << ", " << levels[1].size() << " and " << levels[2].size()
        << " games)\n";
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
