// The song book: 31 nursery songs for the eight-key song keyboard, each a
// melody, a rhythm, a note count and a title. Constant data with static
// storage, shared by the song list and the play-along scene.
//
// Song n (1..31) owns arrSequencen and durationn:
//  - arrSequencen[0] is 0 and never played; entries 1..N are the notes, each a
//    key 1..8 (one major scale from key 1 up to the octave at key 8); entry
//    N + 1 is the end marker 0, and every entry after it is 0 too.
//  - durationn[i] is the extra pause in seconds after note i in the
//    demonstration: the next note follows after value + 0.45 s, or after
//    0.25 s when the value is exactly 0. Entry 0 belongs to no note.
//  - arrNoteCount[n - 1] is N.
#pragma once

extern const int arrSequence1[100];
extern const int arrSequence2[100];
extern const int arrSequence3[200];
extern const int arrSequence4[100];
extern const int arrSequence5[100];
extern const int arrSequence6[100];
extern const int arrSequence7[100];
extern const int arrSequence8[100];
extern const int arrSequence9[100];
extern const int arrSequence10[100];
extern const int arrSequence11[100];
extern const int arrSequence12[100];
extern const int arrSequence13[100];
extern const int arrSequence14[100];
extern const int arrSequence15[100];
extern const int arrSequence16[100];
extern const int arrSequence17[100];
extern const int arrSequence18[100];
extern const int arrSequence19[100];
extern const int arrSequence20[200];
extern const int arrSequence21[100];
extern const int arrSequence22[100];
extern const int arrSequence23[100];
extern const int arrSequence24[100];
extern const int arrSequence25[100];
extern const int arrSequence26[100];
extern const int arrSequence27[100];
extern const int arrSequence28[100];
extern const int arrSequence29[100];
extern const int arrSequence30[100];
extern const int arrSequence31[100];

extern const float duration1[100];
extern const float duration2[100];
extern const float duration3[100];
extern const float duration4[100];
extern const float duration5[100];
extern const float duration6[100];
extern const float duration7[100];
extern const float duration8[100];
extern const float duration9[100];
extern const float duration10[100];
extern const float duration11[100];
extern const float duration12[100];
extern const float duration13[100];
extern const float duration14[100];
extern const float duration15[100];
extern const float duration16[100];
extern const float duration17[100];
extern const float duration18[100];
extern const float duration19[100];
extern const float duration20[200];
extern const float duration21[100];
extern const float duration22[100];
extern const float duration23[100];
extern const float duration24[100];
extern const float duration25[100];
extern const float duration26[100];
extern const float duration27[100];
extern const float duration28[100];
extern const float duration29[100];
extern const float duration30[100];
extern const float duration31[200];

// Entry n - 1 is the note count of song n.
extern const int arrNoteCount[31];

// Entry n - 1 is the title of song n, upper case, shown as it is.
extern const char* const arrSongTitle[31];

// The lookups answer a song number outside 1..31, or an index outside the
// song's table, with 0 / 0.0f / "" instead of reading past a table: the
// callers never ask for one, but a bad WhichRams must not take the game down.

// Note (key 1..8) of song `song` at `index`; 0 at the end marker and after it.
int SongNote(int song, int index);
// Timing of song `song` at `index`, in seconds.
float SongTiming(int song, int index);
// Number of notes of song `song`.
int SongNoteCount(int song);
// Title of song `song`.
const char* SongTitle(int song);
