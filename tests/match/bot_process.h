#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// A tallino bot running headless in the background, its output in files of its own. Killed
// when the object goes, if it still runs.
class BotProcess {
 public:
  BotProcess(const std::string& program, const std::vector<std::string>& args);
  ~BotProcess();
  BotProcess(const BotProcess&) = delete;
  BotProcess& operator=(const BotProcess&) = delete;

  // Waits for the end: the exit code, or 128 + signal.
  int Wait();
  void Kill();
  bool Running() const;
  std::string Out() const;
  std::string Err() const;
  // Waits until the log holds `text`; false if the bot ended or `limitSeconds` passed first.
  bool WaitForLog(const std::string& text, double limitSeconds = 120) const;

 private:
  pid_t pid_ = -1;
  int exitCode_ = -1;
  std::string outPath_;
  std::string errPath_;
};
