#pragma once

#include <filesystem>
#include <stdexcept>

// The end of a successful generation run, raised with the message "GenerateGames completato!".
class GenerationCompleted : public std::runtime_error {
 public:
  GenerationCompleted() : std::runtime_error("GenerateGames completato!") {}
};

// Regenerates the lists of the levels whose flag is set in Common, with the bounds of the remote
// configuration, then writes the three level files.
class GameGenerator {
 public:
  // Never returns normally: it ends with GenerationCompleted, or with the error that stopped it.
  // `timeout` is the stall timeout in seconds; the level files go to `levelsDirectory`.
  [[noreturn]] static void Generator(int totalOperations, double timeout,
                                     const std::filesystem::path& levelsDirectory = ".");

 private:
  static void GenerateGames(int totalOperations, double timeout,
                            const std::filesystem::path& levelsDirectory);
};
