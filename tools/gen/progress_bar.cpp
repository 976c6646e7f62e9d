/*
 * Redraws one terminal line in place from the latest counts; a non-empty label_ means that line is
 * still open.
 */
#include "tools/gen/progress_bar.h"

#include <algorithm>

#include <unistd.h>

ProgressBar::ProgressBar(std::FILE* stream)
    : stream_(stream), enabled_(isatty(fileno(stream)) != 0) {}

ProgressBar::~ProgressBar() {
  Finish();
}

void ProgressBar::Show(const std::string& label, std::size_t done, std::size_t total) {
  if (!enabled_) return;
  if (label != label_) {
    // Ends the old line with its own counts, before they are overwritten below.
    Finish();
    label_ = label;
  }
  done_ = done;
  total_ = total;
  auto now = std::chrono::steady_clock::now();
  if (done < total && now - lastDraw_ < std::chrono::milliseconds(50)) return;
  lastDraw_ = now;
  Draw();
}

void ProgressBar::Draw() {
  constexpr int WIDTH = 30;
  // Capped so the dots never go negative: 45 of 60 gives 22 '#' and 8 '.'.
  int filled = total_ == 0 ? WIDTH : static_cast<int>(std::min(done_, total_) * WIDTH / total_);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(WIDTH - filled), '.');
  std::fprintf(stream_, "\r%s [%s] %zu/%zu", label_.c_str(), bar.c_str(), done_, total_);
  std::fflush(stream_);
}

void ProgressBar::Finish() {
  if (!enabled_ || label_.empty()) return;
  // Shows counts that the 50 ms limit held back.
  Draw();
  std::fputc('\n', stream_);
  label_.clear();
}
