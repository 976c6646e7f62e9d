/*
 * Holds the process-wide choice of daily service and the optional test day, each in a
 * function-local static made on first use.
 */
#include "services/daily_service.h"

#include <chrono>

#include "services/local_daily_service.h"

namespace {

std::shared_ptr<DailyService>& Installed() {
  static std::shared_ptr<DailyService> service;
  return service;
}

std::optional<daily::Day>& TestDay() {
  static std::optional<daily::Day> day;
  return day;
}

}  // namespace

DailyService& DailyService::Current() {
  // Also runs after SetCurrent(nullptr), which brings back a fresh local service. The returned
  // reference lasts only while that service stays installed.
  if (!Installed()) {
    Installed() = std::make_shared<LocalDailyService>(std::filesystem::path(), nullptr, nullptr);
  }
  return *Installed();
}

void DailyService::SetCurrent(std::shared_ptr<DailyService> service) {
  Installed() = std::move(service);
}

daily::Day DailyService::Today() {
  // A set day wins over the clock and stays fixed past midnight.
  if (TestDay()) return *TestDay();
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return daily::DayOfMillis(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void DailyService::SetToday(std::optional<daily::Day> day) {
  TestDay() = day;
}

std::optional<daily::Day> DailyService::SetDay() {
  return TestDay();
}
