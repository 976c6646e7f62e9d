#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the command line of tallino asks for.
struct AppOptions {
  bool headless = false;
  // Print the folders the game reads and writes, then exit.
  bool paths = false;
  std::string script;
  std::string dataDir;
  // A file or an http(s) URL; empty: the cached or the bundled configuration.
  std::string config;
  std::string language;
  // The game's random draws (shuffles, layouts); none: seeded from the clock.
  std::optional<std::uint64_t> seed;
  int width = 540;
  int height = 960;
  std::int64_t frames = 0;
  // Headless on the wall clock rather than the virtual 60 fps one (bots; benchmarks of start-up).
  bool realTime = false;
  // How the test advertising network answers: "fill", "no-fill" or "fail-show".
  std::string ads = "fill";
  // The first start opens "Main" at once, the first game counted as skipped (tests; bots
  // always skip it).
  bool skipFirstGame = false;
  // Page turns as short fades, confetti and jitter still, for this run.
  bool reduceMotion = false;

  // The bot plays by itself, from the splash to the end of a round.
  bool bot = false;
  // The bot on the virtual clock (1/60 s a frame, frames back to back) rather than real time.
  bool fast = false;
  double botDelay = 0.4;       // seconds between taps
  double botErrors = 0;        // wrong answers out of 1
  std::string mode = "train";  // train, daily, match or friend
  int level = 0;
  std::string room;  // the friend room's code; empty: the bot makes one
  // After a friend game the bot asks once for a rematch and reports the second game.
  bool rematch = false;
  // The UTC day the daily rounds are dealt for (tests); none: today by the system clock.
  std::optional<std::int64_t> today;
  // Seconds the bot waits on the matchmaking screen for an opponent before it gives up.
  double botWait = 120;

  // The shared games service: an http(s) address overriding the remote configuration's;
  // games "local" keeps the store on this device even when one is configured.
  std::string gamesUrl;
  std::string games;
  // The name to sign in with when a shared games service is used (the bot's, or a player's).
  std::string playerName;

  // The tallino-server matches meet at; unless given, the remote configuration may name one.
  bool serverGiven = false;
  std::string serverHost = "127.0.0.1";
  std::uint16_t serverPort = 7777;
};
