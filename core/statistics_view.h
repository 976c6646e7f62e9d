#pragma once

#include <array>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "services/daily_service.h"

// The statistics screen's figures: the streaks, each level's rounds, games, best score and
// average time, and the solve-time histogram, whose bars grow from a common base line to at
// most `barHeight` page units for the fullest. Filled from the daily service when it answers.
class StatisticsView final : public engine::Behaviour {
 public:
  static constexpr std::size_t BARS = DailyStats::BAR_LIMITS.size() + 1;

  engine::Handle<engine::ui::Text> currentStreak;
  engine::Handle<engine::ui::Text> longestStreak;
  std::array<engine::Handle<engine::ui::Text>, 3> levelRows;
  std::array<engine::Handle<engine::ui::RectTransform>, BARS> bars;
  std::array<engine::Handle<engine::ui::Text>, BARS> counts;
  engine::Handle<engine::ui::Text> empty;  // shown while no solved game is recorded
  float barBase = 0;                       // the bars' base line, page units from the top
  float barHeight = 200;

  void Show(const DailyStats& stats);

 protected:
  void Start() override;
};
