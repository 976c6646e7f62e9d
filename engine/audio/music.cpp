#include <vector>

#include "engine/audio/sounds.h"
#include "engine/audio/synth.h"

namespace engine {

namespace {

constexpr double BPM = 96;
constexpr double BEAT = 60 / BPM;  // seconds
constexpr int BARS = 8;
constexpr int BEATS_PER_BAR = 4;
constexpr int REST = -1;
// -12 dB, so the tune sits under the effects.
constexpr float MIX = 0.25f;

struct Note {
  int pitch;     // MIDI note number, or REST
  double beats;  // length
};

// Two four-bar phrases over C Am F G: the first opens on the tonic and pauses on the dominant,
// the second answers it with a climb to the high C and comes home through F and G.
const std::vector<Note> MELODY = {
    {76, 1}, {79, 0.5}, {76, 0.5}, {72, 1},   {67, 1},    // C:  E G E C G
    {69, 1}, {72, 0.5}, {76, 0.5}, {81, 1.5}, {79, 0.5},  // Am: A C E A G
    {77, 1}, {76, 0.5}, {74, 0.5}, {72, 1},   {69, 1},    // F:  F E D C A
    {71, 1}, {72, 0.5}, {74, 0.5}, {67, 2},               // G:  B C D G
    {76, 1}, {79, 0.5}, {76, 0.5}, {84, 1},   {79, 1},    // C:  E G E C' G
    {81, 1}, {79, 0.5}, {76, 0.5}, {72, 1.5}, {76, 0.5},  // Am: A G E C E
    {77, 1}, {81, 1},   {79, 1},   {74, 1},               // F G: F A G D
    {72, 3}, {REST, 1},                                   // C:  C, breath before the loop
};

// A walking root-fifth-octave-fifth figure on each chord, one note a beat.
const std::vector<Note> BASS = {
    {48, 1}, {55, 1}, {60, 1},   {55, 1},  // C
    {45, 1}, {52, 1}, {57, 1},   {52, 1},  // Am
    {41, 1}, {48, 1}, {53, 1},   {48, 1},  // F
    {43, 1}, {50, 1}, {55, 1},   {50, 1},  // G
    {48, 1}, {55, 1}, {60, 1},   {55, 1},  // C
    {45, 1}, {52, 1}, {57, 1},   {52, 1},  // Am
    {41, 1}, {48, 1}, {43, 1},   {50, 1},  // F G
    {48, 2}, {43, 1}, {REST, 1},           // C
};

void AddVoice(std::vector<float>& samples, const std::vector<Note>& notes, Tone tone,
              double legato) {
  double start = 0;
  for (const Note& note : notes) {
    double seconds = note.beats * BEAT;
    if (note.pitch != REST) {
      tone.frequency = NoteFrequency(note.pitch);
      AddTone(samples, start, seconds * legato, tone);
    }
    start += seconds;
  }
}

}  // namespace

AudioClipRef Sounds::Music() {
  // Exactly the loop's length, so the end meets the start.
  std::vector<float> samples(
      static_cast<std::size_t>(BARS * BEATS_PER_BAR * BEAT * AudioClip::SAMPLE_RATE), 0.0f);
  AddVoice(samples, MELODY,
           {.wave = Waveform::SoftSquare,
            .amplitude = 0.5f * MIX,
            .attack = 0.012f,
            .release = 0.07f,
            .decay = 1.5f},
           0.92);
  AddVoice(samples, BASS,
           {.wave = Waveform::Triangle, .amplitude = 0.6f * MIX, .attack = 0.01f, .release = 0.06f},
           0.88);
  return std::make_shared<const AudioClip>("music", std::move(samples));
}

}  // namespace engine
