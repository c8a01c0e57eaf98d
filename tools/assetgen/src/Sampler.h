// Recorded instruments: notes played from a sampled General MIDI SoundFont,
// rendered offline by FluidSynth. Every render starts from the same state
// (no reverb, chorus or threads; reset before each), so a note is the same
// bytes whatever was rendered before it or on which worker.
#pragma once

#include "Synth.h"

namespace assetgen {

// General MIDI programs (0-based) the game plays.
namespace gm {
constexpr int kGrandPiano = 0, kMusicBox = 10, kMarimba = 12, kXylophone = 13, kDrawbarOrgan = 16,
              kNylonGuitar = 24, kAcousticBass = 32, kFlute = 73, kWarmPad = 89;
// Percussion keys (the drum kit on channel 10).
constexpr int kBassDrum = 36, kSnare = 38, kLowFloorTom = 41, kClosedHiHat = 42, kLowTom = 45,
              kHighMidTom = 48, kCrash = 49, kHighTom = 50, kHighBongo = 60, kLowBongo = 61;
}  // namespace gm

// One note of `program`: held for `hold` seconds, then released, `length`
// seconds in all. Mono (the two channels summed), raw from the synthesizer:
// its own level, its own short latency before the sound.
Pcm sampledNote(int program, int key, int velocity, double hold, double length);
// One hit of a percussion key, `length` seconds.
Pcm drumHit(int key, int velocity, double length);

// Cuts what comes before the note's onset (its first sample at -40 dB of its
// peak), keeping `lead` seconds of it, and fades out the last `fade` seconds.
void trimToOnset(Pcm& p, double lead, double fade);

}  // namespace assetgen
