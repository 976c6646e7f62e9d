/*
 * Checks what an audio source asks of its backend as it is played, muted, deactivated and
 * destroyed. A silent backend records each started sound in its history and keeps the current
 * state of each source by id. Tests build a source through MakeSource, act on it or its game
 * object, and then compare the history, the state or the captured log.
 */
#include "engine/audio/audio_source.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sounds.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/log.h"

namespace engine {
namespace {

using Played = NullAudioBackend::Played;

// The destructor body detaches the backend before the members go. The runtime is declared after
// the backend and so is destroyed before it.
class AudioSourceTest : public testing::Test {
 protected:
  AudioSourceTest() : runtime(std::make_unique<ManualClock>()) {
    AudioBackend::SetCurrent(backend);
  }
  ~AudioSourceTest() override { AudioBackend::SetCurrent(nullptr); }

  // A source made the way a scene builder makes one: fields set before Awake.
  AudioSource& MakeSource(AudioClipRef clip, bool loop, bool playOnAwake = true) {
    // Holds back Awake until the batch ends on return, so a source that plays on awake is already
    // playing when the caller gets it, with no runtime step needed.
    CreationBatch batch;
    AudioSource& source = GameObject::Create("Speaker").AddComponent<AudioSource>();
    source.SetClip(std::move(clip));
    source.SetLoop(loop);
    source.SetPlayOnAwake(playOnAwake);
    return source;
  }

  std::shared_ptr<NullAudioBackend> backend = std::make_shared<NullAudioBackend>();
  Runtime runtime;
  AudioClipRef music = std::make_shared<const AudioClip>("tune", std::vector<float>(100, 0.1f));
  AudioClipRef click = std::make_shared<const AudioClip>("tick", std::vector<float>(10, 0.1f));
};

bool Same(const Played& a, const Played& b) {
  // Volumes are compared exactly, which works because 1.0 and 0.5 have exact float values.
  return a.source == b.source && a.clip == b.clip && a.oneShot == b.oneShot && a.loop == b.loop &&
         a.volume == b.volume && a.muted == b.muted;
}

TEST_F(AudioSourceTest, OneShotsOverlapTheLoopAndEachOther) {
  AudioSource& source = MakeSource(music, true);
  EXPECT_TRUE(source.isPlaying());
  source.PlayOneShot(click);
  source.PlayOneShot(click, 0.5f);
  EXPECT_TRUE(source.isPlaying());

  const AudioSourceId id = source.SourceId();
  // The fields are source, clip, oneShot, loop, volume and muted. The loop started on awake comes
  // first, and the one-shots neither replace it nor each other.
  const std::vector<Played> expected = {
      {id, "tune", false, true, 1.0f, false},
      {id, "tick", true, false, 1.0f, false},
      {id, "tick", true, false, 0.5f, false},
  };
  ASSERT_EQ(backend->History().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(Same(backend->History()[i], expected[i])) << i;
  }
}

TEST_F(AudioSourceTest, MuteAndVolumeReachWhatPlaysAndWhatComes) {
  AudioSource& source = MakeSource(music, true);
  source.SetMute(true);
  // A volume above 1 is held to 1, as the state below shows.
  source.SetVolume(1.7f);
  EXPECT_TRUE(backend->State(source.SourceId()).muted);
  EXPECT_EQ(backend->State(source.SourceId()).volume, 1.0f);
  source.SetVolume(0.5f);
  source.PlayOneShot(click, 0.5f);
  EXPECT_TRUE(backend->History().back().muted);
  // A one-shot's own volume is multiplied by the source's: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(backend->History().back().volume, 0.25f);

  source.SetMute(false);
  // Playing again adds a new history entry, which must carry the mute and volume of this moment.
  source.Play();
  EXPECT_FALSE(backend->History().back().muted);
  EXPECT_FLOAT_EQ(backend->History().back().volume, 0.5f);
}

TEST_F(AudioSourceTest, StopsWhenDeactivatedAndRefusesToPlayThen) {
  AudioSource& source = MakeSource(music, true);
  GameObject& object = source.gameObject();
  object.SetActive(false);
  EXPECT_FALSE(source.isPlaying());

  // Captured only from here, so the two lines counted below are one for each refused call, and
  // they name the object.
  LogCapture log;
  const std::size_t before = backend->History().size();
  source.Play();
  source.PlayOneShot(click);
  EXPECT_EQ(backend->History().size(), before);
  EXPECT_EQ(log.Count(), 2u);
  EXPECT_TRUE(log.Contains("Speaker"));

  object.SetActive(true);  // play on awake again
  EXPECT_TRUE(source.isPlaying());
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, WithoutPlayOnAwakeItWaitsForPlayAndEndsWithItsObject) {
  AudioSource& source = MakeSource(music, false, false);
  EXPECT_TRUE(backend->History().empty());
  source.Play();
  EXPECT_TRUE(source.isPlaying());
  // The id is copied now because the source is gone once the step has carried out the destruction.
  const AudioSourceId id = source.SourceId();
  Destroy(source.gameObject());
  runtime.Step();
  EXPECT_FALSE(backend->IsPlaying(id));

  // Without a clip, playing on awake, on request or as a one-shot must do no harm and leave the
  // source not playing.
  AudioSource& empty = MakeSource(nullptr, false);
  empty.Play();
  empty.PlayOneShot(nullptr);
  EXPECT_FALSE(empty.isPlaying());
}

}  // namespace
}  // namespace engine
