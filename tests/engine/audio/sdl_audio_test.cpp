#include "engine/backend/sdl/sdl_audio.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/audio/sounds.h"
#include "engine/log.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// Chooses SDL's audio driver for one test.
class SdlAudioTest : public testing::Test {
 protected:
  ~SdlAudioTest() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  static void UseDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }

  AudioClipRef beep = Sounds::Beep();
  AudioClipRef music = Sounds::Music();
};

TEST_F(SdlAudioTest, WithoutADeviceItWarnsOnceAndGoesOnSilently) {
  UseDriver("no-such-driver");
  LogCapture log;
  SdlAudioBackend audio;
  EXPECT_FALSE(audio.IsOpen());
  ASSERT_EQ(log.Count(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);

  audio.Play(1, music, true, 0.5f, false);
  audio.PlayOneShot(1, beep, 1, false);
  audio.SetVolume(1, 0.2f);
  audio.SetMuted(1, true);
  EXPECT_TRUE(audio.IsPlaying(1));
  audio.Stop(1);
  EXPECT_FALSE(audio.IsPlaying(1));
  audio.Play(2, beep, false, 1, false);
  EXPECT_FALSE(audio.IsPlaying(2));
  EXPECT_EQ(log.Count(), 1u);
}

TEST_F(SdlAudioTest, PlaysLoopsAndOneShotsOnTheDummyDevice) {
  UseDriver("dummy");
  SdlAudioBackend audio;
  ASSERT_TRUE(audio.IsOpen());
  audio.Play(1, music, true, 0.5f, false);
  for (int i = 0; i < 40; ++i) audio.PlayOneShot(1, beep, 0.5f, false);  // more than the channels
  audio.Play(2, beep, false, 1, false);
  EXPECT_TRUE(audio.IsPlaying(1));
  EXPECT_TRUE(audio.IsPlaying(2));

  // A clip that is not looped ends by itself; the loop goes on.
  for (int i = 0; i < 100 && audio.IsPlaying(2); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(audio.IsPlaying(2));
  EXPECT_TRUE(audio.IsPlaying(1));
  audio.Stop(1);
  EXPECT_FALSE(audio.IsPlaying(1));
}

TEST_F(SdlAudioTest, AOneShotOnTheChannelAnEndedMainClipHadIsNotTheMainClip) {
  UseDriver("dummy");
  SdlAudioBackend audio;
  ASSERT_TRUE(audio.IsOpen());
  audio.Play(1, beep, false, 1, false);
  for (int i = 0; i < 100 && audio.IsPlaying(1); ++i) std::this_thread::sleep_for(20ms);
  ASSERT_FALSE(audio.IsPlaying(1));

  // The first free channel is the one the main clip had.
  audio.PlayOneShot(1, music, 1, false);
  EXPECT_FALSE(audio.IsPlaying(1)) << "a one-shot is not the main clip";
  audio.Play(1, music, true, 1, false);
  EXPECT_EQ(Mix_Playing(-1), 2) << "a new main clip does not cut the one-shot";
  audio.Stop(1);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

// Opened later on a worker: what was asked before plays once the device is there.
class LaterOpening : public SdlAudioTest {
 protected:
  // Updates until the worker's outcome is taken (a loaded machine may take a while).
  static void Settle(SdlAudioBackend& audio, const LogCapture& log) {
    for (int i = 0; i < 500 && !audio.IsOpen() && log.Count() == 0; ++i) {
      audio.Update();
      std::this_thread::sleep_for(10ms);
    }
  }
};

TEST_F(LaterOpening, ALoopAskedForBeforeTheDevicePlaysOnceItIsOpen) {
  UseDriver("dummy");
  LogCapture log;
  SdlAudioBackend audio(SdlAudioBackend::Opening::Later);
  EXPECT_FALSE(audio.IsOpen());
  audio.Play(1, music, true, 0.5f, false);
  audio.PlayOneShot(2, beep, 1, false);
  audio.Play(3, music, true, 1, false);
  audio.Stop(3);
  audio.Play(4, beep, false, 1, false);
  EXPECT_TRUE(audio.IsPlaying(1)) << "a loop reads as playing while the device opens";
  EXPECT_EQ(log.Count(), 0u) << "nothing is opened before Open";
  audio.Open();
  Settle(audio, log);
  ASSERT_TRUE(audio.IsOpen());
  EXPECT_TRUE(audio.IsPlaying(1));
  EXPECT_FALSE(audio.IsPlaying(3)) << "a loop stopped before the device opened stays stopped";
  EXPECT_FALSE(audio.IsPlaying(4)) << "only loops wait for the device";
  EXPECT_EQ(Mix_Playing(-1), 1) << "the one-shot asked for before is not heard late";
  EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2) << "at the volume it was asked at";
  audio.Stop(1);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(LaterOpening, WithoutADeviceItWarnsOnceWhenTheWorkerHasTried) {
  UseDriver("no-such-driver");
  LogCapture log;
  {
    SdlAudioBackend audio(SdlAudioBackend::Opening::Later);
    audio.Play(1, music, true, 1, false);
    audio.Open();
    audio.Open();
    Settle(audio, log);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_FALSE(audio.IsOpen());
    EXPECT_TRUE(audio.IsPlaying(1)) << "a loop still reads as playing without sound";
  }
  // Gone while the worker still tries: the backend waits for it.
  SdlAudioBackend gone(SdlAudioBackend::Opening::Later);
  gone.Open();
}

// The disk driver writes what the device would have played.
std::vector<char> RecordOnDisk(bool muted) {
  std::string file =
      (std::filesystem::temp_directory_path() / ("sdl-audio-" + std::to_string(getpid()) + ".raw"))
          .string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    SdlAudioBackend audio;
    EXPECT_TRUE(audio.IsOpen());
    audio.Play(1, Sounds::Beep(), true, 1, muted);
    // Real-time playback: wait for a good part of a second of samples, however busy the machine.
    std::error_code error;
    for (int i = 0; i < 150; ++i) {
      std::this_thread::sleep_for(20ms);
      if (std::filesystem::file_size(file, error) >= 32768 && !error) break;
    }
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(file);
  return bytes;
}

bool AllZero(const std::vector<char>& bytes) {
  for (char b : bytes) {
    if (b != 0) return false;
  }
  return true;
}

TEST_F(SdlAudioTest, WhatIsHeardFollowsMute) {
  std::vector<char> heard = RecordOnDisk(false);
  ASSERT_FALSE(heard.empty());
  EXPECT_FALSE(AllZero(heard));

  std::vector<char> muted = RecordOnDisk(true);
  ASSERT_FALSE(muted.empty());
  EXPECT_TRUE(AllZero(muted));
}

// At full volume a clip alone reaches the device as its own 16-bit samples, one a frame, from
// its first sound on (the device plays silence until the clip starts).
TEST_F(SdlAudioTest, WhatIsHeardIsTheClipsOwnSamples) {
  std::vector<char> heard = RecordOnDisk(false);
  std::vector<std::int16_t> device(heard.size() / 2);
  std::memcpy(device.data(), heard.data(), device.size() * 2);
  std::vector<std::int16_t> clip = Sounds::Beep()->ToPcm16();
  auto sounding = [](const std::vector<std::int16_t>& pcm) {
    return std::find_if(pcm.begin(), pcm.end(), [](std::int16_t s) { return s != 0; });
  };
  auto deviceStart = sounding(device), clipStart = sounding(clip);
  ASSERT_NE(deviceStart, device.end());
  ASSERT_NE(clipStart, clip.end());
  auto compared = std::min(device.end() - deviceStart, clip.end() - clipStart);
  ASSERT_GT(compared, 1000);
  EXPECT_TRUE(std::equal(clipStart, clipStart + compared, deviceStart));
}

}  // namespace
}  // namespace engine
