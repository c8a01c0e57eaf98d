// The song book's four lookups, as the play-along scene makes them: a whole
// song's notes and timings walked in order, and a scan of every song's
// count and title as the song list builds its pages.
#include <benchmark/benchmark.h>

#include "SongBook.h"

namespace {

// Every note and timing of one song, index 1 to its end marker.
void BM_WalkSong(benchmark::State& state) {
    const int song = int(state.range(0));
    const int count = SongNoteCount(song);
    for (auto _ : state) {
        int keys = 0;
        float pause = 0.f;
        for (int i = 1; i <= count + 1; ++i) {
            keys += SongNote(song, i);
            pause += SongTiming(song, i);
        }
        benchmark::DoNotOptimize(keys);
        benchmark::DoNotOptimize(pause);
    }
    state.counters["notes"] = count;
    state.SetItemsProcessed(state.iterations() * 2 * (count + 1));
}
// The shortest, a middle and the longest tables (songs 3 and 20 hold 200 entries).
BENCHMARK(BM_WalkSong)->Arg(1)->Arg(3)->Arg(20)->Arg(31);

// One lookup of each kind, including the guarded answers outside the book.
void BM_SingleLookups(benchmark::State& state) {
    int song = 0, index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SongNote(song, index));
        benchmark::DoNotOptimize(SongTiming(song, index));
        benchmark::DoNotOptimize(SongNoteCount(song));
        benchmark::DoNotOptimize(SongTitle(song));
        song = (song + 1) % 33;     // 0 and 32 are outside the book
        index = (index + 7) % 210;  // past every table's end too
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_SingleLookups);

// Counts and titles of all 31 songs, as the four song-list pages read them.
void BM_AllCountsAndTitles(benchmark::State& state) {
    for (auto _ : state) {
        int total = 0;
        size_t letters = 0;
        for (int song = 1; song <= 31; ++song) {
            total += SongNoteCount(song);
            for (const char* c = SongTitle(song); *c; ++c) ++letters;
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(letters);
    }
}
BENCHMARK(BM_AllCountsAndTitles);

}  // namespace

BENCHMARK_MAIN();
