#pragma once

#include <filesystem>
#include <stdexcept>

// The end of a successful generation run, raised with the message "GenerateGames completato!".
class GenerationCompleted : public std::runtime_error {
 public:
  GenerationCompleted() : std::runtime_error("GenerateGames completato!") {}
};

// A regenerated level for which no game was found: the run ends before the level files are
// written, so the lists already there stay. The message names the level and its bounds.
class NoGameFound : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Regenerates the lists of the levels whose flag is set in Common, with the bounds of the remote
// configuration, then writes the three level files.
class GameGenerator {
 public:
  // Never returns normally: it ends with GenerationCompleted, or with the error that stopped it
  // (NoGameFound when games were wanted and a level got none). `timeout` is the stall timeout in
  // seconds; the level files go to `levelsDirectory`.
  [[noreturn]] static void Generator(int totalOperations, double timeout,
                                     const std::filesystem::path& levelsDirectory = ".");

 private:
  static void GenerateGames(int totalOperations, double timeout,
                            const std::filesystem::path& levelsDirectory);
};
