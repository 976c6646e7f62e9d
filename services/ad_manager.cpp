#include "services/ad_manager.h"

#include "content/remote_config_service.h"
#include "engine/core/game_object.h"
#include "engine/log.h"

namespace {
engine::Handle<AdManager>& Registered() {
  static engine::Handle<AdManager> instance;
  return instance;
}
}  // namespace

AdManager* AdManager::Instance() {
  return Registered().Get();
}

void AdManager::Awake() {
  if (AdManager* other = Instance(); other != nullptr && other != this) {
    engine::Destroy(gameObject());
    return;
  }
  Registered() = HandleAs<AdManager>();
  engine::DontDestroyOnLoad(gameObject());
  LoadInterstitial();
}

void AdManager::Start() {
  showEveryNMatch = RemoteEveryNMatch();
}

void AdManager::OnDestroy() {
  if (Registered().Get() == this) Registered().Reset();
}

int AdManager::RemoteEveryNMatch() {
  return RemoteConfigService::Instance().GetInt("showAdsEveryNMatch", 0);
}

void AdManager::ShowBanner() {
  engine::Log::Warning("AdManager.ShowBanner");
  bannerWanted = true;
}

void AdManager::HideBanner() {
  engine::Log::Warning("AdManager.HideBanner");
  bannerWanted = false;
}

void AdManager::DestroyBanner() {
  engine::Log::Warning("AdManager.DestroyBanner");
  bannerWanted = false;
}

void AdManager::LoadInterstitial() {
  interstitialReady = false;
  engine::Log::Warning("AdManager.LoadInterstitial");
  engine::Log::Error("Errore caricando interstitial: no ads service in this build");
}

void AdManager::ShowInterstitial(std::function<void()> onClosed) {
  const int every = RemoteEveryNMatch();
  const bool turn = showEveryNMatch == every;
  if (turn) {
    engine::Log::Warning("AdManager.ShowInterstitial (request)");
    engine::Log::Info("❌ Interstitial non pronto. Procedo senza ad.");
  }
  if (--showEveryNMatch <= 0) showEveryNMatch = every;
  if (onClosed) onClosed();
  if (turn && !interstitialReady) LoadInterstitial();
}
