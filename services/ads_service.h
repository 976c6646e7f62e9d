#pragma once

#include <functional>
#include <memory>
#include <string>

// The ads service's side of the advertising: banners and interstitials with their events. Events
// and completions arrive on the main thread once the service is told to deliver them there.

struct AdError {
  std::string message;
};

struct AdSize {
  int width = 320;  // page units
  int height = 50;
  bool adaptive = false;

  static AdSize Banner() { return {320, 50, false}; }
  // The anchored adaptive banner across the full width in the current orientation.
  static AdSize AnchoredAdaptive(int fullWidth) {
    return {fullWidth, fullWidth >= 720 ? 90 : 50, true};
  }
};

enum class AdPosition { Top, Bottom };

// A full-screen advertisement, loaded and waiting to be shown. The service raises its events
// through these handlers, which the caller sets after the load.
class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual bool CanShowAd() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;

  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void(const AdError&)> OnAdFullScreenContentFailed;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
};

class BannerView {
 public:
  virtual ~BannerView() = default;
  // Fills the banner; whether that worked is not reported.
  virtual void LoadAd() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
};

class AdsService {
 public:
  virtual ~AdsService() = default;
  virtual void Initialize(std::function<void()> done) = 0;
  virtual void SetRaiseAdEventsOnMainThread(bool on) = 0;
  // One completion per load: an interstitial, or none with an error.
  virtual void LoadInterstitial(
      const std::string& adUnitId,
      std::function<void(std::shared_ptr<InterstitialAd>, const AdError*)> done) = 0;
  virtual std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                                   AdPosition position) = 0;
};
