/*
 * Turns the command line into one AppOptions and hands it to RunGame, whose result becomes the
 * exit code. CLI11 writes most options straight into the struct and checks them as it parses, so a
 * bad value ends the run before the game starts. The seed, the day and the server address are held
 * as text first: validators vet them with the same parsers that convert them afterwards, so the
 * conversion must follow a successful parse.
 */
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <CLI/CLI.hpp>

#include "app/game_program.h"
#include "app/options.h"
#include "app/server_address.h"
#include "core/rules/daily_draw.h"
#include "core/rules/display_name.h"

namespace {

// Digits only, and within 64 bits: "-1", "1e23" and 2^64 are mistakes, not seeds.
std::optional<std::uint64_t> ParseSeed(const std::string& text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  // For an unsigned type from_chars takes no minus sign, and it stops at the first character it
  // can't use: "1e23" gives 1 with `stop` left on the "e", while 2^64 sets `error` to out of
  // range.
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || text[0] == '+') return std::nullopt;
  return value;
}

// CLI11 takes an empty string from a validator as acceptance and other text as the complaint to
// show. The parsed number is dropped here; main parses the text again.
const CLI::Validator SEED(
    [](std::string& text) {
      return ParseSeed(text) ? std::string() : "expected a whole number from 0 to 2^64-1";
    },
    "UINT64");

const CLI::Validator DAY(
    [](std::string& text) {
      return daily::ParseDay(text) ? std::string() : "expected a date YYYY-MM-DD from 1970 on";
    },
    "YYYY-MM-DD");

const CLI::Validator SERVER(
    [](std::string& text) {
      return ParseServerAddress(text) ? std::string() : "expected HOST:PORT";
    },
    "HOST:PORT");

const CLI::Validator ROOM(
    [](std::string& text) {
      // Nine digits at most keep the number within a signed 32-bit int (999999999 is below
      // 2147483647). Leading zeros pass.
      bool digits = !text.empty() && text.size() <= 9 &&
                    text.find_first_not_of("0123456789") == std::string::npos;
      return digits ? std::string() : "expected 1 to 9 digits";
    },
    "DIGITS");

}  // namespace

int main(int argc, char** argv) {
  AppOptions options;
  CLI::App app{"Tallino, the equation game: tap the tiles in the order of a true equation"};
  app.set_version_flag("--version", "tallino " TALLINO_VERSION);
  app.add_flag("--paths", options.paths,
               "Print the folders the game uses (shipped data, player data, cache) and exit");
  app.add_flag("--headless", options.headless, "No window: draw offscreen (scripts and bots)");
  app.add_option("--script", options.script,
                 "Run this script of the script driver, exit 0 if it passes (headless: on a "
                 "virtual 60 fps clock)")
      ->check(CLI::ExistingFile);
  app.add_option("--data-dir", options.dataDir,
                 "Folder for everything the game keeps: preferences, stores and the configuration "
                 "cache (default: the XDG data and cache folders)");
  app.add_option("--config", options.config, "Remote configuration: a JSON file or an http(s) URL");
  app.add_option("--lang", options.language, "Language of the screens, e.g. English or Italian");
  // Empty stands for "not given", since SEED turns down an empty value; 0 stays a real seed.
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
  app.add_flag("--no-first-game", options.skipFirstGame,
               "Start at the main menu, as a player who skipped the first game");
  app.add_flag("--bot", options.bot, "Play by itself: from the splash through a whole round");
  app.add_flag("--real-time", options.realTime,
               "A headless bot of a round played alone plays on real time, as a person would "
               "(by default it runs on the virtual clock; a match's bot is always on real time)");
  // Wins over --real-time when both are given.
  app.add_flag("--fast", options.fast,
               "The bot plays on the virtual clock, frames back to back, not on real time");
  app.add_option("--bot-delay", options.botDelay, "Seconds between the bot's taps")
      ->check(CLI::Range(0.0, 60.0));
  // Weighed when a game is planned with no tile taken yet, not at each tap: 0.25 spoils about one
  // game in four.
  app.add_option("--bot-errors", options.botErrors, "Share of wrong answers the bot gives, 0 to 1")
      ->check(CLI::Range(0.0, 1.0));
  // The bot's choices end in training as the fallback, so a mistyped mode must be refused here or
  // it would quietly play that.
  app.add_option("--mode", options.mode, "What the bot plays: train, daily, match or friend")
      ->check(CLI::IsMember({"train", "daily", "match", "friend"}));
  std::string today;
  app.add_option("--today", today, "Tests only: deal the daily rounds of this UTC day")->check(DAY);
  app.add_option("--room", options.room,
                 "The friend room's code (digits): the bot's room, or the one it joins when open")
      ->check(ROOM);
  app.add_flag("--rematch", options.rematch,
               "After a friend game, ask once for a rematch in the same room");
  // Bounds the bot's whole stay in the multiplayer scene; past it the bot quits, and with no round
  // finished the exit code is 1.
  app.add_option("--bot-wait", options.botWait,
                 "Seconds the bot waits for an opponent before it gives up")
      ->check(CLI::Range(1.0, 3600.0));
  std::string server = "127.0.0.1:7777";
  app.add_option("--server", server,
                 "The tallino-server matches meet at, HOST:PORT (else the remote "
                 "configuration's \"sessionServer\", else 127.0.0.1:7777)")
      ->check(SERVER);
  app.add_option("--games-url", options.gamesUrl,
                 "The shared games service, http://HOST:PORT of a tallino-server (else the "
                 "remote configuration's \"gamesServiceUrl\")")
      ->check([](const std::string& url) {
        return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0
                   ? std::string()
                   : std::string("an http:// or https:// address");
      });
  // "local" overrides --games-url as well as the configured address.
  app.add_option("--games", options.games,
                 "local: keep the games service on this device whatever is configured")
      ->check(CLI::IsMember({"local", "remote"}));
  app.add_option("--name", options.playerName,
                 "The display name to sign in to a shared games service with")
      ->check([](const std::string& name) {
        return CleanDisplayName(name) ? std::string()
                                      : std::string("1 to 20 letters, digits or blanks");
      });
  // The bot indexes its three level buttons with this number, so the range must match them.
  app.add_option("--level", options.level, "The bot's level: 0 Baby, 1 Student, 2 Genius")
      ->check(CLI::Range(0, 2));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version are a success; every other mistake of the command line is a usage error.
    app.exit(error);
    // 2 sets a usage error apart from the 1 of a bot that finished no round.
    return error.get_exit_code() == 0 ? 0 : 2;
  }
  if (!seed.empty()) options.seed = ParseSeed(seed);
  if (!today.empty()) options.today = daily::ParseDay(today);
  // Read below without a test: a typed address has passed SERVER, but the default skips the
  // validator, so it must itself be one that ParseServerAddress accepts.
  auto address = ParseServerAddress(server);
  options.serverGiven = app.count("--server") > 0;
  options.serverHost = address->first;
  options.serverPort = address->second;
  return RunGame(options);
}
