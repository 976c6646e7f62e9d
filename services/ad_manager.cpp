/*
 * Keeps one interstitial loaded ahead of need and one banner on screen while it is wanted. A
 * request passes the match counter in ShowInterstitial(), then shows at once, waits in a routine
 * while a scene changes, or goes on without an advertisement. The caller's action waits in
 * _onInterstitialClosed, and RunPending() runs it when the advertisement ends or the attempt is
 * given up. The end of one interstitial starts the load of the next. Scene events drive the
 * transition flag and the banner's rebuilding.
 */
#include "services/ad_manager.h"

#include "content/remote_config_service.h"
#include "core/rules/common.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene_manager.h"
#include "engine/log.h"
#include "engine/platform/screen.h"
#include "services/test_ad_network.h"

namespace {

std::shared_ptr<AdsService>& DefaultService() {
  static std::shared_ptr<AdsService> service;
  return service;
}

// Waits of 0.1 s each: a deferred show holds the player's action for about 3 s at most on top of
// its first delay.
constexpr int DEFERRED_WAITS = 30;

}  // namespace

void AdManager::SetDefaultService(std::shared_ptr<AdsService> service) {
  DefaultService() = std::move(service);
}

void AdManager::AwakeInstance() {
  // The service is picked once, here, so a default set later does not reach a manager that is
  // already awake.
  service_ =
      DefaultService() ? DefaultService() : std::make_shared<TestAdNetwork>(TestAdFill::NoFill);
  service_->Initialize([] {});
  // Must come before the first load, since the completion and the event handlers change the
  // manager's fields without a lock.
  service_->SetRaiseAdEventsOnMainThread(true);
  LoadInterstitial();
  engine::SceneManager& scenes = engine::SceneManager::Current();
  loaded_ = scenes.sceneLoaded.Subscribe([this](engine::Scene, engine::LoadSceneMode) {
    StartRoutine(RecreateBannerNextFrame());
    StartRoutine(ClearSceneTransitionNextFrame());
  });
  activeChanged_ = scenes.activeSceneChanged.Subscribe(
      [this](engine::Scene, engine::Scene) { isSceneTransition = true; });
}

void AdManager::Start() {
  showEveryNMatch = RemoteEveryNMatch();
}

// The scene subscriptions capture this directly, so they must end before the object does. Load
// completions and advertisement events hold handles instead and find no manager afterwards.
void AdManager::OnDestroyInstance() {
  loaded_.Reset();
  activeChanged_.Reset();
  DropBanner();
  if (interstitialAd) interstitialAd->Destroy();
  interstitialAd.reset();
}

int AdManager::RemoteEveryNMatch() {
  return RemoteConfigService::Instance().GetInt("showAdsEveryNMatch", 0);
}

void AdManager::LoadInterstitial() {
  interstitialReady = false;
  engine::Log::Warning("AdManager.LoadInterstitial");
  engine::Handle<AdManager> self = HandleAs<AdManager>();
  service_->LoadInterstitial(adUnitIdInterstitialAndroid,
                             [self](std::shared_ptr<InterstitialAd> ad, const AdError* error) {
                               AdManager* manager = self.Get();
                               if (manager == nullptr) return;
                               // The advertisement is stored before its handlers are attached, and
                               // it counts as ready only when it came without an error.
                               if (ad && error == nullptr) {
                                 manager->interstitialAd = ad;
                                 manager->interstitialReady = true;
                                 engine::Log::Info("✅ Interstitial caricato");
                                 manager->AttachEvents(*ad);
                                 return;
                               }
                               engine::Log::Error("Errore caricando interstitial: " +
                                                  (error ? error->message : std::string()));
                               manager->interstitialReady = false;
                             });
}

void AdManager::AttachEvents(InterstitialAd& ad) {
  engine::Handle<AdManager> self = HandleAs<AdManager>();
  ad.OnAdFullScreenContentOpened = [self] {
    engine::Log::Info("Interstitial OPENED");
    if (AdManager* m = self.Get()) m->isShowingInterstitial = true;
  };
  ad.OnAdFullScreenContentClosed = [self] {
    engine::Log::Info("Interstitial CLOSED");
    if (AdManager* m = self.Get()) m->OnClosed(false);
  };
  ad.OnAdFullScreenContentFailed = [self](const AdError& error) {
    engine::Log::Error("Interstitial FAILED full screen: " + error.message);
    if (AdManager* m = self.Get()) m->OnClosed(true);
  };
  ad.OnAdImpressionRecorded = [] { engine::Log::Info("Interstitial IMPRESSION"); };
  ad.OnAdClicked = [] { engine::Log::Info("Interstitial CLICKED"); };
}

// The end of a shown interstitial, closed or failed: the request's action, a fresh load.
void AdManager::OnClosed(bool failed) {
  isShowingInterstitial = false;
  interstitialReady = false;
  // Only a normal close clears this flag; a failed show leaves it as it was.
  if (!failed) Common::skipRipple = false;
  RunPending();
  // The ad may be the one raising this event: keep it alive until its handler returns.
  std::shared_ptr<InterstitialAd> ad = std::move(interstitialAd);
  interstitialAd.reset();
  if (ad) engine::Post([ad] { ad->Destroy(); });
  LoadInterstitial();
}

void AdManager::RunPending() {
  // The action is moved out and the field emptied before the call, so it cannot run twice, and an
  // action that makes a new request does not have that request's own action wiped afterwards.
  std::function<void()> action = std::move(_onInterstitialClosed);
  _onInterstitialClosed = nullptr;
  if (action) action();
}

void AdManager::ShowNow(const char* line) {
  engine::Log::Info(line);
  // Needs a loaded interstitialAd. Both flags change before Show(), so a failure raised inside
  // that call has the last word, and a second request cannot show the same advertisement before
  // its opened event arrives.
  isShowingInterstitial = true;
  interstitialReady = false;
  interstitialAd->Show();
}

void AdManager::ShowInterstitial(std::function<void()> onClosed) {
  const int every = RemoteEveryNMatch();
  // An advertisement is tried only when the counter equals the remote value. With 3, a request at
  // 3 tries one and leaves 2; the next two only count down, 2 to 1 and then 1 to 0, which wraps
  // back to 3. With 1 or 0 the counter returns to that value after each try, so no request is
  // skipped.
  if (showEveryNMatch != every) {
    if (--showEveryNMatch <= 0) showEveryNMatch = every;
    _onInterstitialClosed = nullptr;
    if (onClosed) onClosed();
    return;
  }
  engine::Log::Warning("AdManager.ShowInterstitial (request)");
  _onInterstitialClosed = std::move(onClosed);
  if (isSceneTransition) {
    engine::Log::Info("⏳ Scena in transizione: rimando di 0.3s");
    StartRoutine(ShowInterstitialWhenReady(0.3f));
    return;
  }
  if (interstitialAd && interstitialAd->CanShowAd() && !isShowingInterstitial) {
    ShowNow("▶️ Showing interstitial");
  } else {
    engine::Log::Info("❌ Interstitial non pronto. Procedo senza ad.");
    RunPending();
    // After a failed load nothing else asks again, so the request that found no advertisement
    // starts a new load for a later one.
    if (!interstitialAd) LoadInterstitial();
  }
  if (--showEveryNMatch <= 0) showEveryNMatch = every;
}

engine::Routine AdManager::ShowInterstitialWhenReady(float delay) {
  co_await engine::WaitForSeconds{delay};
  int waits = 0;
  // Checks again after each short wait, as the load and the scene change finish independently.
  // When the waits run out, having no advertisement ends the attempt, while one that is held goes
  // on to the last check below.
  while (isSceneTransition || !interstitialReady || !interstitialAd) {
    if (waits < DEFERRED_WAITS) {
      ++waits;
      co_await engine::WaitForSeconds{0.1f};
      continue;
    }
    if (!interstitialAd) {
      GiveUp();
      co_return;
    }
    break;
  }
  // Time has passed since the request: the advertisement may no longer be showable, or another
  // request may have put it on screen.
  if (!interstitialAd->CanShowAd() || isShowingInterstitial) {
    GiveUp();
    co_return;
  }
  ShowNow("▶️ Showing interstitial (deferred)");
}

// A deferred show that ends without an advertisement still lets the match flow go on: the
// play screen counts on its action running once.
void AdManager::GiveUp() {
  engine::Log::Info("💤 Interstitial ancora non pronto dopo attesa. Skip.");
  RunPending();
}

void AdManager::ShowBanner() {
  engine::Log::Warning("AdManager.ShowBanner");
  bannerWanted = true;
  InternalCreateAndLoadBanner();
}

void AdManager::HideBanner() {
  engine::Log::Warning("AdManager.HideBanner");
  bannerWanted = false;
  DropBanner();
}

void AdManager::DestroyBanner() {
  engine::Log::Warning("AdManager.DestroyBanner");
  bannerWanted = false;
  DropBanner();
}

// Leaves bannerWanted alone: rebuilding passes through here too, and the wish for a banner must
// outlast the old view.
void AdManager::DropBanner() {
  if (bannerView) bannerView->Destroy();
  bannerView.reset();
}

void AdManager::InternalCreateAndLoadBanner() {
  DropBanner();
  AdSize size =
      useAdaptiveBanner ? AdSize::AnchoredAdaptive(engine::Screen::Width()) : AdSize::Banner();
  bannerView = service_->CreateBanner(adUnitIdBannerAndroid, size, bannerPosition);
  if (bannerView) bannerView->LoadAd();
}

engine::Routine AdManager::RecreateBannerNextFrame() {
  // bannerWanted is read after the wait, so a ShowBanner() or HideBanner() call made in the
  // meantime decides what happens.
  co_await engine::NextFrame{};
  if (bannerWanted)
    InternalCreateAndLoadBanner();
  else if (bannerView)
    bannerView->Hide();
}

engine::Routine AdManager::ClearSceneTransitionNextFrame() {
  co_await engine::NextFrame{};
  co_await engine::WaitForSeconds{0.2f};
  isSceneTransition = false;
}
