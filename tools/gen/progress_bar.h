#pragma once

#include <chrono>
#include <cstdio>
#include <string>

// A one-line progress bar on a terminal, redrawn at most every 50 ms; nothing when the stream
// is not a terminal, so a redirected run is never slowed by it.
class ProgressBar {
 public:
  explicit ProgressBar(std::FILE* stream);
  ~ProgressBar();

  // Shows `done` of `total` under the label; a new label starts a new line.
  void Show(const std::string& label, std::size_t done, std::size_t total);
  // Ends the current line.
  void Finish();

 private:
  void Draw();

  std::FILE* stream_;
  bool enabled_;
  std::string label_;
  std::size_t done_ = 0;
  std::size_t total_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
};
