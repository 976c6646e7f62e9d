#include "app/bot.h"

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "app/play_helpers.h"
#include "core/daily_round.h"
#include "core/game_ui_manager.h"
#include "core/post_it.h"
#include "core/rules/common.h"
#include "core/rules/game_manager.h"
#include "core/rules/round_rules.h"
#include "core/timer.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/lookup.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/random.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "multiplayer/common_value_manager.h"
#include "multiplayer/match_end_notice.h"
#include "multiplayer/multiplayer_manager.h"
#include "multiplayer/quick_game_starter.h"

namespace {

constexpr std::array<const char*, 3> LEVEL_BUTTONS{"StarBabyGame", "StarStudentGame",
                                                   "StarGeniusGame"};
// A screen the bot can't get past in this long means something is broken: it gives up.
constexpr double STUCK_SECONDS = 60;

// Presses the named button as a tap would; false when it isn't there or takes no press now.
bool PressButton(const char* name) {
  engine::GameObject* object = engine::Find(name);
  auto* button = object != nullptr ? object->GetComponent<engine::ui::Button>() : nullptr;
  if (button == nullptr || !button->IsInteractable()) return false;
  button->Press();
  return true;
}

class BotPlayer final : public engine::Behaviour {
 public:
  BotPlayer(AppOptions options, std::optional<BotResult>* result)
      : options_(std::move(options)), result_(result) {}

 protected:
  void Update() override {
    double now = engine::Time::Current().realtimeSinceStartup;
    std::string scene = engine::SceneManager::Current().GetActiveScene().Name();
    if (scene != scene_) {
      scene_ = scene;
      sceneSince_ = now;
      nextMove_ = now + options_.botDelay;
    }
    if (now - sceneSince_ > StuckLimit()) {
      engine::Log::Error("Bot: stuck on " + scene_);
      engine::Application::Quit();
      return;
    }
    if (now < nextMove_) return;
    nextMove_ = now + options_.botDelay;
    if (scene_ == Common::SCENE_MAIN) {
      PressButton(LEVEL_BUTTONS[static_cast<std::size_t>(options_.level)]);
    } else if (scene_ == Common::SCENE_SELECT) {
      if (*result_) {
        engine::Application::Quit();
      } else if (options_.mode == "match") {
        PressButton("StartMatchGame");
      } else if (options_.mode == "friend") {
        PressButton("Start1vs1Game");
      } else if (options_.mode == "daily") {
        PressButton("StartDailyGame");
      } else {
        PressButton("StarTrainGame");
      }
    } else if (scene_ == Common::SCENE_MULTIPLAYER) {
      EnterRoom();
    } else if (scene_ == Common::SCENE_GAME) {
      Play();
    }
  }

 private:
  double StuckLimit() const {
    if (scene_ == Common::SCENE_MULTIPLAYER) return options_.botWait;
    return scene_ == Common::SCENE_GAME ? STUCK_SECONDS + 400 : STUCK_SECONDS;
  }

  // A friend game: a room of its own, under the given code when there is one. Two bots given
  // one code meet there, whoever asks first hosting: a typed code would only ever join.
  void EnterRoom() {
    if (options_.mode != "friend" || roomEntered_) return;
    roomEntered_ = true;
    if (!options_.room.empty()) Common::SetRoomCode(options_.room);
    PressButton("ButtonCreate");
  }

  static BotResult::Match MatchEnd() {
    BotResult::Match end;
    if (CommonValueManager* holder = CommonValueManager::Instance()) {
      end.opponentScore = holder->opponentScore;
      end.won = holder->playerIsWinner;
      end.opponentLeft = holder->opponentOffline;
    }
    return end;
  }

  static bool AwaitsResultAnswer() {
    const std::shared_ptr<MultiplayerMatch>& match = MultiplayerManager::Instance().Match;
    return match && match->resultPosted && !match->resultAnswer;
  }

  // The daily round's end, once the daily service has answered; none before.
  static std::optional<BotResult::Day> DayEnd() {
    const std::optional<DailyRound::Outcome>& outcome = DailyRound::Ended();
    if (!outcome || !outcome->answered) return std::nullopt;
    const DailyDeal& deal = outcome->result.deal;
    BotResult::Day day{deal.dayNumber, std::nullopt, deal.practice};
    if (deal.ranked && !deal.practice && outcome->standing) day.rank = outcome->standing->rank;
    return day;
  }

  void Play() {
    GameUIManager* screen = play::Screen();
    if (screen == nullptr) return;
    ::Timer* timer = screen->Timer.Get();
    WatchTimeout(timer);
    if (timer != nullptr && timer->timeout) {
      if (options_.rematch && !rematched_ && PressButton("Rematch")) {
        rematched_ = true;
        // The rematch is the round to report, however long this card held the way out shut.
        finished_ = false;
        plan_.clear();
        return;
      }
      if (!finished_) {
        RoundRules::BotReport report = RoundRules::Current().botReport;
        // A daily round is reported once the daily service has said where it stands.
        std::optional<BotResult::Day> day;
        if (report == RoundRules::BotReport::ScoreAndDay) {
          day = DayEnd();
          if (!day) return;
        }
        // A match is reported once the games service has answered its result, as the card
        // shows it.
        if (report == RoundRules::BotReport::ScoreAndMatchEnd && AwaitsResultAnswer()) return;
        finished_ = true;
        BotResult done{GameManager::Instance().level, screen->playerGameCounter,
                       play::PlayerScore(), std::nullopt, day};
        if (report == RoundRules::BotReport::ScoreAndMatchEnd) {
          done.match = decided_ ? *decided_ : MatchEnd();
          done.match->notRanked = MatchEndNotice::Current().NotRanked();
        }
        pending_ = done;
      }
      if (PressButton("ShowInterstitial")) *result_ = pending_;
      return;
    }
    TapNext(*screen);
  }

  // A device decides its match at its own time-out from the scores it knows then; a score of the
  // opponent's that arrives before the bot's next frame would not match that decision. So the
  // bot takes the result in the time-out itself, after the play screen (which subscribed first)
  // has decided.
  void WatchTimeout(::Timer* timer) {
    if (timer == nullptr || watched_.Get() == timer) return;
    watched_ = engine::Handle<::Timer>(timer);
    decided_.reset();
    onTimeout_ = timer->OnTimeout.Subscribe([this](::Timer&) { decided_ = MatchEnd(); });
  }

  // Follows a plan for the game on screen: a true order, or (with the error share) one that ends
  // on an operator, which can't be right.
  void TapNext(GameUIManager& screen) {
    TokenList taken = play::TakenTokens();
    // Nothing taken: a new game, or the same one started over; plan it afresh.
    bool planFits = !taken.empty() && plan_.size() > taken.size() &&
                    std::equal(taken.begin(), taken.end(), plan_.begin());
    if (!planFits) {
      std::optional<TokenList> order = play::Arrangement(screen);
      if (!order) {
        // The tiles taken lead to no true equation: start the game over, as a player would.
        PressButton("ReloadGameFromUI");
        return;
      }
      plan_ = *order;
      if (taken.empty() && draws_.Value() < options_.botErrors) MakeWrong(plan_);
    }
    PostIt* tile = play::FreeTile(screen, plan_[taken.size()]);
    if (tile == nullptr) {
      plan_.clear();
      return;
    }
    if (auto* button = tile->gameObject().GetComponent<engine::ui::Button>()) button->Press();
  }

  static void MakeWrong(TokenList& order) {
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
      if (order[i] < 0) {
        std::swap(order[i], order.back());
        return;
      }
    }
  }

  AppOptions options_;
  std::optional<BotResult>* result_;
  std::string scene_;
  double sceneSince_ = 0;
  double nextMove_ = 0;
  bool finished_ = false;
  bool roomEntered_ = false;
  bool rematched_ = false;
  engine::Handle<::Timer> watched_;
  engine::Subscription onTimeout_;
  std::optional<BotResult::Match> decided_;
  BotResult pending_;
  TokenList plan_;
  engine::Random draws_;
};

}  // namespace

TYPE_OF_GAME BotRound(const AppOptions& options) {
  if (options.mode == "match") return TYPE_OF_GAME::MATCH;
  if (options.mode == "friend") return TYPE_OF_GAME::VS1;
  return TYPE_OF_GAME::TRAIN;
}

void StartBot(const AppOptions& options, std::optional<BotResult>& result) {
  engine::Log::Info(engine::Runtime::Current().GetClock().IsManual()
                        ? "Bot: playing on the virtual clock"
                        : "Bot: playing on real time");
  auto started = std::make_shared<bool>(false);
  engine::SceneManager& scenes = engine::SceneManager::Current();
  scenes.sceneLoaded.Add([options, &result, started](engine::Scene, engine::LoadSceneMode) {
    if (*started) return;
    *started = true;
    engine::GameObject& bot = engine::GameObject::Create("Bot");
    engine::DontDestroyOnLoad(bot);
    bot.AddComponent<BotPlayer>(options, &result);
  });
}

int ReportBot(const std::optional<BotResult>& result, std::ostream& out, std::ostream& err) {
  if (!result) {
    err << "tallino: the bot finished no round\n";
    return 1;
  }
  out << "level " << result->level;
  if (result->day) out << ", day " << result->day->number;
  out << ", games solved " << result->solved << ", score " << result->score;
  if (result->day && result->day->rank) out << ", rank " << *result->day->rank;
  if (result->day && result->day->practice) out << ", practice";
  if (result->match) {
    out << ", opponent " << result->match->opponentScore << ", winner "
        << (result->match->won ? "you" : "opponent");
    if (result->match->opponentLeft) out << ", opponent left";
    if (result->match->notRanked) out << ", not ranked";
  }
  out << "\n";
  // A round without a solved game means the bot could not play it (no games, no assets).
  if (result->solved == 0) {
    err << "tallino: the bot solved no game\n";
    return 1;
  }
  return 0;
}
