#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include <CLI/CLI.hpp>

#include "app/game_program.h"
#include "app/options.h"

namespace {

// Digits only, and within 64 bits: "-1", "1e23" and 2^64 are mistakes, not seeds.
std::optional<std::uint64_t> ParseSeed(const std::string& text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || text[0] == '+') return std::nullopt;
  return value;
}

const CLI::Validator SEED(
    [](std::string& text) {
      return ParseSeed(text) ? std::string() : "expected a whole number from 0 to 2^64-1";
    },
    "UINT64");

}  // namespace

int main(int argc, char** argv) {
  AppOptions options;
  CLI::App app{"Tallino, the equation game: tap the tiles in the order of a true equation"};
  app.add_flag("--headless", options.headless, "No window: draw offscreen (scripts and bots)");
  app.add_option("--script", options.script,
                 "Run this script of the script driver, exit 0 if it passes (headless: on a "
                 "virtual 60 fps clock)")
      ->check(CLI::ExistingFile);
  app.add_option("--data-dir", options.dataDir,
                 "Folder for preferences and the configuration cache");
  app.add_option("--config", options.config, "Remote configuration: a JSON file or an http(s) URL");
  app.add_option("--lang", options.language, "Language of the screens, e.g. English or Italian");
  std::string seed;
  app.add_option("--seed", seed, "Seed of the game's random draws: a whole number, 0 to 2^64-1")
      ->check(SEED);
  app.add_option("--width", options.width, "Window or frame width in pixels")
      ->check(CLI::Range(64, 8192));
  app.add_option("--height", options.height, "Window or frame height in pixels")
      ->check(CLI::Range(64, 8192));
  app.add_option("--frames", options.frames, "Stop after this many frames (0: until closed)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--ads", options.ads,
                 "The test ads: fill, no-fill (nothing loads) or fail-show (showing fails)")
      ->check(CLI::IsMember({"fill", "no-fill", "fail-show"}));
  app.add_flag("--reduce-motion", options.reduceMotion,
               "Short fades instead of page turns; confetti and jitter still");
  app.add_flag("--bot", options.bot, "Play by itself: from the splash through a whole round");
  app.add_option("--bot-delay", options.botDelay, "Seconds between the bot's taps")
      ->check(CLI::Range(0.0, 60.0));
  app.add_option("--bot-errors", options.botErrors, "Share of wrong answers the bot gives, 0 to 1")
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--mode", options.mode, "What the bot plays")->check(CLI::IsMember({"train"}));
  app.add_option("--level", options.level, "The bot's level: 0 Baby, 1 Student, 2 Genius")
      ->check(CLI::Range(0, 2));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help is a success; every other mistake of the command line is a usage error.
    app.exit(error);
    return error.get_exit_code() == 0 ? 0 : 2;
  }
  if (!seed.empty()) options.seed = ParseSeed(seed);
  return RunGame(options);
}
