// The result card's line about the match's end: what it says from the network state and the
// games service's answer to the result, and how that answer, which comes frames later, reaches
// the card of its own match only.
#include "multiplayer/match_end_notice.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "multiplayer/multiplayer_manager.h"
#include "services/gpg_manager.h"
#include "shell/localization_manager.h"
#include "tests/core/play_fixture.h"

namespace play::test {
namespace {

using State = MultiplayerManager::NetworkState;

// One row of the table. The line and the NotRanked() verdict are checked apart because they can
// differ: a result not carried while the opponent still seems to be there shows an empty line, yet
// already counts as not ranked. notRanked defaults to false, so only the rows that expect true
// spell it out.
struct Case {
  const char* what;
  MatchEndNotice::Situation situation;
  std::string line;
  bool notRanked = false;
};

// An empty answer stands for a service that has not replied yet. Passing false for shared gives a
// service that ranks no match, for which a refusal or a lost result must not bring up a ranking
// line.
MatchEndNotice::Situation Seen(State state, std::optional<MatchAnswer> answer, bool shared = true) {
  MatchEndNotice::Situation situation;
  situation.state = state;
  situation.opponent = "Hana";
  situation.shared = shared;
  situation.answer = answer;
  return situation;
}

// Takes the situation by value, changes that copy and returns it, so a row can adjust one more
// field inside the initializer list.
MatchEndNotice::Situation With(MatchEndNotice::Situation situation,
                               const std::function<void(MatchEndNotice::Situation&)>& change) {
  change(situation);
  return situation;
}

// The English texts, compared whole by the table and by the card tests. A change of wording in the
// notice has to be made here too.
const std::string LEFT = "Hana left the match";
const std::string LEFT_UNRANKED = "Hana left before your end: not ranked";
const std::string LOST = "The connection to the server was lost.";
const std::string LOST_UNRANKED = "The server was lost before your end: not ranked";
const std::string NOT_RANKED = "This match is not ranked";

// The rows also fix which fact wins. With a shared service, Refused gives the general not-ranked
// line whatever the state, while NotCarried gives a line that names who went. A wish for a rematch
// replaces only the plain line about leaving: with NotCarried the player still reads that the
// match is not ranked.
std::vector<Case> Cases() {
  // A lost score is enough by itself: with no answer at all, a departed opponent and scoreLost
  // already give the not-ranked line.
  auto lost = [](MatchEndNotice::Situation& s) { s.scoreLost = true; };
  auto rematch = [](MatchEndNotice::Situation& s) { s.opponentWantsRematch = true; };
  auto holds = [](MatchEndNotice::Situation& s) { s.holds = true; };
  return {
      // The opponent is still there.
      {"no answer yet", Seen(State::Waiting, std::nullopt), ""},
      {"counted", Seen(State::Waiting, MatchAnswer::Counted), ""},
      {"not carried, before the host's leaving is heard",
       Seen(State::Waiting, MatchAnswer::NotCarried), "", true},
      {"refused for another reason", Seen(State::Waiting, MatchAnswer::Refused), NOT_RANKED, true},
      {"a service that ranks no match", Seen(State::Waiting, MatchAnswer::Refused, false), ""},
      {"a host holding the session", With(Seen(State::Waiting, MatchAnswer::Counted), holds),
       "Waiting for Hana to finish..."},
      // The opponent left.
      {"left, no answer yet", Seen(State::OpponentLeft, std::nullopt), LEFT},
      {"left, counted", Seen(State::OpponentLeft, MatchAnswer::Counted), LEFT},
      {"left, kept for later", Seen(State::OpponentLeft, MatchAnswer::Kept), LEFT},
      {"left, the last score dropped by the relay",
       Seen(State::OpponentLeft, MatchAnswer::NotCarried), LEFT_UNRANKED, true},
      {"left, a score that never went out", With(Seen(State::OpponentLeft, std::nullopt), lost),
       LEFT_UNRANKED, true},
      {"left, refused for another reason", Seen(State::OpponentLeft, MatchAnswer::Refused),
       NOT_RANKED, true},
      {"left, a service that ranks no match",
       Seen(State::OpponentLeft, MatchAnswer::NotCarried, false), LEFT},
      {"back in the room, counted", With(Seen(State::OpponentLeft, MatchAnswer::Counted), rematch),
       "Hana waits for you in the room"},
      {"back in the room, not carried",
       With(Seen(State::OpponentLeft, MatchAnswer::NotCarried), rematch), LEFT_UNRANKED, true},
      // The server went.
      {"server gone, no answer", Seen(State::ServerGone, std::nullopt), LOST},
      {"server gone, kept for later", Seen(State::ServerGone, MatchAnswer::Kept), LOST},
      {"server gone, not carried", Seen(State::ServerGone, MatchAnswer::NotCarried), LOST_UNRANKED,
       true},
      {"server gone, refused for another reason", Seen(State::ServerGone, MatchAnswer::Refused),
       NOT_RANKED, true},
  };
}

TEST_F(PlayTest, TheNoticeSaysTheMatchsEndFromTheNetworkStateAndTheServicesAnswer) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(MatchEndNotice::Line(c.situation), c.line) << c.what;
    EXPECT_EQ(c.situation.NotRanked(), c.notRanked) << c.what;
  }
}

// Each line is the player's language: Italian has them all, with the opponent's name in place.
TEST_F(PlayTest, EveryLineOfTheNoticeIsInItalian) {
  // The folder is static, so it outlives this test and is put back at the end. The checks in
  // between are EXPECTs, which do not return early, so a wrong line does not skip that reset.
  LocalizationManager::SetDataFolder(TALLINO_ASSETS);
  auto& words =
      engine::GameObject::Create("LocalizationManager").AddComponent<LocalizationManager>();
  words.LoadLocalizedText("ITALIAN");
  for (const Case& c : Cases()) {
    const std::string line = MatchEndNotice::Line(c.situation);
    // An empty line has no translation and must stay empty; the inequality below would fail on it.
    if (c.line.empty()) {
      EXPECT_EQ(line, "") << c.what;
      continue;
    }
    // A text missing from the Italian data that came out in English would equal the expected line
    // and be caught here.
    EXPECT_NE(line, c.line) << c.what;
    // The name is compared both ways: a line that has it must keep it, and one without it, such as
    // the general not-ranked line, must not gain it.
    EXPECT_EQ(line.find("Hana") != std::string::npos, c.line.find("Hana") != std::string::npos)
        << c.what << ": " << line;
  }
  LocalizationManager::SetDataFolder({});
}

// A shared games service signed in, which keeps each match's result and answers when told.
class AnsweringService final : public GamesService {
 public:
  // Both lists grow by one in the same call, so an index names a result and its callback alike.
  std::vector<MatchResult> posted;
  std::vector<std::function<void(MatchAnswer)>> pending;

  bool IsShared() const override { return true; }
  // Keeps the callback instead of calling it, which lets a test run frames, start another match or
  // destroy the card before the answer arrives.
  void PostMatchResult(const MatchResult& result, std::function<void(MatchAnswer)> done) override {
    posted.push_back(result);
    pending.push_back(std::move(done));
  }
  // at() throws when no result was posted under that index, so a missing post fails the test
  // instead of reading past the list.
  void Answer(std::size_t which, MatchAnswer answer) { pending.at(which)(answer); }

  void SetDebugLogging(bool) override {}
  void Activate() override {}
  // Answers inside the call itself, as do the score and achievement calls below, which report
  // failure. Only the match result is held back.
  void Authenticate(bool, std::function<void(SignInStatus)> done) override {
    done(SignInStatus::Success);
  }
  bool IsAuthenticated() const override { return true; }
  std::string UserDisplayName() const override { return "Gus"; }
  void LoadScores(const std::string&, std::function<void(const ScoreData*)> done) override {
    done(nullptr);
  }
  void ReportScore(std::int64_t, const std::string&, std::function<void(bool)> done) override {
    done(false);
  }
  void UnlockAchievement(const std::string&, std::function<void(bool)> done) override {
    done(false);
  }
  void ShowLeaderboardsUI() override {}
  void ShowAchievementsUI() override {}
};

// The guest's result card after a match whose host has left: the line follows the service's
// answer to the result, which comes after the card opened.
class GuestCardTest : public PlayTest {
 protected:
  // CreateMatch comes before playerFinished because it clears that flag; the other way round the
  // card would belong to a match the player had not ended. The service is set first, so it is in
  // place before a test posts a result.
  GuestCardTest() {
    GPGManager::Instance().SetService(service);
    MultiplayerManager& manager = MultiplayerManager::Instance();
    manager.SetOpponentName("Hana");
    manager.CreateMatch();
    manager.playerFinished = true;
    manager.networkState = State::OpponentLeft;
    engine::GameObject& card = Rect("Card", {0, 0}, {400, 600});
    line = &Rect("MatchEndNotice", {0, 0}, {380, 28}, &card).AddComponent<engine::ui::Text>();
    notice = &card.AddComponent<MatchEndNotice>();
    notice->line = engine::Handle<engine::ui::Text>(line);
    this->card = card.GetHandle();
  }

  std::shared_ptr<AnsweringService> service = std::make_shared<AnsweringService>();
  // A handle, because a test destroys the card and then asks for it: the handle gives null where a
  // plain pointer would dangle.
  engine::Handle<engine::GameObject> card;
  engine::ui::Text* line = nullptr;
  MatchEndNotice* notice = nullptr;
};

// Follows one result the whole way: posted to the service, waiting with the plain line, then
// answered, after which the same open card changes its line.
TEST_F(GuestCardTest, AResultTheRelayNeverCarriedTurnsTheCardToNotRanked) {
  MultiplayerManager& manager = MultiplayerManager::Instance();
  manager.PostMatchResult(MatchResult{"9f3c01d2a4b5e6f7-42", 2, 0, 1026});
  ASSERT_EQ(service->posted.size(), 1u);
  EXPECT_EQ(service->posted[0].session, "9f3c01d2a4b5e6f7-42");
  // Posted and answered are separate facts: at this point the result is out and resultAnswer has
  // yet to be filled.
  EXPECT_TRUE(manager.Match->resultPosted);
  Frames(2);
  EXPECT_EQ(line->GetText(), LEFT);
  service->Answer(0, MatchAnswer::NotCarried);
  Frames(2);
  EXPECT_EQ(line->GetText(), LEFT_UNRANKED);
  EXPECT_TRUE(log.Contains("MatchEndNotice: " + LEFT_UNRANKED));
}

// The answer may come once a rematch began, or once the card is gone: it marks its own match
// only, and never the next one's card.
TEST_F(GuestCardTest, ALateAnswerMarksItsOwnMatchOnly) {
  MultiplayerManager& manager = MultiplayerManager::Instance();
  manager.PostMatchResult(MatchResult{"first", 2, 0, 1026});
  // A weak pointer does not keep the first match alive. The service still holds the callback of
  // that match, so the expiry checked below also shows that the callback does not own it.
  std::weak_ptr<MultiplayerMatch> first = manager.Match;
  Frames(2);
  manager.CreateMatch();
  // The new match has cleared this flag, so it is set again for the card to treat the second match
  // as ended too.
  manager.playerFinished = true;
  service->Answer(0, MatchAnswer::NotCarried);
  EXPECT_TRUE(first.expired());
  // The answer belonged to the first match and is dropped. Had it reached the current one, the
  // line below would read as not ranked.
  EXPECT_FALSE(manager.Match->resultAnswer);
  Frames(2);
  EXPECT_EQ(line->GetText(), LEFT);

  manager.PostMatchResult(MatchResult{"second", 2, 0, 980});
  // The card goes while the second answer is still pending, so that answer finds its match alive
  // but no card to show it.
  engine::Destroy(card.Get());
  Frames(2);
  ASSERT_EQ(card.Get(), nullptr);
  service->Answer(1, MatchAnswer::Refused);
  // The match records its answer without a card. The frames that follow have no check of their
  // own: they must simply run with the card gone.
  EXPECT_EQ(manager.Match->resultAnswer, MatchAnswer::Refused);
  Frames(2);
}

// Without a signed-in service nothing is posted, so nothing is waited for.
TEST_F(PlayTest, AResultNoServiceTookIsNotWaitedFor) {
  MultiplayerManager& manager = MultiplayerManager::Instance();
  manager.CreateMatch();
  manager.PostMatchResult(MatchResult{"a1b2c3d4e5f60718", 1, 0, 500});
  // Both stay unset, unlike a result on its way, which has resultPosted true and no answer yet.
  EXPECT_FALSE(manager.Match->resultPosted);
  EXPECT_FALSE(manager.Match->resultAnswer);
}

}  // namespace
}  // namespace play::test
