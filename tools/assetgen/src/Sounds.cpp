// Every sound: instrument notes, drums, loops, clicks, jingles, animal calls
// and the spoken clips. All mono 44.1 kHz MP3.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Animals.h"
#include "Canvas.h"
#include "Manifest.h"
#include "Measure.h"
#include "Mp3.h"
#include "Sampler.h"
#include "Speech.h"
#include "Synth.h"

namespace assetgen {
namespace {

// Bit rates: speech needs little, music and notes a bit more.
constexpr int kSpeechKbps = 56, kEffectKbps = 64, kNoteKbps = 80, kMusicKbps = 96;

// Loudness of each group (dBFS by loudnessDb; the drums in LUFS). Notes and
// clicks are what a child plays; a tune stays 6.5 dB under the notes played
// over it; the background music stays well under the voices that speak over
// it on the boards; a call is as loud as the name said after it.
struct Loudness {
    // Becomes the asset's levelGroup.
    const char* group;
    // In the unit of `measure`: the drums' -18 is LUFS, so it can't be compared directly with the
    // notes' -15 dBFS.
    double level;
    // A group given two values is measured by loudnessDb. The same function sets the level in
    // leveled() and is handed on as the asset's levelMeasure, so the two can't drift apart.
    double (*measure)(const std::vector<float>&, int) = loudnessDb;
};
// Calls and speech share kSpeechLoudnessDb, so a change there moves both and keeps a call level
// with its name. Tunes hang on the notes by hand: -15 less 6.5 is -21.5, so moving one means
// moving the other.
const Loudness kNotesLevel{"notes", -15}, kDrumsLevel{"drums", -18, lufs}, kTunesLevel{"tunes", -21.5},
    kBackgroundLevel{"background", -28}, kCallsLevel{"calls", kSpeechLoudnessDb}, kClicksLevel{"clicks", -15},
    kSpeechLevel{"speech", kSpeechLoudnessDb};
// Where the limiter rounds peaks off, under the decoded ceiling below.
constexpr float kCeiling = 0.89f;
// The highest sample a decoded file may hold: -0.5 dBFS, with a little margin.
const float kMaxDecodedPeak = float(std::pow(10.0, -0.6 / 20));

// Samples made to a group's loudness; every sound is one.
struct Leveled {
    // Describes what `make` delivers; sound() copies it into the asset's fields.
    Loudness loudness;
    // Runs when the asset is made, not when it is listed, so whatever it captures has to live
    // until then.
    std::function<Pcm()> make;
};

// Wraps a maker so that its result is brought to the group's level after it is complete. Level
// differences between makers, such as their own normalize() peaks, therefore don't decide how loud
// the file ends up. The loudness is captured by value, so the caller's copy may go away.
Leveled leveled(Loudness loudness, std::function<Pcm()> make) {
    return {loudness, [loudness, make = std::move(make)] {
                Pcm p = make();
                setLoudness(p, loudness.level, kCeiling, loudness.measure);
                return p;
            }};
}

// The speech synthesizer makes its clips to their level itself (speak()).
Leveled spokenAt(Loudness loudness, std::function<Pcm()> make) { return {loudness, std::move(make)}; }

// The encoder's ringing can lift a peak past the source's: decode the file as
// the game does and lower it until no decoded sample comes near full scale.
std::string encodedWithHeadroom(Pcm p, int kbps) {
    // Each round encodes the samples anew, not the decoded result, so coding losses don't pile up.
    // Rounds 0 to 6 make at most seven encodings with six reductions between them.
    for (int round = 0;; ++round) {
        std::string mp3 = encodeMp3(p, kbps);
        const float peak = peakOf(decodeMp3Float(mp3).pcm);
        // An empty result can't be improved by lowering the gain, so it goes back at once. Round 6
        // returns what it has, even if the peak is still above the limit. Silence passes here too,
        // which keeps the division below from meeting a zero peak.
        if (mp3.empty() || peak <= kMaxDecodedPeak || round == 6) return mp3;
        // The limit is 10^(-0.03), about 0.933. A decoded peak of 1.0 gives a gain of about 0.929;
        // the extra half percent allows for the ringing not shrinking exactly in step.
        const float gain = kMaxDecodedPeak / peak * 0.995f;
        for (float& v : p) v *= gain;
    }
}
// C4 to C5, the eight keys of one major scale.
const int kScale[8] = {60, 62, 64, 65, 67, 69, 71, 72};
// Runs in step with kScale: entry 0 is MIDI note 60, C4. The names go into the descriptions.
const char* kNoteNames[8] = {"C4", "D4", "E4", "F4", "G4", "A4", "B4", "C5"};

// Fills in an asset without rendering anything: samples and MP3 come into being when a.make is
// called. A slot of 0 stands for a clip without a time limit; the slot is recorded here but not
// enforced, which is up to the maker (see fitted() and addSpokenClips()).
Asset sound(std::string name, std::string what, int kbps, Leveled pcm, double slot = 0) {
    Asset a;
    a.name = std::move(name);
    a.description = std::move(what);
    a.kind = AssetKind::Sound;
    a.slotSeconds = slot;
    a.levelGroup = pcm.loudness.group;
    a.level = pcm.loudness.level;
    a.levelMeasure = pcm.loudness.measure;
    // Moves the maker out of pcm, so pcm.make is empty afterwards. Level first, headroom second:
    // the encoder step may take a little off the level that leveled() set, to keep the decoded
    // peak down.
    a.make = [make = std::move(pcm.make), kbps] { return encodedWithHeadroom(make(), kbps); };
    return a;
}

Pcm silence(double s) { return Pcm(size_t(samples(s)), 0.f); }

// Clips mixed at given start times.
Pcm sequence(const std::vector<std::pair<double, Pcm>>& parts) {
    // The length is the latest end, not the end of the last entry, so parts may overlap or stand
    // in any order. A 1.4 s clip at 0.9 makes 2.3 s; an empty list makes an empty clip.
    double end = 0;
    for (const auto& [t, p] : parts) end = std::max(end, t + seconds(p));
    Pcm out = silence(end);
    for (const auto& [t, p] : parts) mixInto(out, p, samples(t));
    return out;
}

// Instruments --------------------------------------------------------------------------

// A recorded hit as the child plays it: from its first sound, `length`
// seconds at the most, ending on a fade.
Pcm asPlayed(Pcm p, double length, double fade) {
    // Trimming comes before the cut, so `length` counts from the first sound and not from the
    // silence ahead of it.
    trimToOnset(p, 0.0003, fade);
    // A recording shorter than `length` keeps its own size; a plain resize would pad it with zeros
    // and the fade would fall on silence.
    p.resize(std::min(p.size(), size_t(samples(length))));
    // Has to follow the cut, or the new end would break off at full level and click.
    fadeOut(p, fade);
    return p;
}

// A key or bar.
Pcm keyNote(int program, int key, double hold, double length, double fade) {
    // Renders 0.05 s more than is kept, so that trimming up to 50 ms at the front still leaves the
    // full length. A piano key is held 1.9 s, rendered for 2.25 s and cut to 2.2 s; its 0.3 s fade
    // then starts 1.9 s in.
    return asPlayed(sampledNote(program, key, 100, hold, length + 0.05), length, fade);
}

// The drum kit's keys, in the order of the drums on the screen.
struct DrumPart {
    // Goes into the asset's description.
    const char* name;
    // The General MIDI percussion key, which picks the drum rather than a pitch.
    int key;
    double length;  // seconds, the last fifth a fade
};
const DrumPart kDrums[10] = {
    {"hi-hat", gm::kClosedHiHat, 0.3},    {"high tom", gm::kHighTom, 0.7},
    {"middle tom", gm::kHighMidTom, 0.8}, {"crash cymbal", gm::kCrash, 2.2},
    {"snare drum", gm::kSnare, 0.45},     {"bass drum", gm::kBassDrum, 0.7},
    {"low tom", gm::kLowTom, 0.9},        {"floor tom", gm::kLowFloorTom, 1.1},
    {"small bongo", gm::kHighBongo, 0.4}, {"big bongo", gm::kLowBongo, 0.45},
};

Pcm drum(int n) {
    // n counts from 1, as in the file names 3_1.mp3 to 3_10.mp3, and must stay within 1..10.
    const DrumPart& d = kDrums[n - 1];
    // The crash cymbal, 2.2 s long, is rendered for 2.25 s and fades over its last 0.44 s.
    return asPlayed(drumHit(d.key, 100, d.length + 0.05), d.length, d.length / 5);
}

// Loops --------------------------------------------------------------------------------

enum class Timbre { MusicBox, Marimba, Flute, Organ, Pluck, Bass, Pad };

struct TimbreSound {
    // The General MIDI instrument and how hard its notes are struck; the softer values suit
    // timbres that would cover the others.
    int program, velocity;
    double ring;  // seconds rendered after the release
};
// Longer rings go to the struck and plucked timbres, whose notes die away by themselves; flute and
// organ stop soon after release.
TimbreSound soundOf(Timbre t) {
    switch (t) {
        case Timbre::MusicBox:
            return {gm::kMusicBox, 90, 1.2};
        case Timbre::Marimba:
            return {gm::kMarimba, 90, 0.8};
        case Timbre::Flute:
            return {gm::kFlute, 85, 0.3};
        case Timbre::Organ:
            return {gm::kDrawbarOrgan, 80, 0.2};
        case Timbre::Pluck:
            return {gm::kNylonGuitar, 80, 1.0};
        case Timbre::Bass:
            return {gm::kAcousticBass, 90, 0.4};
        case Timbre::Pad:
            return {gm::kWarmPad, 70, 0.8};
    }
    // All seven timbres return above. This gives a value outside the enum a sound and the function
    // a result on every path.
    return {gm::kGrandPiano, 80, 0.5};
}

// One note of a tune: `dur` seconds held, then its own release.
Pcm instrument(Timbre t, int key, double dur) {
    const TimbreSound s = soundOf(t);
    // The ring is added to the held time, so a 0.5 s organ note comes out 0.7 s long. Notes
    // therefore overlap the ones after them, and in a loop the last ones reach past its end.
    Pcm p = sampledNote(s.program, key, s.velocity, dur, dur + s.ring);
    // Limited to half the ring, so the fade stays within the release and doesn't cut into the held
    // part.
    fadeOut(p, std::min(0.1, s.ring / 2));
    return p;
}

struct TunePlan {
    // Sets the loop's length together with the next two: bars * beatsPerBar * 60 / bpm seconds.
    double bpm;
    // beatsPerBar is 3 or 4: renderLoop has rhythms for these two and treats any value but 3 as
    // four.
    int beatsPerBar, bars, root;  // root: MIDI note of the key's tonic
    // Needs at least `bars` entries, since renderLoop reads one for every bar without checking.
    std::vector<int> chords;      // scale degree of each bar's chord (0 = I)
    // The lead plays the melody; the accompaniment plays the chords an octave lower. A Pad
    // accompaniment is held through the bar instead of struck on the beats.
    Timbre lead, accompaniment;
    // Adds a closed hi-hat halfway between the beats.
    bool hats;
    // Starts the generator that picks rhythms and melody steps, so another seed gives another tune
    // over the same chords.
    uint32_t seed;
    // The peak of the finished mix before leveled() sets its loudness, so it does not decide the
    // level in the file.
    float peak;
};

// Semitones above the tonic for the seven steps of a major scale.
const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
int degreeToMidi(int root, int degree) {
    // Rounds towards minus infinity, where plain division would round towards zero. Degree -1
    // gives octave -1 and step 6, so root - 12 + 11, the semitone under the root; degree -7 gives
    // octave -1 and step 0. Upwards, degree 9 is octave 1, step 2: root + 16.
    const int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    return root + 12 * oct + kMajor[((degree % 7) + 7) % 7];
}

// A tune that repeats without a seam: every note is written into a buffer of
// exactly the loop's length, and whatever rings past the end continues at the start.
Pcm renderLoop(const TunePlan& t) {
    const double beat = 60.0 / t.bpm;
    // At 110 bpm, eight bars of four are 32 beats, about 17.5 s. addSounds works out the same
    // product for the description.
    const double length = t.bars * t.beatsPerBar * beat;
    Pcm loop = silence(length);
    Pcm hat;
    // Rendered once and mixed in for every beat; without hats the clip stays empty and is not
    // touched.
    if (t.hats) {
        hat = drumHit(gm::kClosedHiHat, 60, 0.15);
        fadeOut(hat, 0.05);
    }
    // Each draw moves the generator on, so adding or dropping one anywhere below changes the rest
    // of the melody.
    Rng rng(t.seed);
    // Note lengths in beats. Each row adds up to one bar, four here and three in the next table; a
    // row that didn't would run into the next bar or leave a hole.
    const std::vector<std::vector<double>> patterns4 = {{1, 1, 1, 1},     {1, 1, 2}, {0.5, 0.5, 1, 1, 1},
                                                        {1, 0.5, 0.5, 2}, {2, 1, 1}, {1.5, 0.5, 1, 1}};
    const std::vector<std::vector<double>> patterns3 = {{1, 1, 1}, {2, 1}, {1, 0.5, 0.5, 1}, {1.5, 0.5, 1}};
    const auto& patterns = t.beatsPerBar == 3 ? patterns3 : patterns4;
    // An octave above the first chord's root: 7 for a tune that starts on chord 0. It carries over
    // from bar to bar, so the line moves on from where it was.
    int pos = t.chords[0] + 7;  // melody position in scale steps above the tonic
    // Rhythm and notes of each phrase's opening bar. Bar 0 fills the first entry before bar 2 can
    // ask for it.
    std::vector<std::pair<std::vector<double>, std::vector<int>>> motifs;
    for (int bar = 0; bar < t.bars; ++bar) {
        const int chord = t.chords[size_t(bar)];
        const double barStart = bar * t.beatsPerBar * beat;
        std::vector<double> rhythm;
        std::vector<int> notes;
        // Tested before the phrase rules, so the closing bar is fixed whatever its place in the
        // phrase.
        const bool last = bar == t.bars - 1;
        if (last) {
            // Home, then two notes that lead back into the first bar.
            rhythm = t.beatsPerBar == 3 ? std::vector<double>{2, 1} : std::vector<double>{2, 1, 1};
            // Scale steps that ignore the bar's chord: the tonic an octave up for two beats, then
            // the fifth and, in 4/4, the leading tone, which pulls back up to the start.
            notes = t.beatsPerBar == 3 ? std::vector<int>{7, 4} : std::vector<int>{7, 4, 6};
        } else if (bar % 4 == 2 && !motifs.empty()) {
            // Answer the phrase: the opening bar again, moved onto this chord.
            rhythm = motifs[0].first;
            // Keeps the shape and shifts it by the distance between the chords: with chords[0] = 0
            // and chord = 5, the steps 7, 8, 9 become 12, 13, 14. The result is not clamped, and
            // pos stays as it was, so the next bar goes on from the melody before the answer.
            for (int d : motifs[0].second) notes.push_back(d - t.chords[0] + chord);
        } else {
            // Picks one of the rows for this metre, so the number of notes in the bar, and with it
            // the number of draws below, depends on this draw.
            rhythm = patterns[rng.next() % patterns.size()];
            double beatPos = 0;
            for (size_t i = 0; i < rhythm.size(); ++i) {
                // True at beats 0 and 2 of the bar. The rhythm 1.5, 0.5, 1, 1 starts its notes at
                // 0, 1.5, 2 and 3, so the first and third are strong and land on the chord; the
                // others wander between.
                const bool strong = std::fmod(beatPos, 2.0) < 1e-9;
                if (strong || i == 0) {
                    // Nearest tone of the chord.
                    int best = pos, bestDist = 99;
                    // The triad and the same three tones an octave up, so that a near one exists
                    // over the whole melody range.
                    for (int c : {chord, chord + 2, chord + 4, chord + 7, chord + 9, chord + 11}) {
                        const int dist = std::abs(c - pos);
                        // Strictly less, so of two equally near tones the first in the list wins:
                        // from pos 7 over chord 4, steps 6 and 8 are both one away, and 6 is
                        // taken.
                        if (dist < bestDist) best = c, bestDist = dist;
                    }
                    pos = best;
                } else {
                    // A weak note moves up or down by one step, or by two for about one draw in
                    // three, so the melody stays singable between the chord tones.
                    pos += (rng.next() % 2 ? 1 : -1) * (rng.next() % 3 == 0 ? 2 : 1);
                }
                // Holds the line within ten scale steps: for a root of 72 that is MIDI 77 to 93.
                // Without it the random steps could drift far up or down over the bars.
                pos = std::clamp(pos, 3, 12);
                notes.push_back(pos);
                // Counts in beats from the start of the bar, for the strong-beat test of the next
                // note.
                beatPos += rhythm[i];
            }
            // Bars 0, 4, 8 and so on open a phrase and are kept for the answer two bars later.
            if (bar % 4 == 0) motifs.push_back({rhythm, notes});
        }
        // In seconds from the start of the loop, while the rhythm is in beats.
        double at = barStart;
        for (size_t i = 0; i < rhythm.size(); ++i) {
            // A flute and an organ slur their notes (sampled ones fall silent
            // at once when released); struck ones are let go a little early.
            const bool slurred = t.lead == Timbre::Flute || t.lead == Timbre::Organ;
            // At 120 bpm a one-beat marimba note is held 0.45 s of its 0.5 s, and a flute note for
            // all of it.
            const double held = rhythm[i] * beat * (slurred ? 1.0 : 0.9);
            // The last argument makes the tail wrap round to the start of the loop; without it the
            // seam would be heard. The lead's 0.55 puts it above each of the other parts.
            mixInto(loop, instrument(t.lead, degreeToMidi(t.root, notes[i]), held), samples(at), 0.55f, true);
            // Advances by the written length, not the held one, so an early release leaves a small
            // gap and the beat stays in place.
            at += rhythm[i] * beat;
        }
        // Bass on the first beat (and the middle of a 4/4 bar), chords on the others.
        mixInto(loop, instrument(Timbre::Bass, degreeToMidi(t.root - 24, chord), beat * 1.8),
                samples(barStart), 0.5f, true);
        // The fifth above the chord's root, a little softer. With root 72 and chord 0 the bass
        // plays 48 and then 55. Each is held 1.8 beats, so it lets go shortly before the next one,
        // two beats later.
        if (t.beatsPerBar == 4)
            mixInto(loop, instrument(Timbre::Bass, degreeToMidi(t.root - 24, chord + 4), beat * 1.8),
                    samples(barStart + 2 * beat), 0.4f, true);
        // A pad has one round, at b = 0, since its step is the whole bar. Struck chords fall on b
        // = 1 and 3 in 4/4, and on b = 1 and 2 in 3/4, which leaves the first beat to the bass.
        for (int b = (t.accompaniment == Timbre::Pad ? 0 : 1); b < t.beatsPerBar;
             b += (t.accompaniment == Timbre::Pad ? t.beatsPerBar : (t.beatsPerBar == 4 ? 2 : 1))) {
            const double dur = t.accompaniment == Timbre::Pad ? t.beatsPerBar * beat : beat * 0.8;
            // The triad, an octave under the lead: chord 0 with root 72 gives 60, 64 and 67. Three
            // tones at 0.16 add up to about the weight of one bass note.
            for (int c : {chord, chord + 2, chord + 4}) {
                mixInto(loop, instrument(t.accompaniment, degreeToMidi(t.root - 12, c), dur),
                        samples(barStart + b * beat), 0.16f, true);
            }
        }
        // Half a beat late each time, so hats and chords alternate. The hat in the last half beat
        // may ring over the seam and wraps like the other parts.
        if (t.hats)
            for (int b = 0; b < t.beatsPerBar; ++b)
                mixInto(loop, hat, samples(barStart + (b + 0.5) * beat), 0.35f, true);
    }
    // Done once, after all parts are in: the sum may pass full scale while mixing, and scaling
    // part by part would upset the balance between them.
    normalize(loop, t.peak);
    return loop;
}

// In the order of TunePlan's fields. Each row lists eight chords for its eight bars; change the
// two together. The background music in addSounds uses seed 1, so these go on from 2.
const TunePlan kTunes[5] = {
    {110, 4, 8, 72, {0, 4, 5, 3, 0, 4, 3, 0}, Timbre::MusicBox, Timbre::Pluck, false, 2, 0.7f},
    {120, 4, 8, 67, {0, 3, 4, 0, 5, 3, 4, 0}, Timbre::Marimba, Timbre::Pluck, true, 3, 0.7f},
    {96, 3, 8, 65, {0, 0, 3, 0, 4, 4, 0, 0}, Timbre::Flute, Timbre::Pluck, false, 4, 0.7f},
    {132, 4, 8, 74, {0, 5, 3, 4, 0, 5, 3, 4}, Timbre::Organ, Timbre::Pluck, true, 5, 0.7f},
    {100, 4, 8, 69, {0, 3, 0, 4, 5, 3, 4, 0}, Timbre::Flute, Timbre::Pluck, true, 6, 0.7f},
};
// Runs in step with kTunes; addSounds reads both with the same index.
const char* kTuneLooks[5] = {"a music-box waltz of bells over plucked chords, C major",
                             "a bouncy marimba tune with soft hats, G major",
                             "a gentle flute waltz in three, F major", "a perky toy-organ tune, D major",
                             "a whistled flute tune over a ukulele, A major"};

// Clicks and jingles -------------------------------------------------------------------

Pcm pop() {
    // The first curve is the pitch, up from 500 to 1300 Hz within 50 ms, the second the loudness.
    // A rise over 4 ms instead of a jump keeps the start from crackling.
    Pcm p = glide(0.12, Curve{{0, 500}, {0.05, 1300}}, Curve{{0, 0}, {0.004, 1}, {0.12, 0}});
    normalize(p, 0.8f);
    return p;
}

Pcm tick() {
    // The lower and longer of two partials comes first, as its 0.09 s is the buffer the other is
    // mixed into.
    Pcm a = glide(0.09, Curve(1900), Curve{{0, 0}, {0.002, 1}, {0.09, 0}});
    // Half as strong and gone after 0.05 s, so it colours the attack and leaves the tail to the
    // lower tone.
    mixInto(a, glide(0.05, Curve(3100), Curve{{0, 0}, {0.001, 0.5}, {0.05, 0}}), 0);
    normalize(a, 0.7f);
    return a;
}

Pcm winJingle() {
    Pcm out = silence(2.8);
    // C5, E5, G5 and C6, a C major chord from the bottom up.
    const int arp[4] = {72, 76, 79, 84};
    // Starts at 0, 0.11, 0.22 and 0.33 s; each bell rings 1.2 s after its release, so they build
    // up into the chord at 0.5 s.
    for (int i = 0; i < 4; ++i)
        mixInto(out, instrument(Timbre::MusicBox, arp[i], 0.3), samples(i * 0.11), 0.5f);
    for (int m : {72, 76, 79, 84}) mixInto(out, instrument(Timbre::MusicBox, m, 1.5), samples(0.5), 0.35f);
    // A C major scale from MIDI 96 to 108, one note each 0.07 s from 0.62 to 1.11 s, quiet enough
    // to lie over the chord as a shimmer.
    for (int i = 0; i < 8; ++i)
        mixInto(out, instrument(Timbre::MusicBox, degreeToMidi(96, i), 0.1), samples(0.62 + i * 0.07), 0.15f);
    // The chord is still ringing at the end of the buffer, so it needs this long fade to finish
    // softly.
    fadeOut(out, 0.6);
    normalize(out, 0.8f);
    return out;
}

// Animal calls -------------------------------------------------------------------------

Curve env(double dur, double attack = 0.05, double sustain = 0.8) {
    // Zero at both ends, so a call neither starts nor stops with a click. env(0.4, 0.03) has its
    // points at 0, 0.03, 0.3 and 0.4 s. The attack has to stay under three quarters of dur, or the
    // points would be out of order.
    return Curve{{0, 0}, {attack, 1}, {dur * 0.75, sustain}, {dur, 0}};
}

// Calls that are one voice, heard once.
struct VoiceCall {
    // The file name, which must match an animal's callClip: addSounds looks calls up by it.
    const char* clip;
    // The settings handed to voice() when the clip is made.
    Voice voice;
};
// Curve points are pairs of time in seconds and value; a single number holds throughout. When a
// duration changes, its curves must change too: the amp curve reaches zero at the end, 1.4 s for
// the cow, and a shorter duration would cut it off early. The named fields must keep the order in
// which Voice declares them, or the table doesn't compile.
const VoiceCall kVoiceCalls[] = {
    {"cow1.mp3",
     {.duration = 1.4,
      .f0 = {{0, 105}, {0.3, 125}, {1.0, 118}, {1.4, 90}},
      .amp = {{0, 0}, {0.15, 0.8}, {0.3, 1}, {1.1, 0.9}, {1.4, 0}},
      .f1 = {{0, 250}, {0.35, 300}, {0.8, 430}, {1.4, 350}},
      .f2 = {{0, 600}, {0.35, 750}, {1.4, 820}},
      .f3 = 2400,
      .bandwidth = 80,
      .jitter = 0.03,
      .breath = 0.15,
      .tilt = 0.8,
      .seed = 1}},
    {"sheep1.mp3",
     {.duration = 0.95,
      .f0 = {{0, 310}, {0.2, 330}, {0.95, 280}},
      .amp = env(0.95, 0.06),
      .f1 = {{0, 600}, {0.1, 850}},
      .f2 = 1350,
      .bandwidth = 100,
      .vibratoRate = 7,
      .vibratoDepth = 0.06,
      .jitter = 0.02,
      .breath = 0.2,
      .tilt = 0.5,
      .seed = 2}},
    {"goat1.mp3",
     {.duration = 0.9,
      .f0 = {{0, 420}, {0.9, 360}},
      .amp = env(0.9, 0.05),
      .f1 = 750,
      .f2 = 1700,
      .bandwidth = 100,
      .vibratoRate = 11,
      .vibratoDepth = 0.07,
      .jitter = 0.03,
      .breath = 0.25,
      .tilt = 0.5,
      .seed = 3}},
    {"mountain_goat1.mp3",
     {.duration = 0.95,
      .f0 = {{0, 260}, {0.95, 220}},
      .amp = env(0.95, 0.05),
      .f1 = 650,
      .f2 = 1500,
      .bandwidth = 100,
      .vibratoRate = 9,
      .vibratoDepth = 0.08,
      .jitter = 0.04,
      .breath = 0.3,
      .tilt = 0.55,
      .seed = 4}},
    {"cat1.mp3",
     {.duration = 0.9,
      .f0 = {{0, 450}, {0.3, 620}, {0.9, 380}},
      .amp = {{0, 0}, {0.08, 0.7}, {0.3, 1}, {0.75, 0.8}, {0.9, 0}},
      .f1 = {{0, 350}, {0.25, 800}, {0.6, 750}, {0.9, 400}},
      .f2 = {{0, 2200}, {0.25, 1500}, {0.9, 900}},
      .bandwidth = 90,
      .vibratoRate = 6,
      .vibratoDepth = 0.02,
      .jitter = 0.02,
      .breath = 0.1,
      .tilt = 0.55,
      .seed = 6}},
    {"horse1.mp3",
     {.duration = 1.0,
      .f0 = {{0, 700}, {0.1, 1000}, {0.6, 800}, {1.0, 450}},
      .amp = {{0, 0}, {0.05, 1}, {0.7, 0.7}, {1.0, 0}},
      .f1 = {{0, 500}, {0.2, 900}},
      .f2 = {{0, 1800}, {1.0, 1300}},
      .bandwidth = 110,
      .vibratoRate = 18,
      .vibratoDepth = 0.08,
      .jitter = 0.03,
      .breath = 0.3,
      .tilt = 0.5,
      .seed = 17}},
    {"buffalo1.mp3",
     {.duration = 1.7,
      .f0 = {{0, 85}, {0.5, 95}, {1.7, 70}},
      .amp = env(1.7, 0.2, 0.8),
      .f1 = {{0, 300}, {0.5, 450}, {1.7, 350}},
      .f2 = {{0, 700}, {1.7, 800}},
      .bandwidth = 90,
      .jitter = 0.15,
      .breath = 0.35,
      .tilt = 0.9,
      .seed = 18}},
    {"elephant1.mp3",
     {.duration = 1.0,
      .f0 = {{0, 380}, {0.15, 600}, {0.8, 650}, {1.0, 500}},
      .amp = env(1.0, 0.06, 0.9),
      .f1 = {{0, 700}, {0.2, 1100}},
      .f2 = {{0, 1800}, {0.2, 2600}},
      .f3 = 3500,
      .bandwidth = 200,
      .vibratoRate = 9,
      .vibratoDepth = 0.03,
      .jitter = 0.05,
      .breath = 0.25,
      .tilt = 0.15,
      .seed = 20}},
    {"tiger1.mp3",
     {.duration = 1.0,
      .f0 = {{0, 110}, {0.3, 140}, {1.0, 90}},
      .amp = {{0, 0}, {0.25, 1}, {0.7, 0.7}, {1.0, 0}},
      .f1 = {{0, 400}, {0.3, 650}, {1.0, 450}},
      .f2 = {{0, 900}, {0.3, 1100}},
      .bandwidth = 120,
      .jitter = 0.35,
      .breath = 0.6,
      .tilt = 0.8,
      .seed = 21}},
    {"lion1.mp3",
     {.duration = 1.0,
      .f0 = {{0, 80}, {0.35, 110}, {1.0, 70}},
      .amp = {{0, 0}, {0.3, 1}, {0.75, 0.7}, {1.0, 0}},
      .f1 = {{0, 380}, {0.35, 600}, {1.0, 420}},
      .f2 = {{0, 850}, {0.35, 1050}},
      .bandwidth = 120,
      .jitter = 0.4,
      .breath = 0.55,
      .tilt = 0.8,
      .seed = 22}},
    {"giraffe1.mp3",
     {.duration = 0.9,
      .f0 = {{0, 95}, {0.9, 85}},
      .amp = env(0.9, 0.1, 0.9),
      .f1 = 250,
      .f2 = 900,
      .bandwidth = 80,
      .jitter = 0.05,
      .breath = 0.1,
      .tilt = 1.2,
      .seed = 35}},
    {"bear1.mp3",
     {.duration = 1.0,
      .f0 = {{0, 70}, {0.4, 85}, {1.0, 65}},
      .amp = env(1.0, 0.15, 0.8),
      .f1 = {{0, 350}, {0.4, 500}},
      .f2 = 800,
      .bandwidth = 110,
      .jitter = 0.5,
      .breath = 0.6,
      .tilt = 0.9,
      .seed = 36}},
    {"wolf1.mp3",
     {.duration = 2.8,
      .f0 = {{0, 330}, {0.6, 620}, {1.8, 600}, {2.5, 480}, {2.8, 400}},
      .amp = {{0, 0}, {0.4, 0.9}, {2.2, 1}, {2.8, 0}},
      .f1 = {{0, 350}, {0.6, 500}, {2.8, 380}},
      .f2 = {{0, 800}, {0.6, 1000}, {2.8, 850}},
      .bandwidth = 90,
      .vibratoRate = 5,
      .vibratoDepth = 0.015,
      .jitter = 0.02,
      .breath = 0.12,
      .tilt = 0.9,
      .seed = 37}},
};

// Calls of one voice heard again: `at` is when each starts, in seconds.
struct RepeatedCall {
    // A lookup key like VoiceCall's; a name in both tables would take the entry from this one,
    // which is added second.
    const char* clip;
    // Counted from the start of the clip, not from the end of the sound before it.
    std::vector<double> at;
    Voice voice;
};
const RepeatedCall kRepeatedCalls[] = {
    {.clip = "baby_deer1.mp3",
     .at = {0, 0.5},
     .voice = {.duration = 0.4,
               .f0 = {{0, 650}, {0.4, 520}},
               .amp = env(0.4, 0.03),
               .f1 = 800,
               .f2 = 1900,
               .bandwidth = 110,
               .vibratoRate = 12,
               .vibratoDepth = 0.05,
               .jitter = 0.02,
               .breath = 0.2,
               .tilt = 0.5,
               .seed = 5}},
    {.clip = "dog1.mp3",
     .at = {0, 0.32},
     .voice = {.duration = 0.2,
               .f0 = {{0, 320}, {0.2, 200}},
               .amp = {{0, 0}, {0.015, 1}, {0.12, 0.6}, {0.2, 0}},
               .f1 = {{0, 450}, {0.05, 700}, {0.2, 500}},
               .f2 = {{0, 900}, {0.05, 1200}},
               .bandwidth = 120,
               .jitter = 0.1,
               .breath = 0.45,
               .tilt = 0.4,
               .seed = 7}},
    {.clip = "duck1.mp3",
     .at = {0, 0.3, 0.6},
     .voice = {.duration = 0.22,
               .f0 = {{0, 280}, {0.22, 220}},
               .amp = {{0, 0}, {0.02, 1}, {0.15, 0.8}, {0.22, 0}},
               .f1 = {{0, 1000}, {0.22, 800}},
               .f2 = {{0, 1700}, {0.22, 1400}},
               .f3 = 2800,
               .bandwidth = 140,
               .jitter = 0.05,
               .breath = 0.2,
               .tilt = 0.2,
               .seed = 8}},
    {.clip = "pig1.mp3",
     .at = {0, 0.4},
     .voice = {.duration = 0.28,
               .f0 = {{0, 140}, {0.14, 180}, {0.28, 150}},
               .amp = env(0.28, 0.03),
               .f1 = {{0, 350}, {0.28, 500}},
               .f2 = {{0, 900}, {0.28, 1300}},
               .bandwidth = 120,
               .jitter = 0.2,
               .breath = 0.35,
               .tilt = 0.5,
               .seed = 9}},
    {.clip = "panda1.mp3",
     .at = {0, 0.4},
     .voice = {.duration = 0.25,
               .f0 = {{0, 800}, {0.25, 650}},
               .amp = env(0.25, 0.03),
               .f1 = 900,
               .f2 = 2000,
               .bandwidth = 110,
               .vibratoRate = 10,
               .vibratoDepth = 0.04,
               .jitter = 0.03,
               .breath = 0.2,
               .tilt = 0.5,
               .seed = 32}},
    {.clip = "reindeer1.mp3",
     .at = {0, 0.45},
     .voice = {.duration = 0.3,
               .f0 = {{0, 110}, {0.3, 90}},
               .amp = env(0.3, 0.03),
               .f1 = 450,
               .f2 = 1000,
               .bandwidth = 120,
               .jitter = 0.3,
               .breath = 0.5,
               .tilt = 0.7,
               .seed = 38}},
    {.clip = "hippo1.mp3",
     .at = {0, 0.3, 0.6},
     .voice = {.duration = 0.22,
               .f0 = {{0, 130}, {0.22, 110}},
               .amp = env(0.22, 0.02),
               .f1 = 600,
               .f2 = 1000,
               .bandwidth = 120,
               .jitter = 0.2,
               .breath = 0.3,
               .tilt = 0.6,
               .seed = 41}},
};

// One clip sounded again at each of the times.
Pcm repeated(const Pcm& p, const std::vector<double>& at) {
    // The voice is rendered once and copied, so the repeats are identical. The baby deer's 0.4 s
    // bleat at 0 and 0.5 makes a clip of 0.9 s.
    std::vector<std::pair<double, Pcm>> parts;
    for (double t : at) parts.push_back({t, p});
    return sequence(parts);
}

using CallMakers = std::map<std::string, std::function<Pcm()>>;

void addVoiceCalls(CallMakers& c) {
    // The captured reference points into a table that lives as long as the program, so it holds
    // when the maker runs later. The loop variable itself is a reference, so no local is captured.
    for (const VoiceCall& call : kVoiceCalls) c[call.clip] = [&call] { return voice(call.voice); };
    for (const RepeatedCall& call : kRepeatedCalls)
        c[call.clip] = [&call] { return repeated(voice(call.voice), call.at); };
}

// Crows, clucks, cheeps and whistles.
void addBirdCalls(CallMakers& c) {
    c["rooster1.mp3"] = [] {
        // One syllable whose pitch runs straight from fa to fb. Curves are built from dur, so
        // syllables of different lengths keep the same shape, and each takes its own seed.
        auto syl = [](double dur, double fa, double fb, uint32_t seed) {
            return voice({.duration = dur,
                          .f0 = {{0, fa}, {dur, fb}},
                          .amp = env(dur, 0.02, 0.9),
                          .f1 = {{0, 450}, {dur, 550}},
                          .f2 = {{0, 1000}, {dur, 1200}},
                          .bandwidth = 110,
                          .vibratoRate = 6,
                          .vibratoDepth = 0.02,
                          .jitter = 0.03,
                          .breath = 0.2,
                          .tilt = 0.4,
                          .seed = seed});
        };
        // The long last syllable bends up and then falls away, which syl's straight line can't do,
        // so it is written out.
        const Pcm last = voice({.duration = 1.4,
                                .f0 = {{0, 900}, {0.3, 1000}, {1.1, 950}, {1.4, 700}},
                                .amp = env(1.4, 0.03, 0.9),
                                .f1 = 520,
                                .f2 = 1100,
                                .bandwidth = 110,
                                .vibratoRate = 6,
                                .vibratoDepth = 0.03,
                                .jitter = 0.03,
                                .breath = 0.2,
                                .tilt = 0.4,
                                .seed = 14});
        // Each start leaves about 0.05 s after the syllable before it: the first ends at 0.15 and
        // the second begins at 0.2. The call lasts 0.9 + 1.4 = 2.3 s.
        return sequence({{0, syl(0.15, 600, 650, 10)},
                         {0.2, syl(0.12, 700, 700, 11)},
                         {0.36, syl(0.3, 800, 750, 12)},
                         {0.7, syl(0.15, 700, 720, 13)},
                         {0.9, last}});
    };
    c["hen1.mp3"] = [] {
        // A short cluck, sounded five times from one rendering.
        const Pcm k = voice({.duration = 0.07,
                             .f0 = {{0, 500}, {0.07, 400}},
                             .amp = env(0.07, 0.01),
                             .f1 = 700,
                             .f2 = 1500,
                             .bandwidth = 120,
                             .jitter = 0.05,
                             .breath = 0.3,
                             .tilt = 0.5,
                             .seed = 15});
        // Longer and higher than the cluck, and falling further, to close the phrase.
        const Pcm bawk = voice({.duration = 0.2,
                                .f0 = {{0, 650}, {0.2, 450}},
                                .amp = env(0.2, 0.02),
                                .f1 = 800,
                                .f2 = 1400,
                                .bandwidth = 120,
                                .jitter = 0.05,
                                .breath = 0.3,
                                .tilt = 0.5,
                                .seed = 16});
        // Uneven spacing, 0.14 s and then 0.22 s, keeps the clucks from sounding mechanical; the
        // clip ends at 0.96 s.
        return sequence({{0, k}, {0.14, k}, {0.28, k}, {0.5, k}, {0.62, k}, {0.76, bawk}});
    };
    c["chick1.mp3"] = [] {
        // A sine that rises from 3200 to 4200 Hz in 0.09 s; four of them, 0.22 s apart, make 0.75
        // s.
        const Pcm p = glide(0.09, Curve{{0, 3200}, {0.09, 4200}}, env(0.09, 0.01));
        return sequence({{0, p}, {0.22, p}, {0.44, p}, {0.66, p}});
    };
    c["bird1.mp3"] = [] {
        const Pcm up = glide(0.3, Curve{{0, 1500}, {0.3, 2600}}, env(0.3, 0.02, 0.9));
        const Pcm trill = glide(0.25, Curve(2200), env(0.25, 0.02, 0.9), 25, 0.08);
        const Pcm squawk = voice({.duration = 0.22,
                                  .f0 = {{0, 900}, {0.22, 800}},
                                  .amp = env(0.22, 0.02),
                                  .f1 = 1400,
                                  .f2 = 2500,
                                  .bandwidth = 150,
                                  .jitter = 0.1,
                                  .breath = 0.5,
                                  .tilt = 0.2,
                                  .seed = 28});
        // Three different sounds with short rests: the whistle ends at 0.3 before the trill at
        // 0.34, and the trill at 0.59 before the squawk at 0.66.
        return sequence({{0, up}, {0.34, trill}, {0.66, squawk}});
    };
}

// Calls of two or more different sounds in turn.
void addPhrasedCalls(CallMakers& c) {
    c["leopard1.mp3"] = [] {
        // The seed is the one thing that changes, so the five strokes share pitch and colour but
        // not their roughness.
        auto rasp = [](uint32_t seed) {
            return voice({.duration = 0.12,
                          .f0 = 100,
                          .amp = env(0.12, 0.02),
                          .f1 = 500,
                          .f2 = 1200,
                          .bandwidth = 140,
                          .jitter = 0.5,
                          .breath = 0.7,
                          .tilt = 0.7,
                          .seed = seed});
        };
        // Strokes of 0.12 s each 0.18 s, so a third of the time is quiet and the sawing rhythm can
        // be heard.
        return sequence(
            {{0, rasp(23)}, {0.18, rasp(24)}, {0.36, rasp(25)}, {0.54, rasp(26)}, {0.72, rasp(27)}});
    };
    c["zebra1.mp3"] = [] {
        auto hee = voice({.duration = 0.22,
                          .f0 = 700,
                          .amp = env(0.22, 0.02),
                          .f1 = 400,
                          .f2 = 2300,
                          .bandwidth = 110,
                          .jitter = 0.05,
                          .breath = 0.3,
                          .tilt = 0.4,
                          .seed = 30});
        auto haw = voice({.duration = 0.25,
                          .f0 = 350,
                          .amp = env(0.25, 0.02),
                          .f1 = 800,
                          .f2 = 1200,
                          .bandwidth = 110,
                          .jitter = 0.08,
                          .breath = 0.3,
                          .tilt = 0.4,
                          .seed = 31});
        // The first hee ends at 0.22, just where the haw begins, so the pair sounds as one breath;
        // the second pair follows after 0.03 s.
        return sequence({{0, hee}, {0.22, haw}, {0.5, hee}, {0.72, haw}});
    };
    c["monkey1.mp3"] = [] {
        auto ooh = voice({.duration = 0.18,
                          .f0 = {{0, 350}, {0.18, 500}},
                          .amp = env(0.18, 0.02),
                          .f1 = 350,
                          .f2 = 800,
                          .bandwidth = 110,
                          .jitter = 0.05,
                          .breath = 0.2,
                          .tilt = 0.5,
                          .seed = 33});
        auto aah = voice({.duration = 0.18,
                          .f0 = {{0, 500}, {0.18, 650}},
                          .amp = env(0.18, 0.02),
                          .f1 = 800,
                          .f2 = 1300,
                          .bandwidth = 110,
                          .jitter = 0.05,
                          .breath = 0.2,
                          .tilt = 0.5,
                          .seed = 34});
        // The lower sound twice, then the brighter one twice; the slightly longer step to 0.46
        // sets the pairs apart.
        return sequence({{0, ooh}, {0.22, ooh}, {0.46, aah}, {0.68, aah}});
    };
    c["rhino1.mp3"] = [] {
        // The breath of the snort: noise between 300 and 2500 Hz. It is the buffer for the voice
        // mixed in next, so both last 0.25 s.
        Pcm s = noiseBurst(0.25, env(0.25, 0.02, 0.6), 300, 2500, 39);
        // At half strength the low voice gives the snort some body while the noise stays in front.
        mixInto(s,
                voice({.duration = 0.25,
                       .f0 = 90,
                       .amp = env(0.25, 0.02),
                       .f1 = 400,
                       .f2 = 900,
                       .bandwidth = 120,
                       .jitter = 0.4,
                       .breath = 0.6,
                       .tilt = 0.8,
                       .seed = 40}),
                0, 0.5f);
        return sequence({{0, s}, {0.4, s}});
    };
}

// Sniffs, hisses and chirps: filtered noise and sine glides, no voice.
void addNoiseAndGlideCalls(CallMakers& c) {
    c["rabbit1.mp3"] = [] {
        const Pcm s = noiseBurst(0.05, env(0.05, 0.01), 2000, 6000, 19);
        // Three pairs, 0.35 s apart, with 0.09 s between the sniffs of a pair.
        return sequence({{0, s}, {0.09, s}, {0.35, s}, {0.44, s}, {0.7, s}, {0.79, s}});
    };
    c["snake1.mp3"] = [] {
        // High noise in one long breath: it swells over 0.15 s, holds, and dies away in the last
        // 0.15 s.
        Pcm h = noiseBurst(0.95, Curve{{0, 0}, {0.15, 1}, {0.8, 0.8}, {0.95, 0}}, 4000, 11000, 29);
        normalize(h, 0.7f);
        return h;
    };
    c["echidna1.mp3"] = [] {
        const Pcm s = noiseBurst(0.06, env(0.06, 0.01), 1500, 5000, 42);
        // Irregular starts, unlike the rabbit's even pairs, keep the two sniffing calls apart.
        return sequence({{0, s}, {0.12, s}, {0.2, s}, {0.45, s}, {0.6, s}, {0.68, s}});
    };
    c["squirrel1.mp3"] = [] {
        const Pcm ch = glide(0.035, Curve{{0, 3500}, {0.035, 2800}}, env(0.035, 0.005));
        Pcm out = silence(0.75);
        // The last chirp starts at 0.63 s and ends at 0.665, within the 0.75 s buffer.
        for (int i = 0; i < 10; ++i) mixInto(out, ch, samples(i * 0.07));
        return out;
    };
    c["kangroo1.mp3"] = [] {
        // The pitch climbs from 180 to 520 Hz with a wobble on it, and the loudness falls from the
        // first instant, like a spring let go.
        const Pcm b =
            glide(0.35, Curve{{0, 180}, {0.35, 520}}, Curve{{0, 0}, {0.01, 1}, {0.35, 0}}, 12, 0.12);
        return sequence({{0, b}, {0.45, b}});
    };
}

// Gathers the makers by file name without running them. The helpers assign by key, so if two used
// the same clip name the later one would win.
CallMakers synthesizedCalls() {
    CallMakers c;
    addVoiceCalls(c);
    addBirdCalls(c);
    addPhrasedCalls(c);
    addNoiseAndGlideCalls(c);
    return c;
}

// The description of a call, for the asset list. A new call needs a line here as well as a maker;
// otherwise it gets the general text at the end. The map is built on the first call and kept.
const char* kCallLooks(const std::string& clip) {
    static const std::map<std::string, const char*> m = {
        {"cow1.mp3", "a low moo sliding up and down"},
        {"sheep1.mp3", "a wobbly baa"},
        {"goat1.mp3", "a quick bleating meh"},
        {"mountain_goat1.mp3", "a deeper bleat"},
        {"baby_deer1.mp3", "two high little bleats"},
        {"cat1.mp3", "a meow rising and falling"},
        {"dog1.mp3", "woof woof"},
        {"duck1.mp3", "quack quack quack"},
        {"pig1.mp3", "two grunting oinks"},
        {"rooster1.mp3", "cock-a-doodle-doo"},
        {"hen1.mp3", "clucks and a bawk"},
        {"chick1.mp3", "four high cheeps"},
        {"horse1.mp3", "a trilling whinny"},
        {"buffalo1.mp3", "a long low grunting moo"},
        {"rabbit1.mp3", "sniff sniff sniffing"},
        {"elephant1.mp3", "a trumpeting call"},
        {"tiger1.mp3", "a growling roar"},
        {"lion1.mp3", "a deep roar"},
        {"leopard1.mp3", "a sawing rasp"},
        {"bird1.mp3", "a whistle, a trill and a squawk"},
        {"snake1.mp3", "a long hiss"},
        {"zebra1.mp3", "a hee-haw bray"},
        {"panda1.mp3", "two soft bleats"},
        {"monkey1.mp3", "ooh ooh aah aah"},
        {"giraffe1.mp3", "a low hum"},
        {"squirrel1.mp3", "quick chattering chirps"},
        {"bear1.mp3", "a rumbling growl"},
        {"kangroo1.mp3", "boing boing"},
        {"wolf1.mp3", "a long howl"},
        {"reindeer1.mp3", "two grunts"},
        {"rhino1.mp3", "two snorts"},
        {"hippo1.mp3", "three honking grunts"},
        {"echidna1.mp3", "snuffling sniffs"},
    };
    const auto it = m.find(clip);
    // The pointers lead to string literals, so they stay valid for the caller.
    return it == m.end() ? "its call" : it->second;
}

// Fits a clip into its slot (a little inside it), shortening by a fade if need be.
Pcm fitted(Pcm p, double slot) {
    // A slot of 2 s lets the clip last 1.92 s.
    const double max = slot - 0.08;
    // The test for slot > 0 lets clips without a time limit through unchanged; for them max is
    // negative and must not reach the resize.
    if (slot > 0 && seconds(p) > max) {
        p.resize(size_t(samples(max)));
        fadeOut(p, 0.08);
    }
    return p;
}

}  // namespace

// Appends the instrument, tune, click and call assets to the list. It renders nothing: every maker
// is a function that runs later, so the lambdas below copy loop values and refer by address just
// to tables that outlive them.
void addSounds(std::vector<Asset>& out) {
    for (int k = 1; k <= 8; ++k) {
        // Copied into the lambda, since the loop is over by the time the note is made.
        const int key = kScale[k - 1];
        out.push_back(sound(
            numberedName("1_%d.mp3", k),
            std::string("Piano key ") + std::to_string(k) + ": a grand piano's " + kNoteNames[k - 1] +
                ", ringing out over 2 s",
            kNoteKbps, leveled(kNotesLevel, [key] { return keyNote(gm::kGrandPiano, key, 1.9, 2.2, 0.3); })));
    }
    // The same eight notes as the piano, held 0.3 s and cut to 1 s, as a struck bar dies away
    // sooner.
    for (int k = 1; k <= 8; ++k) {
        const int key = kScale[k - 1];
        out.push_back(sound(
            numberedName("2_%d.mp3", k),
            std::string("Xylophone bar ") + std::to_string(k) + ": a xylophone's " + kNoteNames[k - 1],
            kNoteKbps, leveled(kNotesLevel, [key] { return keyNote(gm::kXylophone, key, 0.3, 1.0, 0.2); })));
    }
    // Drums by perceived loudness (LUFS): a hi-hat and a bass drum with the
    // same RMS do not sound equally loud.
    for (int n = 1; n <= 10; ++n)
        out.push_back(sound(numberedName("3_%d.mp3", n), numberedName("Drum %d: ", n) + kDrums[n - 1].name,
                            kNoteKbps, leveled(kDrumsLevel, [n] { return drum(n); })));
    // Three countings meet here: the file takes k (2 to 6), the table k - 2, and the description k
    // - 1, so btn_piano(2).mp3 is Tune 1 and comes from kTunes[0].
    for (int k = 2; k <= 6; ++k) {
        // Refers into the constant table, so capturing it by reference below is sound even though
        // the maker runs later.
        const TunePlan& t = kTunes[k - 2];
        const double len = t.bars * t.beatsPerBar * 60.0 / t.bpm;
        char what[200];
        // Bounded by the buffer: a longer text in kTuneLooks would be cut off, not written past
        // the end.
        std::snprintf(what, sizeof what, "Tune %d, a seamless %.1f s loop: %s", k - 1, len,
                      kTuneLooks[k - 2]);
        out.push_back(sound(numberedName("btn_piano(%d).mp3", k), what, kMusicKbps,
                            leveled(kTunesLevel, [&t] { return renderLoop(t); })));
    }
    out.push_back(sound(
        "bg.mp3", "Background music, a gentle seamless 26.7 s loop: soft pads and a music box, C major",
        kMusicKbps, leveled(kBackgroundLevel, [] {
            // 32 beats at 72 bpm are 26.67 s, the length named in the description, which is fixed
            // text and has to follow any change of tempo or bars.
            return renderLoop(
                {72, 4, 8, 72, {0, 5, 3, 4, 0, 5, 3, 4}, Timbre::MusicBox, Timbre::Pad, false, 1, 0.45f});
        })));
    out.push_back(
        sound("btn_1.mp3", "Button click: a short bright pop", kEffectKbps, leveled(kClicksLevel, pop)));
    out.push_back(sound("btn.mp3", "Parents' button click: a soft wooden tick", kEffectKbps,
                        leveled(kClicksLevel, tick)));
    // The 2.8 s jingle leaves 0.2 s of its 3 s slot free; nothing here shortens it, so a longer
    // one would need fitted().
    out.push_back(sound("word complite win sound.mp3",
                        "Win jingle: a rising bell arpeggio, a chord and sparkles (2.8 s)", kEffectKbps,
                        leveled(kClicksLevel, winJingle), 3.0));
    // Calls that synthesis can make; the rest are said.
    const auto calls = synthesizedCalls();
    std::set<std::string> done;
    for (const auto* list : {&farmAnimals(), &forestAnimals()})
        for (const Animal& a : *list) {
            // A clip named by more than one animal becomes one asset, described after the first; a
            // second would claim the same file name.
            if (!done.insert(a.callClip).second) continue;
            const auto it = calls.find(a.callClip);
            // No maker for this clip, so no asset comes from this function.
            if (it == calls.end()) continue;
            // Copied, as is the maker on the next line: `calls` ends with this function, and the
            // asset's maker runs after that.
            const double slot = a.callSlot;
            auto make = it->second;
            // fitted() runs inside leveled(), so the loudness is measured on the shortened clip;
            // the other way round, a long call would miss its level after the cut.
            out.push_back(sound(
                a.callClip, std::string("Call of the ") + a.label + ": " + kCallLooks(a.callClip),
                kSpeechKbps, leveled(kCallsLevel, [make, slot] { return fitted(make(), slot); }), slot));
        }
}

namespace {

// The one list of the words the boards teach: each letter's word, the number
// names (the pad's zero too), and the animals' names from their pictures' tags.
const char* const kLetterWords[26] = {
    "apple", "ball",  "cat",      "dog",    "elephant", "fish",      "goat",   "hat",   "ice cream",
    "juice", "kite",  "lion",     "monkey", "nest",     "owl",       "parrot", "queen", "rabbit",
    "sun",   "tiger", "umbrella", "van",    "whale",    "xylophone", "yak",    "zebra"};
// The index is the number itself, 0 to 20, so the entries can't be reordered.
const char* const kNumberWords[21] = {"zero",     "one",      "two",      "three",   "four",    "five",
                                      "six",      "seven",    "eight",    "nine",    "ten",     "eleven",
                                      "twelve",   "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
                                      "eighteen", "nineteen", "twenty"};

// What a listener hears in a line: its words in lower case, without punctuation.
std::string wordsOf(const std::string& text) {
    // "No, no, no." becomes "no no no": the comma adds one space, and the blank after it is
    // dropped because w already ends in one. Leading signs add nothing, and the apostrophe in
    // "That's" is kept.
    std::string w;
    for (char c : text) {
        // The character functions take values of unsigned char; a negative char would be outside
        // their range.
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '\'')
            w += char(std::tolower(u));
        else if (!w.empty() && w.back() != ' ')
            w += ' ';
    }
    while (!w.empty() && w.back() == ' ') w.pop_back();
    return w;
}

}  // namespace

// Adds every spoken clip through one local helper, `said`, which ties a line's text, what should
// be heard, its group and its slot together. As in addSounds, nothing is spoken until an asset is
// made.
void addSpokenClips(std::vector<Asset>& out) {
    // `say` is what the voice reads, `heard` what a child should hear.
    auto said = [&](std::string file, std::string group, std::string heard, std::string say, double slot,
                    SpeechStyle style = {}, std::string what = "") {
        // An empty `what` builds the description from `heard`, which must happen before `heard` is
        // moved away below. The speech gets 0.1 s less than its slot, so 1.2 becomes 1.1; a slot
        // of 0 is passed on as 0, without subtracting.
        Asset a = sound(file, what.empty() ? "Says \"" + heard + "\"" : what, kSpeechKbps,
                        spokenAt(kSpeechLevel,
                                 [say, slot, style] { return speak(say, slot > 0 ? slot - 0.1 : 0, style); }),
                        slot);
        // These two are what speech has beyond other sounds; a filled speechGroup is also how the
        // sound report tells a voice from the rest.
        a.heard = std::move(heard);
        a.speechGroup = std::move(group);
        out.push_back(std::move(a));
    };
    // One speaker for both sets of letter clips, so a letter and its word sound alike; the other
    // lines use the default style.
    const SpeechStyle letterBoard{.speaker = Speaker::Awb};
    for (int i = 1; i <= 26; ++i) {
        // The voice reads the capital and the check text has the small letter: for i = 3 it says
        // "C is for cat" and "c is for cat" should be heard.
        const std::string letter(1, char('A' + i - 1));
        const std::string lower(1, char('a' + i - 1));
        said(numberedName("Alpha_%d.mp3", i), "letters", lower, letter, 1.2, letterBoard,
             "Says the letter's name: \"" + letter + "\"");
        // "A is for apple": with a pause before it, a bare "for" is heard as "four".
        said(numberedName("Alpha_%d_1.mp3", i), "letter words", lower + " is for " + kLetterWords[i - 1],
             letter + " is for " + kLetterWords[i - 1], 1.2, letterBoard,
             "Says \"" + letter + " is for " + kLetterWords[i - 1] + "\"");
    }
    // The voice is given digits and the expected text is the word: "7" to say, "seven" to hear.
    // Both come from n, so they can't disagree.
    for (int n = 1; n <= 20; ++n)
        said(numberedName("no_%d.mp3", n), "numbers", kNumberWords[n], std::to_string(n), 1.2, {},
             "Says the number \"" + std::to_string(n) + "\"");
    // Pad keys 1..9 say their digit, key 10 is the zero, then clear and check.
    for (int k = 1; k <= 12; ++k) {
        // These clips read the word itself, not digits, so that "clear" and "check" go the same
        // way as the numbers.
        const std::string word = k <= 9    ? kNumberWords[k]
                                 : k == 10 ? kNumberWords[0]
                                 : k == 11 ? "clear"
                                           : "check";
        // Slot 0: key sounds have no time limit. They share the group "numbers" with the clips
        // above.
        said(numberedName("g6_tap_%d.mp3", k), "numbers", word, word, 0);
    }
    // Animal names, as the picture's tag reads, after "the": the question
    // then reads "Can you please find the cow", and rms said alone loses the
    // first stop of a name (cow and pig were heard as rhino and parrot).
    std::set<std::string> done;
    for (const auto* list : {&farmAnimals(), &forestAnimals()})
        for (const Animal& a : *list) {
            // Animals that share a name clip get one asset, read from the first one's label.
            if (!done.insert(a.nameClip).second) continue;
            // Turns the label into plain small words, so the text said and the text expected are
            // the same string.
            const std::string name = wordsOf(a.label);
            said(a.nameClip, "animals", "the " + name, "the " + name, 1.1);
        }
    // Pairs of file name and line. The file names lack some of the punctuation, so neither can be
    // derived from the other.
    const char* praise[6][2] = {{"Awesome.mp3", "Awesome!"},
                                {"Congratulations.mp3", "Congratulations!"},
                                {"How smart.mp3", "How smart!"},
                                {"Perfect.mp3", "Perfect!"},
                                {"Thats amazing.mp3", "That's amazing!"},
                                {"You are the best.mp3", "You are the best!"}};
    // The voice reads the line with its punctuation, while the expected text goes through wordsOf.
    // A slot of 1.58 leaves 1.48 s to speak.
    for (const auto& p : praise) said(p[0], "prompts", wordsOf(p[1]), p[1], 1.58);
    const char* again[5][2] = {{"Its a wrong one.mp3", "It's a wrong one."},
                               {"No No No.mp3", "No, no, no."},
                               {"Nooo.mp3", "No."},
                               {"Not that one my dear.mp3", "Not that one, my dear."},
                               {"Ooo Try again.mp3", "Ooh, try again!"}};
    for (const auto& p : again) {
        // The long one is one word drawn out slowly.
        const bool nooo = std::string(p[0]) == "Nooo.mp3";
        // The braces set SpeechStyle's first field, so the order of its fields matters here. That
        // 1.8 equals the slot is chance: one is a style value, the other seconds. An empty last
        // argument falls back to the usual description.
        said(p[0], "prompts", wordsOf(p[1]), p[1], 1.8, nooo ? SpeechStyle{1.8} : SpeechStyle{},
             nooo ? "Says a long, gentle \"Nooo\"" : "");
    }
    // Without a question mark, since the animal's name clip, "the cow", continues the sentence.
    said("can you please find.mp3", "prompts", "can you please find", "Can you please find", 1.66);
}

}  // namespace assetgen
