/*
 * Runs a match between two players from matchmaking to the result. Matchmaking resets the
 * connector, starts a session and subscribes to its events; these and the outcome of the start
 * drive networkState, whose changes are raised to listeners. Once the game can start, a new match
 * is made, and scores then pass between it, the panels and the connector. The flags playerFinished
 * and opponentFinished, cleared for each match, settle whether the opponent counts as offline and
 * whether a host must keep the session open.
 */
#include "multiplayer/multiplayer_manager.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "core/game_ui_manager.h"
#include "core/rules/game_manager.h"
#include "core/rules/logger.h"
#include "core/rules/round_rules.h"
#include "core/rules/utils.h"
#include "engine/core/game_object.h"
#include "engine/core/lookup.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "multiplayer/common_value_manager.h"
#include "multiplayer/nexa_connector.h"
#include "multiplayer/scores_manager.h"
#include "services/gpg_manager.h"
#include "shell/localization_manager.h"

namespace {

// An empty text is blank too, since all_of holds for no elements. The unsigned char parameter
// matters: isspace is undefined for negative values, which UTF-8 bytes could give as plain char.
bool Blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isspace(c) != 0; });
}

// Why a start failed, in the player's words: the language file's key and the English text.
struct Reason {
  // Null when the reason has no translation; Shown then falls back to the English text.
  const char* key;
  std::string english;
};

Reason FailureReason(net::ShutdownReason reason) {
  switch (reason) {
    case net::ShutdownReason::CONNECT_FAILED:
      return {"match_why_no_answer", "the server does not answer."};
    case net::ShutdownReason::SERVER_FULL:
    case net::ShutdownReason::MAX_SESSIONS:
      return {"match_why_server_full", "the server is full."};
    case net::ShutdownReason::INCOMPATIBLE_VERSION:
      return {"match_why_version", "the server runs another version."};
    case net::ShutdownReason::GAME_IS_FULL:
      return {"match_why_room_full", "the room is full."};
    case net::ShutdownReason::CONNECTION_LOST:
    case net::ShutdownReason::SERVER_STOPPING:
      return {"match_why_gone", "the server went away."};
    default:
      return {nullptr, std::string("the server refused (") + net::ToString(reason) + ")."};
  }
}

// The status line in the screens' language; the log keeps the English.
std::string Shown(const char* key, const std::string& english) {
  return key != nullptr ? LocalizationManager::TextOr(key, english) : english;
}

}  // namespace

void MultiplayerManager::AwakeInstance() {
  Logger::Log("MultiplayerManager Awake");
}

void MultiplayerManager::Start() {
  Logger::Log("MultiplayerManager Start");
  nexaConnector = engine::Handle<NexaConnector>(engine::FindObjectOfType<NexaConnector>());
}

void MultiplayerManager::OnDestroyInstance() {
  if (NexaConnector* connector = nexaConnector.Get()) {
    // Tied to the connector and not to this manager, which is being destroyed while the reset may
    // still have work to do.
    connector->ResetInstanceAsync().TieTo(connector->HandleAs<NexaConnector>()).Forget();
  }
}

NexaConnector* MultiplayerManager::Connector() {
  // A connector made after this manager's first frame (the matchmaking screen's) is found too.
  if (!nexaConnector) {
    nexaConnector = engine::Handle<NexaConnector>(engine::FindObjectOfType<NexaConnector>());
  }
  return nexaConnector.Get();
}

void MultiplayerManager::StartMatchmaking(int level, std::string roomName, bool joinOnly,
                                          int fullRetries) {
  // The request is remembered for RetryMatchmaking, and must be copied here because roomName is
  // moved away below.
  lastLevel_ = level;
  lastRoom_ = roomName;
  lastJoinOnly_ = joinOnly;
  Matchmaking(level, std::move(roomName), joinOnly, fullRetries)
      .TieTo(HandleAs<MultiplayerManager>())
      .Forget();
}

void MultiplayerManager::RetryMatchmaking() {
  Logger::Log("MultiplayerManager.RetryMatchmaking");
  // The count of full-room retries is not remembered, so this call leaves it at its default.
  StartMatchmaking(lastLevel_, lastRoom_, lastJoinOnly_);
}

void MultiplayerManager::SetNetworkState(NetworkState state) {
  // Setting the same state again raises nothing. The field is written before the event, so
  // listeners already read the new state.
  if (networkState == state) return;
  networkState = state;
  OnNetworkStateChanged.Raise();
}

// The connector may be destroyed during any wait, so its handle is checked again after each one
// before it is used, and the coroutine ends quietly when it is gone.
engine::Task<void> MultiplayerManager::Matchmaking(int level, std::string roomName, bool joinOnly,
                                                   int fullRetries) {
  Logger::Log("MultiplayerManager.StartMatchmaking called for room '" + roomName + "' and level " +
              std::to_string(level));
  NexaConnector* connector = Connector();
  if (connector == nullptr) {
    Logger::LogWarning("MultiplayerManager CAN'T find NexaConnector");
    co_return;
  }
  engine::Handle<NexaConnector> held = connector->HandleAs<NexaConnector>();
  co_await connector->ResetInstanceAsync().TieTo(held);
  Logger::Log("MultiplayerManager.StartMatchmaking ResetInstance done");
  while (held && !held->resetDone) co_await engine::NextFrameAsync();
  if (!held) co_return;
  Logger::Log("MultiplayerManager.StartMatchmaking nexaConnector.resetDone");
  matchMakingStarted = true;
  Logger::Log("MultiplayerManager StartMatchmaking in room '" + roomName + "' for level " +
              std::to_string(level));
  GameManager& session = GameManager::Instance();
  // What the last attempt left behind is cleared before Connecting is raised, so a listener does
  // not read an old failure or rematch wish.
  failureText.clear();
  opponentWantsRematch = false;
  SetNetworkState(NetworkState::Connecting);
  UpdateLogUI(Shown("match_connecting", "Connecting to the server..."));
  // The games and the Level property below are both taken from session.level, so they agree with
  // each other.
  session.SetGames(session.LoadGames(session.level, false));
  net::SessionProperties properties{{"Level", net::SessionProperty(session.level)},
                                    {"Room", net::SessionProperty(roomName)}};
  // A seat claim from the games service binds the seat this device gets to its account there.
  auto ticket = std::make_shared<std::optional<std::string>>();
  // The optional is shared with the callback, so a late answer still has somewhere to write after
  // this coroutine has ended. No value means no answer yet; an empty string means no ticket, and
  // the property is then left out. The wait below has no time limit, so the callback must run even
  // when there is no ticket.
  GPGManager::Instance().RequestSeatTicket([ticket](std::string got) { *ticket = std::move(got); });
  while (held && !ticket->has_value()) co_await engine::NextFrameAsync();
  if (!held) co_return;
  if (!(*ticket)->empty())
    properties.emplace(std::string(net::SEAT_TICKET_PROPERTY), net::SessionProperty(**ticket));
  // The handlers are added before StartGame, so an event raised while the session is still
  // starting is heard. The match is made before the game scene is loaded, so it is there when the
  // scene's objects wake.
  held->OnGameCanStart.Add([this] {
    CreateMatch();
    engine::SceneManager::Current().LoadScene(Common::SCENE_GAME);
  });
  held->OnOpponentLeft.Add([this] {
    if (CommonValueManager* holder = CommonValueManager::Instance()) holder->opponentOffline = true;
    if (ScoresManager* panel = scoreManager.Get()) panel->OpponentOffline();
    // ServerGone is final: an opponent reported as gone afterwards does not replace it.
    if (networkState != NetworkState::ServerGone) SetNetworkState(NetworkState::OpponentLeft);
  });
  held->OnServerGone.Add([this] {
    Logger::Log("MultiplayerManager network state: the server is gone");
    SetNetworkState(NetworkState::ServerGone);
  });
  Logger::Log("MultiplayerManager.StartMatchmaking Calling nexaConnector.StartGame");
  bool started = co_await held->StartGame(true, std::move(properties), 2, roomName).TieTo(held);
  if (!held) co_return;
  // A join-only request that ends up as the server did not join a room but made one.
  if (started && joinOnly && held->SessionRunner() != nullptr &&
      held->SessionRunner()->IsServer()) {
    // The room closed between the look and the join: the one just made is not the friend's.
    Logger::Log("MultiplayerManager the room is gone: leaving the one made for it");
    co_await held->ResetInstanceAsync().TieTo(held);
    if (!held) co_return;
    // The text is set before the state, so listeners to Failed find it filled in.
    failureText = "No room with this code is open.";
    SetNetworkState(NetworkState::Failed);
    UpdateLogUI(Shown("match_no_room", failureText));
    co_return;
  }
  if (started) {
    SetNetworkState(NetworkState::Waiting);
    UpdateLogUI(RoundRules::Current().meeting == RoundRules::Meeting::FriendRoom
                    ? "Waiting yoUr friend..."
                    : "Looking for a match...");
    co_return;
  }
  // A start that a reset cut short is no failure: a new matchmaking has taken its place.
  if (!held->lastFailure) co_return;
  // With fullRetries at 2, a room that stays full is asked three times, with 2, 1 and 0 left; the
  // third refusal falls through to the failure below.
  if (*held->lastFailure == net::ShutdownReason::GAME_IS_FULL && fullRetries > 0) {
    Logger::Log("MultiplayerManager the room is full: asking again in a second");
    co_await engine::Delay(1.0);
    // A retry runs the whole matchmaking again, reset and seat ticket included. This coroutine
    // then ends, so only the new one goes on.
    if (held) StartMatchmaking(level, std::move(roomName), joinOnly, fullRetries - 1);
    co_return;
  }
  const Reason why = FailureReason(*held->lastFailure);
  // failureText stays English for the log, while the status line below is put together from
  // translated parts.
  failureText = "Could not connect: " + why.english;
  Logger::Log("MultiplayerManager network state: " + failureText);
  SetNetworkState(NetworkState::Failed);
  UpdateLogUI(Shown("match_could_not_connect", "Could not connect: ") +
              Shown(why.key, why.english));
}

void MultiplayerManager::UpdateLogUI(const std::string& text) {
  Utils::SetText(message, text);
}

// Only takes over the label that UpdateLogUI writes to; the session itself is started by
// StartMatchmaking.
void MultiplayerManager::StartQuickGame(engine::Handle<engine::ui::Text> statusLine) {
  message = std::move(statusLine);
  Logger::Log("MultiplayerManager.StartQuickGame");
}

void MultiplayerManager::SetOpponentName(std::string_view name) {
  opponentName = Blank(name) ? "AnonymoUs" : std::string(name);
  if (ScoresManager* panel = scoreManager.Get()) panel->ShowOpponentName();
}

void MultiplayerManager::CreateMatch() {
  Logger::Log("MultiplayerManager.CreateMatch");
  // Each device announces its end: what the last match heard says nothing of this one.
  playerFinished = false;
  opponentFinished = false;
  runningScoreLost_ = false;
  // Replacing the pointer gives up this manager's hold on the previous match. PostMatchResult
  // keeps only a weak reference to it, so an answer that comes late cannot mark the new match.
  Match = std::make_shared<MultiplayerMatch>();
  Logger::Log("MultiplayerManager.CreateMatch match created");
  Match->Init();
}

// Clears the same state as CreateMatch and differs only in calling InitFoo; a flag added to one
// belongs in the other as well.
void MultiplayerManager::CreateFooMatch() {
  Logger::Log("MultiplayerManager.CreateFooMatch");
  playerFinished = false;
  opponentFinished = false;
  runningScoreLost_ = false;
  Match = std::make_shared<MultiplayerMatch>();
  Logger::Log("MultiplayerManager.CreateFooMatch match created");
  Match->InitFoo();
}

// A side passed as null is shown with a score of 0. A gameCounter of 0 or less marks a mere
// refresh of the panel, which is not sent.
void MultiplayerManager::UpdateScores(const PlayerForMultiplayerMatch* player,
                                      const PlayerForMultiplayerMatch* opponent, int gameCounter) {
  if (ScoresManager* panel = scoreManager.Get()) {
    if (player != nullptr && opponent != nullptr) {
      Logger::Log("MultiplayerManager.UpdateScores both");
      panel->UpdateScores(player->GetScore(), opponent->GetScore());
    } else if (player != nullptr) {
      Logger::Log("MultiplayerManager.UpdateScores player only");
      panel->UpdateScores(player->GetScore(), 0);
    } else if (opponent != nullptr) {
      Logger::Log("MultiplayerManager.UpdateScores opponent only");
      panel->UpdateScores(0, opponent->GetScore());
    }
    // Stored before the send below, because SendMatchScore takes the score from this field.
    if (player != nullptr) playerScore = player->GetScore();
  } else {
    Logger::LogWarning("MultiplayerManager.UpdateScores scoreManager is null");
  }
  // Only the local player's own progress goes out, never a refresh after the opponent's report.
  if (gameCounter <= 0) return;
  SendMatchScore(gameCounter);
}

void MultiplayerManager::SendMatchScore(int gameCounter) {
  NexaConnector* connector = NexaConnector::Instance();
  if (connector == nullptr) connector = engine::FindObjectOfType<NexaConnector>();
  if (connector == nullptr) {
    Logger::LogWarning("MultiplayerManager CAN'T find NexaConnector");
    runningScoreLost_ = true;
    return;
  }
  // A failure is only ever recorded here, so a later success does not hide an earlier loss. The
  // flag is cleared when the next match is created.
  if (!connector->SendMatchScore(gameCounter, playerScore)) runningScoreLost_ = true;
}

void MultiplayerManager::UpdateOpponentScore(int gameCount, int gameScore) {
  if (GameUIManager* screen = gameUIManager.Get())
    screen->UpdateOpponentScore(gameCount, gameScore);
}

void MultiplayerManager::OpponentFinished(int finalScore) {
  Logger::Log("MultiplayerManager OpponentFinished " + std::to_string(finalScore));
  // Set before PlayerTimeout is called, which reads both flags to decide whether the opponent
  // counts as offline.
  opponentFinished = true;
  // Before the local end nothing is decided: the local time-out decides, knowing the opponent
  // is done. After it, the decision is made again with the opponent's last score.
  if (playerFinished) PlayerTimeout(true);
}

void MultiplayerManager::AnnounceEnd(int finalScore, float secondsLeft) {
  // An end announced at 100 s with 30 s left holds until 130 s plus the grace. The limit keeps a
  // silent opponent from holding the host for ever.
  holdUntil_ = engine::Time::Current().realtimeSinceStartup + secondsLeft + HOLD_GRACE_SECONDS;
  NexaConnector* connector = Connector();
  if (connector != nullptr) connector->SendGameFinished(finalScore);
  if (HoldsForOpponent())
    Logger::Log("MultiplayerManager holds the session until " + opponentName + " finishes");
}

// Worked out anew on each call, so the hold ends by itself when the opponent finishes or leaves,
// the session stops or the deadline passes. It needs playerFinished, so nothing is held before
// PlayerTimeout(true) has run.
bool MultiplayerManager::HoldsForOpponent() const {
  if (!playerFinished || opponentFinished) return false;
  if (networkState == NetworkState::OpponentLeft || networkState == NetworkState::ServerGone)
    return false;
  // Reads the stored handle and does not search the scene as Connector() does, which keeps this
  // const and cheap enough to ask every frame.
  const NexaConnector* connector = nexaConnector.Get();
  const net::SessionRunner* runner = connector != nullptr ? connector->SessionRunner() : nullptr;
  // Only the peer running the session as its server has to stay; the other one can leave at once.
  if (runner == nullptr || !runner->IsRunning() || !runner->IsServer()) return false;
  return engine::Time::Current().realtimeSinceStartup < holdUntil_;
}

void MultiplayerManager::PostMatchResult(const MatchResult& result) {
  // The answer comes frames later, perhaps after a rematch began or the scene went: it marks
  // the match it answers, and only while that one lives.
  std::weak_ptr<MultiplayerMatch> posted = Match;
  const bool sent = GPGManager::Instance().PostMatchResult(result, [posted](MatchAnswer answer) {
    if (std::shared_ptr<MultiplayerMatch> match = posted.lock()) match->resultAnswer = answer;
  });
  // This keeps what the call returned at once. The service's verdict comes separately in
  // resultAnswer, which has no value until the callback runs.
  if (Match) Match->resultPosted = sent;
}

void MultiplayerManager::OpponentAskedRematch() {
  opponentWantsRematch = true;
  // Raised directly, because the state itself has not changed and SetNetworkState would stay
  // silent.
  OnNetworkStateChanged.Raise();
}

void MultiplayerManager::AskRematch() {
  // Nobody is left to tell once the opponent or the server has gone.
  if (networkState == NetworkState::OpponentLeft || networkState == NetworkState::ServerGone)
    return;
  if (NexaConnector* connector = Connector()) connector->SendRematch();
}

void MultiplayerManager::PlayerTimeout(bool playerFinishedNow) {
  playerFinished = playerFinishedNow;
  // The opponent counts as present only when both ends are known. A local end with the opponent
  // still playing passes true; once OpponentFinished calls again with both flags set, it passes
  // false.
  CheckWinner(!(playerFinished && opponentFinished));
}

// Can run twice in a match, at the local end and again when the opponent's last score arrives, so
// the second verdict may differ from the first. Without the panel or either player it decides
// nothing.
void MultiplayerManager::CheckWinner(bool opponentOffline) {
  ScoresManager* panel = scoreManager.Get();
  if (panel == nullptr || !Match || !Match->player || !Match->opponent) {
    Logger::LogWarning("MultiplayerMatch.CheckWinner needs both players and the score panel");
    return;
  }
  if (opponentOffline) panel->OpponentOffline();
  int mine = Match->player->GetScore();
  int theirs = Match->opponent->GetScore();
  Logger::Log("MultiplayerMatch.CheckWinner Player loose " + std::to_string(mine) + " " +
              std::to_string(theirs));
  // A tie counts as a win: 40 against 40 passes here and also takes the winner branch below. The
  // two comparisons must stay opposites, or the panel and the unlock would disagree.
  panel->WinnerCheck(mine >= theirs);
  if (mine < theirs) {
    Logger::Log("MultiplayerMatch.CheckWinner player is looser");
  } else {
    GPGManager::Instance().UnlockWinner(GameManager::Instance().level);
    Logger::Log("MultiplayerMatch.CheckWinner player is winner");
  }
}

// Looks both up afresh, as the objects of an earlier scene may be gone. If one is not found its
// handle is empty, which the methods above check before use: UpdateOpponentScore then does
// nothing, and UpdateScores logs a warning.
void MultiplayerManager::UpdateReferenceForScoreAndUIManager() {
  gameUIManager = engine::Handle<GameUIManager>(engine::FindObjectOfType<GameUIManager>());
  scoreManager = engine::Handle<ScoresManager>(engine::FindObjectOfType<ScoresManager>());
}
