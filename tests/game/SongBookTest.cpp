// The song book's tables and lookups: every song keeps the table rules the
// play-along scene relies on, song 1 is note for note the nursery tune, and a
// bad song number or index gets a harmless answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "SongBook.h"

namespace {

constexpr int kSongs = 31;

struct RawSong {
    std::span<const int> notes;
    std::span<const float> timings;
};

// The tables exactly as declared, with the capacity each was given.
const std::array<RawSong, kSongs> kRaw = {{
    {arrSequence1, duration1},   {arrSequence2, duration2},   {arrSequence3, duration3},
    {arrSequence4, duration4},   {arrSequence5, duration5},   {arrSequence6, duration6},
    {arrSequence7, duration7},   {arrSequence8, duration8},   {arrSequence9, duration9},
    {arrSequence10, duration10}, {arrSequence11, duration11}, {arrSequence12, duration12},
    {arrSequence13, duration13}, {arrSequence14, duration14}, {arrSequence15, duration15},
    {arrSequence16, duration16}, {arrSequence17, duration17}, {arrSequence18, duration18},
    {arrSequence19, duration19}, {arrSequence20, duration20}, {arrSequence21, duration21},
    {arrSequence22, duration22}, {arrSequence23, duration23}, {arrSequence24, duration24},
    {arrSequence25, duration25}, {arrSequence26, duration26}, {arrSequence27, duration27},
    {arrSequence28, duration28}, {arrSequence29, duration29}, {arrSequence30, duration30},
    {arrSequence31, duration31},
}};

const RawSong& raw(int song) { return kRaw[static_cast<std::size_t>(song - 1)]; }

int noteCapacity(int song) { return song == 3 || song == 20 ? 200 : 100; }
int timingCapacity(int song) { return song == 20 || song == 31 ? 200 : 100; }

class EverySong : public ::testing::TestWithParam<int> {};

TEST_P(EverySong, TablesHaveTheirCapacities) {
    const int song = GetParam();
    EXPECT_EQ(static_cast<int>(raw(song).notes.size()), noteCapacity(song));
    EXPECT_EQ(static_cast<int>(raw(song).timings.size()), timingCapacity(song));
}

TEST_P(EverySong, NotesAreKeysBetweenTheZeroEntryAndTheEndMarker) {
    const int song = GetParam();
    const std::span<const int> notes = raw(song).notes;
    const int count = SongNoteCount(song);
    EXPECT_EQ(count, arrNoteCount[song - 1]);
    ASSERT_GE(count, 1);
    ASSERT_LT(count + 1, static_cast<int>(notes.size()));

    EXPECT_EQ(notes[0], 0) << "entry 0 is never played";
    for (int i = 1; i <= count; ++i) {
        EXPECT_GE(notes[i], 1) << "note " << i;
        EXPECT_LE(notes[i], 8) << "note " << i;
    }
    for (std::size_t i = static_cast<std::size_t>(count) + 1; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i], 0) << "entry " << i << " lies at or after the end marker";
    }
}

TEST_P(EverySong, TimingsAreNeverNegativeAndFollowTheRhythmValues) {
    const int song = GetParam();
    const std::span<const float> timings = raw(song).timings;
    const int count = SongNoteCount(song);
    ASSERT_LT(count, static_cast<int>(timings.size()));

    EXPECT_EQ(timings[0], 0.0f);
    for (std::size_t i = 0; i < timings.size(); ++i) {
        EXPECT_GE(timings[i], 0.0f) << "entry " << i;
    }
    // A note is quick (exactly 0, or a touch above) or held for at most a
    // phrase end; anything else would stall or rush the demonstration.
    for (int i = 1; i <= count; ++i) {
        const float t = timings[static_cast<std::size_t>(i)];
        EXPECT_TRUE(t == 0.0f || (t >= 0.01f && t <= 0.4f)) << "note " << i << " has timing " << t;
    }
}

TEST_P(EverySong, LookupsReadThisSongsOwnTables) {
    const int song = GetParam();
    const RawSong& tables = raw(song);
    for (std::size_t i = 0; i < tables.notes.size(); ++i) {
        ASSERT_EQ(SongNote(song, static_cast<int>(i)), tables.notes[i]) << "index " << i;
    }
    for (std::size_t i = 0; i < tables.timings.size(); ++i) {
        ASSERT_EQ(SongTiming(song, static_cast<int>(i)), tables.timings[i]) << "index " << i;
    }
    // The count is the last index that holds a note.
    const int count = SongNoteCount(song);
    EXPECT_NE(SongNote(song, count), 0);
    EXPECT_EQ(SongNote(song, count + 1), 0);
}

TEST_P(EverySong, TitleIsUpperCaseText) {
    const int song = GetParam();
    const std::string title = SongTitle(song);
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(title, arrSongTitle[song - 1]);
    for (const char c : title) {
        EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << title;
    }
}

INSTANTIATE_TEST_SUITE_P(SongBook, EverySong, ::testing::Range(1, kSongs + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Song" + std::to_string(info.param);
                         });

TEST(SongBookSong1, IsTwinkleTwinkleNoteForNote) {
    const std::vector<int> expected = {1, 1, 5, 5, 6, 6, 5, 4, 4, 3, 3, 2, 2, 1, 5, 5, 4, 4, 3, 3, 2,
                                       5, 5, 4, 4, 3, 3, 2, 1, 1, 5, 5, 6, 6, 5, 4, 4, 3, 3, 2, 2, 1};
    ASSERT_EQ(SongNoteCount(1), 42);
    for (int i = 1; i <= 42; ++i) {
        EXPECT_EQ(SongNote(1, i), expected[static_cast<std::size_t>(i - 1)]) << "note " << i;
    }
    EXPECT_EQ(SongNote(1, 1), 1);
    EXPECT_EQ(SongNote(1, 42), 1);
    EXPECT_EQ(SongNote(1, 43), 0);
}

TEST(SongBookSong1, PhraseEndsAreHeldLonger) {
    for (int i = 1; i <= 42; ++i) {
        const bool phraseEnd = i == 7 || i == 14 || i == 21 || i == 28 || i == 35;
        EXPECT_FLOAT_EQ(SongTiming(1, i), phraseEnd ? 0.4f : 0.07f) << "note " << i;
    }
}

TEST(SongBookCounts, MatchTheBook) {
    const std::array<int, kSongs> expected = {42, 50, 60, 52, 50, 52, 52, 32, 48, 28, 59, 42, 43, 54, 56, 52,
                                              68, 49, 37, 54, 60, 72, 64, 42, 60, 36, 56, 52, 47, 35, 40};
    for (int song = 1; song <= kSongs; ++song) {
        EXPECT_EQ(SongNoteCount(song), expected[static_cast<std::size_t>(song - 1)]) << "song " << song;
    }
}

TEST(SongBookCounts, HumptyDumptyIsLongestAndWheelOnTheBusShortest) {
    const int* first = std::begin(arrNoteCount);
    const int* longest = std::max_element(first, std::end(arrNoteCount));
    const int* shortest = std::min_element(first, std::end(arrNoteCount));
    EXPECT_EQ(longest - first + 1, 22);
    EXPECT_EQ(*longest, 72);
    EXPECT_EQ(shortest - first + 1, 10);
    EXPECT_EQ(*shortest, 28);
    // Neither extreme is shared with another song.
    EXPECT_EQ(std::count(first, std::end(arrNoteCount), 72), 1);
    EXPECT_EQ(std::count(first, std::end(arrNoteCount), 28), 1);
}

TEST(SongBookTitles, AreExactlyAsListed) {
    const std::array<const char*, kSongs> expected = {
        "TWINKLE TWINKLE",   "HAPPY BIRTHDAY",   "MERRY CHRISTMAS", "LITTLE LAMP",
        "JINGLE BELLS",      "MY H AT",          "BLACK SHEEP",     "TEN PUPPIES",
        "LONDON BRIDGE",     "WHEEL ON THE BUS", "OLD MACDONALD",   "FINGER FAMILY",
        "ABC SONG",          "ROW YOUR BOAT",    "JACK AND JILL",   "JOHNNY JOHNNY",
        "FIVE LITTLE DUCK",  "IF YOU'RE HAPPY",  "BINGO",           "LITTLE KITTEN",
        "HICKORY DICKORY",   "HUMPTY DUMPTY",    "ONE TWO BUCKLE",  "RING AROUND ROSIE",
        "BABY SHARK",        "ROCK-A-BYE BABY",  "SANTA CLAUS IS",  "WALKING IN THE AIR",
        "ITSY BITSY SPIDER", "LITTLE TEAPOT",    "HEAD, SHOULDERS"};
    for (int song = 1; song <= kSongs; ++song) {
        EXPECT_STREQ(SongTitle(song), expected[static_cast<std::size_t>(song - 1)]) << "song " << song;
    }
}

TEST(SongBookTitles, KeepTheSpaceAndTheComma) {
    EXPECT_STREQ(SongTitle(6), "MY H AT");
    EXPECT_STREQ(SongTitle(31), "HEAD, SHOULDERS");
}

// Song numbers no screen passes; each lookup must answer without reading a table.
TEST(SongBookOutOfRange, UnknownSongsGetEmptyAnswers) {
    for (const int song : {0, -1, 32, 33, 100, INT_MIN, INT_MAX}) {
        EXPECT_EQ(SongNote(song, 1), 0) << "song " << song;
        EXPECT_EQ(SongTiming(song, 1), 0.0f) << "song " << song;
        EXPECT_EQ(SongNoteCount(song), 0) << "song " << song;
        ASSERT_NE(SongTitle(song), nullptr) << "song " << song;
        EXPECT_STREQ(SongTitle(song), "") << "song " << song;
    }
}

TEST(SongBookOutOfRange, IndicesPastTheNotesGetZero) {
    struct Case {
        int song;
        int index;
    };
    // Below 0, just past each capacity and far past it; the 200-entry tables
    // are also read in their second hundred, which is all zeros.
    const std::array<Case, 10> cases = {{{1, -1},
                                         {1, 100},
                                         {1, INT_MAX},
                                         {1, INT_MIN},
                                         {3, 200},
                                         {20, 200},
                                         {31, 100},
                                         {22, 1000},
                                         {3, 150},
                                         {20, 199}}};
    for (const Case& c : cases) {
        EXPECT_EQ(SongNote(c.song, c.index), 0) << "song " << c.song << " index " << c.index;
        EXPECT_EQ(SongTiming(c.song, c.index), 0.0f) << "song " << c.song << " index " << c.index;
    }
    EXPECT_EQ(SongTiming(31, 200), 0.0f);
}

}  // namespace
