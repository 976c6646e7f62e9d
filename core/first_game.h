#pragma once

#include "core/rules/tokens.h"

// The first game: one small equation walked through tile by tile, on the first start before
// "Main" and again from Help. Played or skipped, it is not offered at the next start.
class FirstGame {
 public:
  FirstGame() = delete;

  // Whether a first start offers it at all: tallino --no-first-game and the bots start at
  // "Main" as a player who skipped it does.
  static inline bool offered = true;

  // The game, in the order the coach lights it: 3 + 4 - 2 = 5.
  static TokenList Game();
  // The first start has not yet played or skipped it.
  static bool Due();
  // Prepares the session (Baby, the one game, a one-player match) and opens "Game".
  static void Begin();
  // Marks it played or skipped and opens "Main".
  static void Finish();
  // The screen after the splash: the first game when due, otherwise "Main". A start that
  // leaves it out counts it as skipped, so the next start does not offer it either.
  static void OpenAfterSplash();
};
