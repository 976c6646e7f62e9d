// The advertising manager against a scripted ads service: the countdown of end-of-match
// requests, the deferred show while a scene changes, its give-up, failed shows and the banner
// rebuilt after scene loads.

#include "services/ad_manager.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/config_document.h"
#include "content/remote_config_service.h"
#include "core/rules/common.h"
#include "engine/core/game_object.h"
#include "engine/core/lookup.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_manager.h"
#include "engine/log.h"
#include "services/test_ad_network.h"

namespace {

// An interstitial whose events the test raises.
class FakeInterstitial final : public InterstitialAd {
 public:
  // Show only counts, and CanShowAd stays true afterwards until Destroy. Nothing opens, closes or
  // fails by itself: a test calls the event handlers on the object directly.
  bool canShow = true;
  int shows = 0;
  bool destroyed = false;
  bool CanShowAd() const override { return canShow && !destroyed; }
  void Show() override { ++shows; }
  void Destroy() override { destroyed = true; }
};

// Hide and Destroy set the same flag, so a test sees that the banner went away but not by which of
// the two calls.
class FakeBanner final : public BannerView {
 public:
  int loads = 0;
  bool gone = false;
  void LoadAd() override { ++loads; }
  void Hide() override { gone = true; }
  void Destroy() override { gone = true; }
};

// Loads answer when the test says so (or at once with `fillAtOnce`).
class FakeAds final : public AdsService {
 public:
  // With false, requests stay in `pending` until the test calls Fill or NoFill. It has to be set
  // before Make when the manager's very first load should stay open.
  bool fillAtOnce = true;
  std::vector<std::function<void(std::shared_ptr<InterstitialAd>, const AdError*)>> pending;
  std::vector<std::shared_ptr<FakeInterstitial>> made;
  std::vector<std::shared_ptr<FakeBanner>> banners;

  void Initialize(std::function<void()> done) override { done(); }
  void SetRaiseAdEventsOnMainThread(bool) override {}
  void LoadInterstitial(
      const std::string&,
      std::function<void(std::shared_ptr<InterstitialAd>, const AdError*)> done) override {
    pending.push_back(std::move(done));
    if (fillAtOnce) Fill();
  }
  void Fill() {
    // The list is moved out first because an answer may ask for the next load, which appends to
    // `pending`; iterating that vector directly would leave the loop with invalid iterators. The
    // clear puts the moved-from vector into a known empty state.
    auto answers = std::move(pending);
    pending.clear();
    for (auto& answer : answers) {
      made.push_back(std::make_shared<FakeInterstitial>());
      answer(made.back(), nullptr);
    }
  }
  void NoFill() {
    auto answers = std::move(pending);
    pending.clear();
    // The error lives on this stack frame, so the pointer handed to the answers is good only
    // during the call.
    AdError error{"No fill."};
    for (auto& answer : answers) answer(nullptr, &error);
  }
  std::shared_ptr<BannerView> CreateBanner(const std::string&, AdSize, AdPosition) override {
    banners.push_back(std::make_shared<FakeBanner>());
    return banners.back();
  }
  FakeInterstitial& Last() { return *made.back(); }
};

class AdManagerTest : public testing::Test {
 protected:
  AdManagerTest() : runtime(std::make_unique<engine::ManualClock>()) {
    ads = std::make_shared<FakeAds>();
    // The default service and the scene names are in place before Make adds a manager, so its
    // first frame already finds both.
    AdManager::SetDefaultService(ads);
    runtime.Scenes().RegisterScene("Menu", [](engine::Scene) {});
    runtime.Scenes().RegisterScene("Next", [](engine::Scene) {});
  }
  ~AdManagerTest() override {
    // These are static and outlast the fixture; without the reset the next test would start with
    // this one's ads, configuration and ripple switch.
    AdManager::SetDefaultService(nullptr);
    RemoteConfigService::SetInstance(nullptr);
    Common::skipRipple = false;
  }

  // Replaces the whole configuration; SetEvery(3) installs {"showAdsEveryNMatch": 3}. It can be
  // called again later to change the value under a running manager.
  static void SetEvery(int every) {
    RemoteConfigService::SetInstance(std::make_shared<ConfigDocument>(
        ConfigDocument::Parse(R"({"showAdsEveryNMatch": )" + std::to_string(every) + "}", "test")));
  }
  // The value is installed before the component exists, and one frame is stepped so that the
  // manager has started up when the test gets it.
  AdManager& Make(int every) {
    SetEvery(every);
    auto& made = engine::GameObject::Create("AdManager").AddComponent<AdManager>();
    Frames(1);
    return made;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Step();
  }
  // A request; true when it showed an advertisement. Closes a shown one at once.
  bool Request(AdManager& manager, int& runs) {
    // The count is read before the request and compared after it. A first request takes the newest
    // interstitial from 0 to 1, so it counts as shown; closing it then loads a fresh one whose
    // count starts at 0 again. `made` keeps the old one alive while its closed handler runs.
    int shows = ads->made.empty() ? 0 : ads->Last().shows;
    manager.ShowInterstitial([&runs] { ++runs; });
    bool shown = !ads->made.empty() && ads->Last().shows > shows;
    if (shown) ads->Last().OnAdFullScreenContentClosed();
    return shown;
  }

  // Declared first and so destroyed last, after the log capture and the fixture's reference to the
  // ads.
  engine::Runtime runtime;
  engine::LogCapture log;
  std::shared_ptr<FakeAds> ads;
};

TEST_F(AdManagerTest, TheCountdownPicksTheRequestsThatShow) {
  struct Case {
    int every;
    std::vector<int> shown;  // of requests 1..7
  };
  // With 3 the first request shows and then each third one after it: 1, 1 + 3 = 4, 4 + 3 = 7. A
  // value of 0 behaves like 1 and shows on each request.
  const std::vector<Case> cases{
      {3, {1, 4, 7}}, {1, {1, 2, 3, 4, 5, 6, 7}}, {0, {1, 2, 3, 4, 5, 6, 7}}};
  for (const Case& c : cases) {
    AdManager& manager = Make(c.every);
    std::vector<int> shown;
    int runs = 0;
    for (int request = 1; request <= 7; ++request)
      if (Request(manager, runs)) shown.push_back(request);
    EXPECT_EQ(shown, c.shown) << "R = " << c.every;
    EXPECT_EQ(runs, 7) << "every request's action runs once, R = " << c.every;
    // The old manager must be gone before the next case makes its own, because a second manager
    // does not replace the current instance. The frame lets the destruction take effect.
    engine::Destroy(manager.gameObject());
    Frames(1);
  }
}

TEST_F(AdManagerTest, AValueMissingOnTheFirstFrameMovesTheFirstTurnToTheSecondRequest) {
  AdManager& manager = Make(0);
  // The manager spent its first frame with 0, so its countdown did not begin from 3. The first
  // request passes without an advertisement, the second shows, and the usual spacing of three
  // follows: 2, then 5.
  SetEvery(3);
  int runs = 0;
  std::vector<bool> shown;
  for (int request = 1; request <= 5; ++request) shown.push_back(Request(manager, runs));
  EXPECT_EQ(shown, (std::vector<bool>{false, true, false, false, true}));
}

TEST_F(AdManagerTest, ClosingRunsTheActionOnceAndLoadsAgain) {
  AdManager& manager = Make(1);
  // Set to true so that the check after closing can see the manager switch it off.
  Common::skipRipple = true;
  int runs = 0;
  manager.ShowInterstitial([&runs] { ++runs; });
  EXPECT_TRUE(log.Contains("▶️ Showing interstitial"));
  EXPECT_EQ(runs, 0) << "the action waits for the advertisement";
  ads->Last().OnAdFullScreenContentOpened();
  EXPECT_TRUE(manager.IsShowingInterstitial());
  ads->Last().OnAdFullScreenContentClosed();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(Common::skipRipple);
  // One was loaded at startup and one after the close.
  EXPECT_EQ(ads->made.size(), 2u) << "a new interstitial loaded";
  EXPECT_TRUE(manager.InterstitialReady());
}

TEST_F(AdManagerTest, AFailedShowRunsTheActionAndLeavesTheRippleSwitch) {
  AdManager& manager = Make(1);
  Common::skipRipple = true;
  int runs = 0;
  manager.ShowInterstitial([&runs] { ++runs; });
  ads->Last().OnAdFullScreenContentFailed(AdError{"boom"});
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(log.Contains("Interstitial FAILED full screen: boom"));
  // Unlike a close, a failed show leaves the switch as it was; the action and the reload happen in
  // both cases.
  EXPECT_TRUE(Common::skipRipple);
  EXPECT_EQ(ads->made.size(), 2u);
}

TEST_F(AdManagerTest, NoInterstitialYetMeansNoAdAndANewLoad) {
  ads->fillAtOnce = false;
  AdManager& manager = Make(1);
  // Answers the load made at startup and empties `pending`, so the single entry counted at the end
  // can only come from the request.
  ads->NoFill();
  EXPECT_TRUE(log.Contains("Errore caricando interstitial: No fill."));
  int runs = 0;
  manager.ShowInterstitial([&runs] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(log.Contains("❌ Interstitial non pronto. Procedo senza ad."));
  EXPECT_EQ(ads->pending.size(), 1u) << "a load started";
}

TEST_F(AdManagerTest, ARequestDuringASceneChangeWaitsAndShowsDeferred) {
  AdManager& manager = Make(1);
  runtime.Scenes().LoadScene("Next");
  Frames(1);  // loaded; the change window lasts one frame and 0.2 s more
  ASSERT_TRUE(manager.IsSceneTransition());
  int runs = 0;
  manager.ShowInterstitial([&runs] { ++runs; });
  EXPECT_TRUE(log.Contains("⏳ Scena in transizione: rimando di 0.3s"));
  EXPECT_EQ(manager.ShowEveryNMatch(), 1) << "a deferred request keeps the countdown";
  EXPECT_EQ(ads->Last().shows, 0);
  // A step is 1/60 s, so the 0.3 s delay ends after about 18 of these 30 frames, when the change
  // window is over as well.
  Frames(30);  // 0.5 s
  EXPECT_TRUE(log.Contains("▶️ Showing interstitial (deferred)"));
  EXPECT_EQ(ads->Last().shows, 1);
  ads->Last().OnAdFullScreenContentClosed();
  EXPECT_EQ(runs, 1);
}

TEST_F(AdManagerTest, ADeferredShowThatGivesUpStillRunsTheActionOnce) {
  ads->fillAtOnce = false;
  AdManager& manager = Make(1);
  runtime.Scenes().LoadScene("Next");
  Frames(1);
  int runs = 0;
  manager.ShowInterstitial([&runs] { ++runs; });
  // The wait can last 0.3 s + 30 × 0.1 s = 3.3 s, about 198 frames. After 180 it is still running;
  // the next 30 reach 210 frames, or 3.5 s.
  Frames(60 * 3);  // 3.0 s: still waiting
  EXPECT_EQ(runs, 0);
  Frames(30);  // past 0.3 s + 30 × 0.1 s
  EXPECT_TRUE(log.Contains("💤 Interstitial ancora non pronto dopo attesa. Skip."));
  EXPECT_EQ(runs, 1) << "the round's exit must go on";
  // The load finally succeeds after the manager gave up. The action is already spent, so the late
  // interstitial must not run it again.
  ads->Fill();
  Frames(60);
  EXPECT_EQ(runs, 1) << "and never twice";
}

TEST_F(AdManagerTest, TheBannerIsRebuiltOneFrameAfterEachLoadWhileWanted) {
  AdManager& manager = Make(3);
  manager.ShowBanner();
  ASSERT_EQ(ads->banners.size(), 1u);
  EXPECT_EQ(ads->banners[0]->loads, 1);
  runtime.Scenes().LoadScene("Next");
  Frames(1);
  EXPECT_EQ(ads->banners.size(), 1u) << "not in the frame of the load";
  // The second frame after the load request is the one that drops the old banner and builds its
  // replacement.
  Frames(1);
  ASSERT_EQ(ads->banners.size(), 2u);
  EXPECT_TRUE(ads->banners[0]->gone);
  EXPECT_EQ(ads->banners[1]->loads, 1);
  manager.HideBanner();
  EXPECT_TRUE(ads->banners[1]->gone);
  EXPECT_FALSE(manager.HasBanner());
  runtime.Scenes().LoadScene("Menu");
  // A rebuild needed two frames above, so three are enough to show that none comes.
  Frames(3);
  EXPECT_EQ(ads->banners.size(), 2u) << "after HideBanner a load builds none";

  // A second manager must leave the first as the instance.
  auto& copy = engine::GameObject::Create("AdManager").AddComponent<AdManager>();
  Frames(1);
  EXPECT_EQ(AdManager::Instance(), &manager);
  (void)copy;
}

// The test network on its own: what each fill mode answers, always on a later frame.
TEST(TestAdNetworkTest, AnswersAsItsFillModeSays) {
  engine::Runtime runtime(std::make_unique<engine::ManualClock>());
  struct Case {
    TestAdFill fill;
    bool loads;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases{{TestAdFill::Fill, true, {"opened", "impression", "closed"}},
                                {TestAdFill::NoFill, false, {}},
                                {TestAdFill::FailShow, true, {"failed"}}};
  // The cases share one runtime, so a card left over from one would still be found in the next.
  for (const Case& c : cases) {
    auto network = std::make_shared<TestAdNetwork>(c.fill, 0.5f);
    std::shared_ptr<InterstitialAd> ad;
    std::string error;
    bool answered = false;
    network->LoadInterstitial("unit", [&](std::shared_ptr<InterstitialAd> got, const AdError* e) {
      answered = true;
      ad = std::move(got);
      if (e != nullptr) error = e->message;
    });
    EXPECT_FALSE(answered) << "never inside the call";
    // One step is enough to deliver the answer, whether it carries an interstitial or an error.
    runtime.Step();
    ASSERT_TRUE(answered);
    EXPECT_EQ(ad != nullptr, c.loads);
    if (!ad) {
      EXPECT_EQ(error, "No fill for unit.");
      continue;
    }
    // The handlers hold this list by reference, so it has to outlive the steps below, in which
    // events may still arrive.
    std::vector<std::string> events;
    ad->OnAdFullScreenContentOpened = [&] { events.push_back("opened"); };
    ad->OnAdImpressionRecorded = [&] { events.push_back("impression"); };
    ad->OnAdFullScreenContentClosed = [&] { events.push_back("closed"); };
    ad->OnAdFullScreenContentFailed = [&](const AdError&) { events.push_back("failed"); };
    ASSERT_TRUE(ad->CanShowAd());
    ad->Show();
    EXPECT_FALSE(ad->CanShowAd()) << "an interstitial shows once";
    // The network was given 0.5 s, about 30 steps; 45 leave room for the close. A failed show also
    // has to end without a card.
    for (int i = 0; i < 45; ++i) runtime.Step();  // 0.75 s: past the card's own close
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(engine::Find("TestInterstitial"), nullptr) << "the card is gone";
  }
}

}  // namespace
