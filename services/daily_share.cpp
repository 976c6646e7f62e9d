/*
 * Builds the texts of a day's round: the card's heading, the standing and the multi-line text to
 * share. Each text starts as a template asked from the words function by key, with English as the
 * fallback, and Fill puts the values into its marks, so a translation may order them freely.
 * ShareText joins the pieces and adds a row of symbols made from the result of MarksOf. Apart from
 * the function that LanguageWords returns, which reads the localization manager, the texts depend
 * on the arguments alone.
 */
#include "services/daily_share.h"

#include <algorithm>
#include <array>

#include "shell/localization_manager.h"

namespace {

// Replaces each "{name}" in the text with its value.
std::string Fill(std::string text, const std::string& name, const std::string& value) {
  std::string mark = "{" + name + "}";
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    text.replace(at, mark.size(), value);
    // The search goes on behind the inserted value, so a value that itself holds the mark can't
    // keep the loop running for ever.
    at += value.size();
  }
  return text;
}

const char* MarkSymbol(DailyMark mark) {
  switch (mark) {
    case DailyMark::Fast:
      return "🟩";
    case DailyMark::Slow:
      return "🟨";
    case DailyMark::WrongTries:
      return "🟥";
  }
  return "";
}

using LevelWords = std::pair<const char*, const char*>;
constexpr std::array<LevelWords, 3> LEVELS{
    {{"level_baby", "Baby"}, {"level_student", "Student"}, {"level_genius", "Genius"}}};

std::string LevelName(int level, const Words& words) {
  // A level outside 0 to 2 gets the nearest name: -1 reads as Baby, 7 as Genius.
  const LevelWords& name = LEVELS[static_cast<std::size_t>(std::clamp(level, 0, 2))];
  return words(name.first, name.second);
}

}  // namespace

std::string DayTitle(const DailyDeal& deal, const Words& words) {
  std::string text =
      Fill(words("daily_card_title", "Day #{day}, {level}"), "day", std::to_string(deal.dayNumber));
  return Fill(text, "level", LevelName(deal.level, words));
}

std::vector<DailyMark> MarksOf(const std::vector<DailyGame>& solved, std::int64_t fastTenths) {
  std::vector<DailyMark> marks;
  for (const DailyGame& game : solved) {
    // Wrong tries outrank time: with a limit of 100, 40 tenths after a wrong answer gives
    // WrongTries, 100 tenths without one Fast, and 101 Slow.
    if (game.wrongTries > 0) {
      marks.push_back(DailyMark::WrongTries);
    } else {
      marks.push_back(game.tenths <= fastTenths ? DailyMark::Fast : DailyMark::Slow);
    }
  }
  return marks;
}

std::string StandingWords(const DailyDeal& deal, std::optional<int> rank, const Words& words) {
  // Practice is tested first, so a practice round shows no rank even when one is passed in.
  if (deal.practice) return words("daily_practice", "practice");
  if (!deal.ranked) return words("daily_not_ranked", "not ranked");
  if (!rank) return words("daily_rank_waiting", "rank to come");
  return Fill(words("daily_rank", "rank {rank}"), "rank", std::to_string(*rank));
}

std::string ShareText(const DailyRoundResult& result, std::optional<int> rank,
                      const std::string& address, std::int64_t fastTenths, const Words& words) {
  std::string text = Fill(words("daily_share_title", "Tallino daily #{day}, {level}"), "day",
                          std::to_string(result.deal.dayNumber));
  text = Fill(text, "level", LevelName(result.deal.level, words)) + "\n";
  std::string line = words("daily_share_line", "{solved} solved, {score} points");
  line = Fill(Fill(line, "solved", std::to_string(result.solved.size())), "score",
              std::to_string(result.score));
  text += line + ", " + StandingWords(result.deal, rank, words) + "\n";
  for (DailyMark mark : MarksOf(result.solved, fastTenths)) text += MarkSymbol(mark);
  if (!result.solved.empty()) text += "\n";
  if (!address.empty()) text += address + "\n";
  return text;
}

Words LanguageWords() {
  return [](const std::string& key, const std::string& english) {
    std::string found;
    LocalizationManager* language = LocalizationManager::instance();
    // A missing manager, a missing key and an empty entry all end in the English words.
    if (language != nullptr && language->GetLocalizedValue(key, found) && !found.empty())
      return found;
    return english;
  };
}
