// The song book's data and its four lookups. The tables are written out
// in full up to each end marker; the rest of every table is zero-filled.
// docs/songs.md says where each melody comes from.
#include "SongBook.h"

#include <array>
#include <cstddef>
#include <span>

// Rhythm values used below: 0.0 a quick note (0.25 s step), 0.07 an ordinary
// note (0.52 s), 0.2 and 0.3 longer notes (0.65 s, 0.75 s), 0.4 a phrase end
// (0.85 s).

// 1 "TWINKLE TWINKLE": Traditional ("Ah! vous dirai-je, maman"), C major.
const int arrSequence1[100] = {0, 1, 1, 5, 5, 6, 6, 5, 4, 4, 3, 3, 2, 2, 1, 5, 5, 4, 4, 3, 3, 2,
                               5, 5, 4, 4, 3, 3, 2, 1, 1, 5, 5, 6, 6, 5, 4, 4, 3, 3, 2, 2, 1, 0};
const float duration1[100] = {0.0f,  0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.07f,
                              0.07f, 0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.4f,
                              0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.07f, 0.07f,
                              0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.0f};

// 2 "HAPPY BIRTHDAY": "Good Morning to All" tune (Hill sisters, 1893), C major, sung twice; the low sol, la
// and ti fold up an octave.
const int arrSequence2[100] = {0, 5, 5, 6, 5, 8, 7, 5, 5, 6, 5, 2, 1, 5, 5, 5, 3, 8, 7, 6, 4, 4, 3, 1, 2, 1,
                               5, 5, 6, 5, 8, 7, 5, 5, 6, 5, 2, 1, 5, 5, 5, 3, 8, 7, 6, 4, 4, 3, 1, 2, 1, 0};
const float duration2[100] = {0.0f,  0.0f,  0.0f,  0.07f, 0.07f, 0.07f, 0.4f,  0.0f,  0.0f,  0.07f, 0.07f,
                              0.07f, 0.4f,  0.0f,  0.0f,  0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.0f,  0.0f,
                              0.07f, 0.07f, 0.07f, 0.4f,  0.0f,  0.0f,  0.07f, 0.07f, 0.07f, 0.4f,  0.0f,
                              0.0f,  0.07f, 0.07f, 0.07f, 0.4f,  0.0f,  0.0f,  0.07f, 0.07f, 0.07f, 0.07f,
                              0.4f,  0.0f,  0.0f,  0.07f, 0.07f, 0.07f, 0.4f,  0.0f};

// 3 "MERRY CHRISTMAS": "We Wish You a Merry Christmas", traditional English carol, C major, verse twice; low
// notes fold up an octave.
const int arrSequence3[200] = {0, 5, 1, 1, 2, 8, 7, 6, 6, 6, 2, 2, 3, 2, 8, 7, 5, 5, 3, 3, 4,
                               3, 2, 1, 6, 5, 5, 6, 2, 7, 8, 5, 1, 1, 2, 8, 7, 6, 6, 6, 2, 2,
                               3, 2, 8, 7, 5, 5, 3, 3, 4, 3, 2, 1, 6, 5, 5, 6, 2, 7, 8, 0};
const float duration3[100] = {0.0f, 0.07f, 0.07f, 0.0f,  0.0f,  0.0f,  0.0f,  0.07f, 0.07f, 0.07f, 0.07f,
                              0.0f, 0.0f,  0.0f,  0.0f,  0.07f, 0.07f, 0.07f, 0.07f, 0.0f,  0.0f,  0.0f,
                              0.0f, 0.07f, 0.07f, 0.0f,  0.0f,  0.07f, 0.07f, 0.07f, 0.4f,  0.07f, 0.07f,
                              0.0f, 0.0f,  0.0f,  0.0f,  0.07f, 0.07f, 0.07f, 0.07f, 0.0f,  0.0f,  0.0f,
                              0.0f, 0.07f, 0.07f, 0.07f, 0.07f, 0.0f,  0.0f,  0.0f,  0.0f,  0.07f, 0.07f,
                              0.0f, 0.0f,  0.07f, 0.07f, 0.07f, 0.4f,  0.0f};

// 4 "LITTLE LAMP": "Mary Had a Little Lamb" (Lowell Mason), C major: two verses.
const int arrSequence4[100] = {0, 3, 2, 1, 2, 3, 3, 3, 2, 2, 2, 3, 5, 5, 3, 2, 1, 2,
                               3, 3, 3, 3, 2, 2, 3, 2, 1, 3, 2, 1, 2, 3, 3, 3, 2, 2,
                               2, 3, 5, 5, 3, 2, 1, 2, 3, 3, 3, 3, 2, 2, 3, 2, 1, 0};
const float duration4[100] = {0.0f,  0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.4f,
                              0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f,
                              0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f,
                              0.4f,  0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.07f, 0.07f,
                              0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.0f};

// 5 "JINGLE BELLS": "Jingle Bells" chorus (James Lord Pierpont, 1857), C major.
const int arrSequence5[100] = {0, 3, 3, 3, 3, 3, 3, 3, 5, 1, 2, 3, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 2, 2, 3, 2,
                               3, 3, 3, 3, 3, 3, 3, 5, 1, 2, 3, 4, 4, 4, 4, 4, 3, 3, 3, 3, 5, 5, 4, 2, 1, 0};
const float duration5[100] = {0.0f,  0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.3f,  0.0f,
                              0.4f,  0.07f, 0.07f, 0.3f,  0.0f,  0.07f, 0.07f, 0.07f, 0.0f,  0.0f,  0.07f,
                              0.07f, 0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.4f,  0.07f,
                              0.07f, 0.3f,  0.0f,  0.4f,  0.07f, 0.07f, 0.3f,  0.0f,  0.07f, 0.07f, 0.07f,
                              0.0f,  0.0f,  0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.0f};

// 6 "MY H AT": "Mein Hut, der hat drei Ecken" (Neapolitan "O mamma, mamma cara" tune), C major, sung twice.
const int arrSequence6[100] = {0, 5, 8, 5, 4, 3, 4, 2, 3, 4, 5, 6, 5, 3, 5, 8, 5, 4,
                               3, 4, 2, 3, 4, 5, 6, 5, 1, 5, 8, 5, 4, 3, 4, 2, 3, 4,
                               5, 6, 5, 3, 5, 8, 5, 4, 3, 4, 2, 3, 4, 5, 6, 5, 1, 0};
const float duration6[100] = {0.0f,  0.07f, 0.3f, 0.07f, 0.3f, 0.07f, 0.07f, 0.4f,  0.07f, 0.3f,  0.07f,
                              0.3f,  0.07f, 0.4f, 0.07f, 0.3f, 0.07f, 0.3f,  0.07f, 0.07f, 0.4f,  0.07f,
                              0.3f,  0.07f, 0.3f, 0.07f, 0.4f, 0.07f, 0.3f,  0.07f, 0.3f,  0.07f, 0.07f,
                              0.4f,  0.07f, 0.3f, 0.07f, 0.3f, 0.07f, 0.4f,  0.07f, 0.3f,  0.07f, 0.3f,
                              0.07f, 0.07f, 0.4f, 0.07f, 0.3f, 0.07f, 0.3f,  0.07f, 0.4f,  0.0f};

// 7 "BLACK SHEEP": "Baa, Baa, Black Sheep" on the "Ah! vous dirai-je, maman" tune, C major.
const int arrSequence7[100] = {0, 1, 1, 5, 5, 6, 6, 6, 6, 5, 4, 4, 3, 3, 2, 2, 1, 5,
                               5, 5, 4, 4, 3, 3, 3, 2, 5, 5, 5, 4, 4, 4, 3, 3, 3, 3,
                               2, 1, 1, 5, 5, 6, 6, 6, 6, 5, 4, 4, 3, 3, 2, 2, 1, 0};
const float duration7[100] = {0.0f,  0.07f, 0.07f, 0.07f, 0.07f, 0.0f,  0.0f,  0.0f,  0.0f, 0.4f,  0.07f,
                              0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.07f, 0.0f,  0.0f, 0.07f, 0.07f,
                              0.07f, 0.0f,  0.0f,  0.4f,  0.07f, 0.0f,  0.0f,  0.0f,  0.0f, 0.07f, 0.0f,
                              0.0f,  0.0f,  0.0f,  0.4f,  0.07f, 0.07f, 0.07f, 0.07f, 0.0f, 0.0f,  0.0f,
                              0.0f,  0.4f,  0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.4f, 0.0f};

// 8 "TEN PUPPIES": Original counting tune, C major.
const int arrSequence8[100] = {0, 5, 5, 3, 5, 5, 3, 4, 2, 4, 4, 2, 4, 4, 2, 3, 1,
                               1, 2, 3, 4, 5, 6, 7, 8, 8, 7, 6, 5, 4, 3, 2, 1, 0};
const float duration8[100] = {0.0f, 0.0f, 0.0f,  0.07f, 0.0f, 0.0f,  0.07f, 0.07f, 0.4f,  0.0f,  0.0f,  0.07f,
                              0.0f, 0.0f, 0.07f, 0.07f, 0.4f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f,
                              0.4f, 0.0f, 0.0f,  0.0f,  0.0f, 0.07f, 0.07f, 0.07f, 0.4f,  0.0f};

// 9 "LONDON BRIDGE": "London Bridge Is Falling Down", traditional, C major, sung twice.
const int arrSequence9[100] = {0, 5, 6, 5, 4, 3, 4, 5, 2, 3, 4, 3, 4, 5, 5, 6, 5, 4, 3, 4, 5, 2, 5, 3, 1,
                               5, 6, 5, 4, 3, 4, 5, 2, 3, 4, 3, 4, 5, 5, 6, 5, 4, 3, 4, 5, 2, 5, 3, 1, 0};
const float duration9[100] = {0.0f,  0.3f,  0.0f,  0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.07f, 0.07f,
                              0.4f,  0.07f, 0.07f, 0.4f,  0.3f,  0.0f,  0.07f, 0.07f, 0.07f, 0.07f,
                              0.4f,  0.4f,  0.4f,  0.07f, 0.4f,  0.3f,  0.0f,  0.07f, 0.07f, 0.07f,
                              0.07f, 0.4f,  0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.4f,  0.3f,  0.0f,
                              0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.4f,  0.4f,  0.07f, 0.4f,  0.0f};

// 10 "WHEEL ON THE BUS": Original rolling tune that climbs a step each time, C major.
const int arrSequence10[100] = {0, 1, 2, 3, 1, 5, 4, 3, 2, 3, 4, 2, 6, 5, 4,
                                3, 4, 5, 3, 8, 7, 6, 5, 6, 5, 4, 3, 2, 1, 0};
const float duration10[100] = {0.0f,  0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.07f, 0.07f,
                               0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.07f, 0.07f, 0.07f,
                               0.07f, 0.4f,  0.0f,  0.0f,  0.07f, 0.0f,  0.0f,  0.07f, 0.4f,  0.0f};

// 11 "OLD MACDONALD": "Old MacDonald Had a Farm", traditional, F major (tonic on key 4; the tune has no fa).
const int arrSequence11[100] = {0, 4, 4, 4, 1, 2, 2, 1, 6, 6, 5, 5, 4, 1, 4, 4, 4, 1, 2, 2, 1,
                                6, 6, 5, 5, 4, 1, 1, 4, 4, 4, 1, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4,
                                4, 4, 4, 4, 4, 4, 4, 4, 4, 1, 2, 2, 1, 6, 6, 5, 5, 4, 0};
const float duration11[100] = {0.0f,  0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.07f,
                               0.07f, 0.4f,  0.0f,  0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.07f,
                               0.07f, 0.07f, 0.07f, 0.4f,  0.0f,  0.0f,  0.07f, 0.07f, 0.07f, 0.0f,  0.0f,
                               0.07f, 0.07f, 0.07f, 0.0f,  0.0f,  0.07f, 0.0f,  0.0f,  0.07f, 0.0f,  0.0f,
                               0.0f,  0.0f,  0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.4f,
                               0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.0f};

// 12 "FINGER FAMILY": Original question-and-answer tune, C major.
const int arrSequence12[100] = {0, 3, 5, 5, 3, 6, 5, 3, 4, 2, 2, 4, 3, 2, 1, 5, 8, 8, 5, 6, 7, 8,
                                6, 5, 4, 3, 2, 3, 1, 3, 5, 5, 3, 6, 5, 3, 4, 2, 5, 4, 3, 2, 1, 0};
const float duration12[100] = {0.0f,  0.07f, 0.07f, 0.07f, 0.07f, 0.0f,  0.0f,  0.4f,  0.07f, 0.07f, 0.07f,
                               0.07f, 0.0f,  0.0f,  0.4f,  0.07f, 0.07f, 0.07f, 0.07f, 0.0f,  0.0f,  0.4f,
                               0.07f, 0.07f, 0.07f, 0.07f, 0.0f,  0.0f,  0.4f,  0.07f, 0.07f, 0.07f, 0.07f,
                               0.0f,  0.0f,  0.4f,  0.07f, 0.07f, 0.07f, 0.07f, 0.0f,  0.0f,  0.4f,  0.0f};

// 13 "ABC SONG": "ABC" on the "Ah! vous dirai-je, maman" tune (Charles Bradlee, 1835), C major.
const int arrSequence13[100] = {0, 1, 1, 5, 5, 6, 6, 5, 4, 4, 3, 3, 2, 2, 2, 2, 1, 5, 5, 4, 3, 3, 2,
                                5, 5, 4, 4, 3, 3, 2, 1, 1, 5, 5, 6, 6, 5, 4, 4, 3, 3, 2, 2, 1, 0};
const float duration13[100] = {
    0.0f,  0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.07f, 0.07f, 0.0f,  0.0f,  0.0f,
    0.0f,  0.4f,  0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.4f,  0.0f,  0.0f,  0.07f, 0.07f, 0.07f, 0.07f, 0.4f,
    0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.0f};

// 14 "ROW YOUR BOAT": "Row, Row, Row Your Boat", traditional (1852), C major, sung twice.
const int arrSequence14[100] = {0, 1, 1, 1, 2, 3, 3, 2, 3, 4, 5, 8, 8, 8, 5, 5, 5, 3, 3,
                                3, 1, 1, 1, 5, 4, 3, 2, 1, 1, 1, 1, 2, 3, 3, 2, 3, 4, 5,
                                8, 8, 8, 5, 5, 5, 3, 3, 3, 1, 1, 1, 5, 4, 3, 2, 1, 0};
const float duration14[100] = {0.0f, 0.3f,  0.3f,  0.07f, 0.0f,  0.3f, 0.07f, 0.0f, 0.07f, 0.0f,  0.4f, 0.0f,
                               0.0f, 0.0f,  0.0f,  0.0f,  0.0f,  0.0f, 0.0f,  0.0f, 0.0f,  0.0f,  0.0f, 0.07f,
                               0.0f, 0.07f, 0.0f,  0.4f,  0.3f,  0.3f, 0.07f, 0.0f, 0.3f,  0.07f, 0.0f, 0.07f,
                               0.0f, 0.4f,  0.0f,  0.0f,  0.0f,  0.0f, 0.0f,  0.0f, 0.0f,  0.0f,  0.0f, 0.0f,
                               0.0f, 0.0f,  0.07f, 0.0f,  0.07f, 0.0f, 0.4f,  0.0f};

// 15 "JACK AND JILL": Original tune: up the hill, then tumbling down; C major.
const int arrSequence15[100] = {0, 1, 2, 3, 4, 5, 6, 5, 6, 5, 4, 3, 2, 3, 1, 5, 5, 8, 8, 7,
                                6, 5, 8, 7, 6, 5, 4, 3, 2, 1, 1, 3, 5, 3, 4, 2, 5, 6, 5, 4,
                                2, 3, 2, 1, 5, 6, 5, 8, 7, 5, 6, 4, 5, 3, 4, 2, 1, 0};
const float duration15[100] = {0.0f,  0.07f, 0.0f, 0.07f, 0.0f, 0.07f, 0.0f,  0.3f,  0.07f, 0.0f, 0.07f, 0.0f,
                               0.07f, 0.0f,  0.3f, 0.07f, 0.0f, 0.07f, 0.0f,  0.07f, 0.0f,  0.3f, 0.0f,  0.0f,
                               0.0f,  0.0f,  0.0f, 0.0f,  0.0f, 0.4f,  0.07f, 0.0f,  0.07f, 0.0f, 0.07f, 0.0f,
                               0.3f,  0.07f, 0.0f, 0.07f, 0.0f, 0.07f, 0.0f,  0.3f,  0.07f, 0.0f, 0.07f, 0.0f,
                               0.07f, 0.0f,  0.3f, 0.07f, 0.0f, 0.07f, 0.0f,  0.07f, 0.4f,  0.0f};

// 16 "JOHNNY JOHNNY": Original call-and-answer tune, C major.
const int arrSequence16[100] = {0, 3, 3, 5, 5, 4, 4, 2, 2, 2, 4, 4, 3, 2, 1, 5, 5, 8,
                                8, 7, 6, 5, 6, 6, 4, 4, 3, 2, 3, 3, 3, 5, 5, 4, 4, 2,
                                2, 4, 6, 4, 3, 2, 1, 8, 8, 8, 5, 6, 6, 4, 3, 2, 1, 0};
const float duration16[100] = {0.0f,  0.0f,  0.0f,  0.0f, 0.0f,  0.07f, 0.07f, 0.4f,  0.0f,  0.0f,  0.0f,
                               0.0f,  0.07f, 0.07f, 0.4f, 0.0f,  0.0f,  0.0f,  0.0f,  0.07f, 0.07f, 0.4f,
                               0.0f,  0.0f,  0.0f,  0.0f, 0.07f, 0.07f, 0.4f,  0.0f,  0.0f,  0.0f,  0.0f,
                               0.07f, 0.07f, 0.4f,  0.0f, 0.0f,  0.0f,  0.0f,  0.07f, 0.07f, 0.4f,  0.0f,
                               0.0f,  0.07f, 0.07f, 0.0f, 0.0f,  0.07f, 0.07f, 0.07f, 0.4f,  0.0f};

// 17 "FIVE LITTLE DUCK": Original tune, C major, two verses.
const int arrSequence17[100] = {0, 1, 1, 2, 3, 5, 5, 6, 5, 3, 4, 4, 3, 2, 5, 4, 2, 1, 5, 6, 5, 3, 8, 8,
                                8, 8, 5, 6, 6, 5, 4, 3, 2, 2, 1, 1, 1, 2, 3, 5, 5, 6, 5, 3, 4, 4, 3, 2,
                                5, 4, 2, 1, 5, 6, 5, 3, 8, 8, 8, 8, 5, 6, 6, 5, 4, 3, 2, 2, 1, 0};
const float duration17[100] = {
    0.0f,  0.0f,  0.0f,  0.0f,  0.0f, 0.07f, 0.0f,  0.0f, 0.07f, 0.4f,  0.0f,  0.0f,  0.0f, 0.0f,
    0.07f, 0.0f,  0.0f,  0.4f,  0.0f, 0.0f,  0.0f,  0.0f, 0.07f, 0.07f, 0.07f, 0.07f, 0.4f, 0.0f,
    0.0f,  0.0f,  0.0f,  0.07f, 0.0f, 0.0f,  0.4f,  0.0f, 0.0f,  0.0f,  0.0f,  0.07f, 0.0f, 0.0f,
    0.07f, 0.4f,  0.0f,  0.0f,  0.0f, 0.0f,  0.07f, 0.0f, 0.0f,  0.4f,  0.0f,  0.0f,  0.0f, 0.0f,
    0.07f, 0.07f, 0.07f, 0.07f, 0.4f, 0.0f,  0.0f,  0.0f, 0.0f,  0.07f, 0.0f,  0.0f,  0.4f, 0.0f};

// 18 "IF YOU'RE HAPPY": Original tune with a two-note "clap" at each line end, C major.
const int arrSequence18[100] = {0, 1, 1, 3, 3, 3, 5, 3, 2, 2, 1, 5, 5, 2, 2, 4, 4, 4, 6, 4, 3, 3, 2, 6, 6, 3,
                                3, 5, 5, 5, 8, 6, 5, 4, 4, 3, 3, 2, 1, 1, 3, 3, 3, 5, 3, 2, 3, 2, 1, 1, 0};
const float duration18[100] = {0.0f,  0.0f, 0.0f,  0.07f, 0.0f,  0.0f,  0.0f, 0.0f,  0.0f, 0.0f, 0.07f,
                               0.0f,  0.4f, 0.0f,  0.0f,  0.07f, 0.0f,  0.0f, 0.0f,  0.0f, 0.0f, 0.0f,
                               0.07f, 0.0f, 0.4f,  0.0f,  0.0f,  0.07f, 0.0f, 0.0f,  0.0f, 0.0f, 0.07f,
                               0.0f,  0.0f, 0.07f, 0.0f,  0.4f,  0.0f,  0.0f, 0.07f, 0.0f, 0.0f, 0.0f,
                               0.0f,  0.0f, 0.0f,  0.07f, 0.0f,  0.4f,  0.0f};

// 19 "BINGO": "Bingo", traditional, C major, one verse; low notes fold up an octave.
const int arrSequence19[100] = {0, 5, 8, 8, 5, 5, 6, 6, 5, 5, 1, 1, 2, 2, 3, 1, 3, 3, 4, 4,
                                4, 2, 2, 3, 3, 3, 1, 1, 2, 2, 2, 7, 5, 6, 7, 8, 8, 8, 0};
const float duration19[100] = {0.0f,  0.0f,  0.0f,  0.0f, 0.0f, 0.0f,  0.0f,  0.0f,  0.07f, 0.0f,
                               0.0f,  0.0f,  0.0f,  0.0f, 0.0f, 0.07f, 0.07f, 0.07f, 0.0f,  0.0f,
                               0.07f, 0.07f, 0.07f, 0.0f, 0.0f, 0.07f, 0.07f, 0.07f, 0.0f,  0.0f,
                               0.07f, 0.0f,  0.0f,  0.0f, 0.0f, 0.0f,  0.0f,  0.4f,  0.0f};

// 20 "LITTLE KITTEN": Original waltz-like tune, C major.
const int arrSequence20[200] = {0, 3, 4, 5, 5, 6, 5, 4, 3, 2, 2, 3, 4, 4, 5, 4, 3, 2, 1,
                                5, 6, 8, 8, 7, 6, 5, 6, 5, 4, 5, 6, 6, 5, 4, 3, 2, 3, 3,
                                4, 5, 5, 6, 5, 4, 3, 2, 2, 3, 4, 6, 5, 4, 3, 2, 1, 0};
const float duration20[200] = {
    0.0f, 0.0f,  0.0f,  0.07f, 0.07f, 0.0f, 0.0f,  0.07f, 0.07f, 0.4f, 0.0f,  0.0f,  0.07f, 0.07f,
    0.0f, 0.0f,  0.07f, 0.07f, 0.4f,  0.0f, 0.0f,  0.07f, 0.07f, 0.0f, 0.0f,  0.07f, 0.07f, 0.4f,
    0.0f, 0.0f,  0.07f, 0.07f, 0.0f,  0.0f, 0.07f, 0.07f, 0.4f,  0.0f, 0.0f,  0.07f, 0.07f, 0.0f,
    0.0f, 0.07f, 0.07f, 0.4f,  0.0f,  0.0f, 0.07f, 0.07f, 0.0f,  0.0f, 0.07f, 0.07f, 0.4f,  0.0f};

// 21 "HICKORY DICKORY": "Hickory Dickory Dock", traditional, C major, with a "tick tock" after each verse;
// two verses.
const int arrSequence21[100] = {0, 3, 4, 5, 5, 6, 7, 8, 3, 4, 5, 6, 7, 8, 5, 8, 8, 7, 7, 6, 6,
                                5, 5, 6, 5, 4, 3, 2, 1, 5, 1, 3, 4, 5, 5, 6, 7, 8, 3, 4, 5, 6,
                                7, 8, 5, 8, 8, 7, 7, 6, 6, 5, 5, 6, 5, 4, 3, 2, 1, 5, 1, 0};
const float duration21[100] = {
    0.0f, 0.0f,  0.0f, 0.0f,  0.0f, 0.0f, 0.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f,  0.0f, 0.4f,  0.0f, 0.07f,
    0.0f, 0.07f, 0.0f, 0.07f, 0.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,  0.4f, 0.07f, 0.4f, 0.0f,
    0.0f, 0.0f,  0.0f, 0.0f,  0.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.4f,  0.0f, 0.07f, 0.0f, 0.07f,
    0.0f, 0.07f, 0.0f, 0.3f,  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.4f, 0.07f, 0.4f, 0.0f};

// 22 "HUMPTY DUMPTY": Original 6/8 tune, C major, two verses.
const int arrSequence22[100] = {0, 5, 3, 5, 3, 5, 6, 5, 4, 3, 4, 2, 4, 2, 4, 5, 4, 3, 2, 3, 4, 5, 6, 8, 8,
                                7, 6, 5, 6, 5, 4, 3, 2, 5, 3, 2, 1, 5, 3, 5, 3, 5, 6, 5, 4, 3, 4, 2, 4, 2,
                                4, 5, 4, 3, 2, 3, 4, 5, 6, 8, 8, 7, 6, 5, 6, 5, 4, 3, 2, 5, 3, 2, 1, 0};
const float duration22[100] = {
    0.0f, 0.07f, 0.0f,  0.07f, 0.0f,  0.0f, 0.0f,  0.0f,  0.0f,  0.3f,  0.07f, 0.0f, 0.07f, 0.0f, 0.0f,
    0.0f, 0.0f,  0.0f,  0.3f,  0.07f, 0.0f, 0.07f, 0.0f,  0.07f, 0.0f,  0.0f,  0.0f, 0.3f,  0.0f, 0.0f,
    0.0f, 0.0f,  0.07f, 0.0f,  0.0f,  0.0f, 0.3f,  0.07f, 0.0f,  0.07f, 0.0f,  0.0f, 0.0f,  0.0f, 0.0f,
    0.3f, 0.07f, 0.0f,  0.07f, 0.0f,  0.0f, 0.0f,  0.0f,  0.0f,  0.3f,  0.07f, 0.0f, 0.07f, 0.0f, 0.07f,
    0.0f, 0.0f,  0.0f,  0.3f,  0.0f,  0.0f, 0.0f,  0.0f,  0.07f, 0.0f,  0.0f,  0.0f, 0.4f,  0.0f};

// 23 "ONE TWO BUCKLE": Original counting tune climbing by steps, C major.
const int arrSequence23[100] = {0, 1, 2, 3, 3, 4, 3, 2, 1, 2, 3, 4, 4, 5, 4, 3, 2, 3, 4, 5, 5, 6,
                                5, 4, 3, 4, 5, 6, 6, 7, 6, 5, 4, 5, 6, 7, 7, 8, 7, 6, 5, 8, 7, 6,
                                6, 5, 6, 5, 4, 6, 5, 4, 4, 3, 4, 3, 2, 5, 5, 3, 3, 2, 2, 1, 1, 0};
const float duration23[100] = {0.0f,  0.07f, 0.07f, 0.0f,  0.0f,  0.0f,  0.0f,  0.07f, 0.4f,  0.07f, 0.07f,
                               0.0f,  0.0f,  0.0f,  0.0f,  0.07f, 0.4f,  0.07f, 0.07f, 0.0f,  0.0f,  0.0f,
                               0.0f,  0.07f, 0.4f,  0.07f, 0.07f, 0.0f,  0.0f,  0.0f,  0.0f,  0.07f, 0.4f,
                               0.07f, 0.07f, 0.0f,  0.0f,  0.0f,  0.0f,  0.07f, 0.4f,  0.07f, 0.07f, 0.0f,
                               0.0f,  0.0f,  0.0f,  0.07f, 0.4f,  0.07f, 0.07f, 0.0f,  0.0f,  0.0f,  0.0f,
                               0.07f, 0.4f,  0.07f, 0.07f, 0.0f,  0.0f,  0.0f,  0.0f,  0.07f, 0.4f,  0.0f};

// 24 "RING AROUND ROSIE": "Ring a Ring o' Roses", traditional, C major, sung twice.
const int arrSequence24[100] = {0, 5, 5, 3, 6, 5, 3, 4, 5, 5, 3, 6, 5, 3, 5, 3, 5, 3, 5, 5, 5, 1,
                                5, 5, 3, 6, 5, 3, 4, 5, 5, 3, 6, 5, 3, 5, 3, 5, 3, 5, 5, 5, 1, 0};
const float duration24[100] = {0.0f,  0.07f, 0.0f,  0.07f, 0.0f,  0.07f, 0.3f,  0.0f,  0.07f, 0.0f,  0.07f,
                               0.0f,  0.07f, 0.3f,  0.07f, 0.3f,  0.07f, 0.3f,  0.07f, 0.0f,  0.07f, 0.4f,
                               0.07f, 0.0f,  0.07f, 0.0f,  0.07f, 0.3f,  0.0f,  0.07f, 0.0f,  0.07f, 0.0f,
                               0.07f, 0.3f,  0.07f, 0.3f,  0.07f, 0.3f,  0.07f, 0.0f,  0.07f, 0.4f,  0.0f};

// 25 "BABY SHARK": Original chant, C major.
const int arrSequence25[100] = {0, 1, 1, 3, 3, 5, 1, 1, 3, 3, 5, 6, 6, 5, 3, 1, 2, 2, 4, 4, 6,
                                2, 2, 4, 4, 6, 7, 7, 6, 4, 2, 3, 3, 5, 5, 8, 3, 3, 5, 5, 8, 8,
                                8, 6, 5, 3, 5, 5, 3, 3, 1, 5, 5, 3, 3, 1, 2, 3, 4, 2, 1, 0};
const float duration25[100] = {
    0.0f, 0.0f, 0.0f,  0.0f,  0.0f,  0.07f, 0.0f, 0.0f,  0.0f,  0.0f,  0.07f, 0.0f, 0.0f, 0.0f, 0.0f, 0.4f,
    0.0f, 0.0f, 0.0f,  0.0f,  0.07f, 0.0f,  0.0f, 0.0f,  0.0f,  0.07f, 0.0f,  0.0f, 0.0f, 0.0f, 0.4f, 0.0f,
    0.0f, 0.0f, 0.0f,  0.07f, 0.0f,  0.0f,  0.0f, 0.0f,  0.07f, 0.0f,  0.0f,  0.0f, 0.0f, 0.4f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.07f, 0.0f,  0.0f,  0.0f,  0.0f, 0.07f, 0.0f,  0.0f,  0.0f,  0.0f, 0.4f, 0.0f};

// 26 "ROCK-A-BYE BABY": "Rock-a-bye Baby" (Effie Crockett tune, 1887), C major; the high notes fold down an
// octave.
const int arrSequence26[100] = {0, 3, 5, 3, 2, 1, 3, 5, 8, 7, 4, 5, 4, 3, 2, 2, 1, 6, 5,
                                3, 5, 3, 2, 1, 3, 5, 8, 7, 5, 8, 4, 3, 1, 2, 6, 7, 8, 0};
const float duration26[100] = {0.0f,  0.07f, 0.07f, 0.3f,  0.0f,  0.4f,  0.07f, 0.07f, 0.07f, 0.4f,
                               0.07f, 0.07f, 0.3f,  0.4f,  0.07f, 0.0f,  0.0f,  0.07f, 0.4f,  0.07f,
                               0.07f, 0.3f,  0.4f,  0.07f, 0.0f,  0.0f,  0.07f, 0.4f,  0.07f, 0.07f,
                               0.3f,  0.0f,  0.4f,  0.0f,  0.0f,  0.07f, 0.4f,  0.0f};

// 27 "SANTA CLAUS IS": Original march, C major.
const int arrSequence27[100] = {0, 5, 8, 7, 6, 5, 3, 5, 4, 6, 5, 4, 3, 2, 3, 5, 8, 7, 6, 5,
                                6, 8, 7, 6, 5, 4, 3, 2, 1, 3, 3, 3, 5, 5, 5, 6, 4, 4, 4, 6,
                                6, 6, 5, 8, 6, 7, 5, 6, 4, 5, 5, 6, 5, 4, 3, 2, 1, 0};
const float duration27[100] = {
    0.0f,  0.07f, 0.07f, 0.0f,  0.0f,  0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.0f,  0.0f,  0.07f, 0.07f, 0.4f,
    0.07f, 0.07f, 0.0f,  0.0f,  0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.0f,  0.0f,  0.07f, 0.07f, 0.4f,  0.0f,
    0.0f,  0.07f, 0.0f,  0.0f,  0.07f, 0.4f,  0.0f,  0.0f,  0.07f, 0.0f,  0.0f,  0.07f, 0.4f,  0.07f, 0.07f,
    0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.07f, 0.0f,  0.0f,  0.07f, 0.07f, 0.07f, 0.4f,  0.0f};

// 28 "WALKING IN THE AIR": Original floating tune, C major.
const int arrSequence28[100] = {0, 3, 4, 5, 8, 7, 6, 5, 6, 5, 4, 3, 2, 1, 3, 4, 5, 8,
                                7, 6, 5, 6, 7, 8, 7, 6, 5, 6, 5, 6, 8, 7, 6, 5, 4, 3,
                                4, 5, 6, 5, 3, 4, 5, 8, 7, 6, 5, 6, 5, 4, 3, 2, 1, 0};
const float duration28[100] = {0.0f,  0.3f,  0.0f,  0.07f, 0.3f,  0.0f,  0.07f, 0.4f,  0.3f,  0.0f,  0.07f,
                               0.07f, 0.4f,  0.4f,  0.3f,  0.0f,  0.07f, 0.3f,  0.0f,  0.07f, 0.4f,  0.3f,
                               0.0f,  0.07f, 0.07f, 0.4f,  0.4f,  0.3f,  0.0f,  0.07f, 0.3f,  0.0f,  0.07f,
                               0.4f,  0.3f,  0.0f,  0.07f, 0.07f, 0.4f,  0.4f,  0.3f,  0.0f,  0.07f, 0.3f,
                               0.0f,  0.07f, 0.4f,  0.3f,  0.0f,  0.07f, 0.07f, 0.4f,  0.4f,  0.0f};

// 29 "ITSY BITSY SPIDER": "The Itsy Bitsy Spider", traditional, C major; the low sol folds up an octave.
const int arrSequence29[100] = {0, 5, 1, 1, 1, 2, 3, 3, 3, 2, 1, 2, 3, 1, 3, 3, 4, 5, 5, 4, 3, 4, 5, 3, 1,
                                1, 2, 3, 3, 2, 1, 2, 3, 1, 5, 5, 1, 1, 1, 2, 3, 3, 3, 2, 1, 2, 3, 1, 0};
const float duration29[100] = {0.0f,  0.0f, 0.07f, 0.0f, 0.07f, 0.0f,  0.07f, 0.0f, 0.07f, 0.0f,
                               0.07f, 0.0f, 0.07f, 0.3f, 0.3f,  0.07f, 0.0f,  0.3f, 0.07f, 0.0f,
                               0.07f, 0.0f, 0.07f, 0.3f, 0.3f,  0.07f, 0.0f,  0.3f, 0.07f, 0.0f,
                               0.07f, 0.0f, 0.07f, 0.3f, 0.0f,  0.0f,  0.07f, 0.0f, 0.07f, 0.0f,
                               0.07f, 0.0f, 0.07f, 0.0f, 0.07f, 0.0f,  0.07f, 0.4f, 0.0f};

// 30 "LITTLE TEAPOT": Original tune, C major.
const int arrSequence30[100] = {0, 1, 3, 5, 5, 6, 5, 3, 4, 2, 2, 4, 6, 6, 7, 6, 4, 5, 3,
                                8, 8, 7, 7, 6, 5, 6, 5, 4, 3, 2, 3, 5, 4, 2, 2, 1, 0};
const float duration30[100] = {0.0f,  0.07f, 0.07f, 0.07f, 0.0f,  0.0f,  0.07f, 0.07f, 0.07f, 0.4f,
                               0.07f, 0.07f, 0.07f, 0.0f,  0.0f,  0.07f, 0.07f, 0.07f, 0.4f,  0.07f,
                               0.07f, 0.07f, 0.07f, 0.0f,  0.0f,  0.07f, 0.4f,  0.07f, 0.0f,  0.0f,
                               0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.0f};

// 31 "HEAD, SHOULDERS": "Head, Shoulders, Knees and Toes" on the "London Bridge" tune, C major, with a
// closing line.
const int arrSequence31[100] = {0, 5, 6, 5, 4, 3, 4, 5, 2, 3, 4, 3, 4, 5, 5, 6, 5, 4, 3, 4, 5,
                                2, 2, 5, 5, 3, 3, 1, 5, 6, 5, 4, 3, 4, 5, 2, 3, 4, 3, 2, 1, 0};
const float duration31[200] = {0.0f,  0.3f,  0.0f,  0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.4f,
                               0.07f, 0.07f, 0.4f,  0.3f,  0.0f,  0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.07f,
                               0.07f, 0.07f, 0.07f, 0.07f, 0.07f, 0.4f,  0.3f,  0.0f,  0.07f, 0.07f, 0.07f,
                               0.07f, 0.4f,  0.07f, 0.07f, 0.4f,  0.07f, 0.07f, 0.4f,  0.0f};

const int arrNoteCount[31] = {42, 50, 60, 52, 50, 52, 52, 32, 48, 28, 59, 42, 43, 54, 56, 52,
                              68, 49, 37, 54, 60, 72, 64, 42, 60, 36, 56, 52, 47, 35, 40};

const char* const arrSongTitle[31] = {
    "TWINKLE TWINKLE",   "HAPPY BIRTHDAY",   "MERRY CHRISTMAS", "LITTLE LAMP",
    "JINGLE BELLS",      "MY H AT",          "BLACK SHEEP",     "TEN PUPPIES",
    "LONDON BRIDGE",     "WHEEL ON THE BUS", "OLD MACDONALD",   "FINGER FAMILY",
    "ABC SONG",          "ROW YOUR BOAT",    "JACK AND JILL",   "JOHNNY JOHNNY",
    "FIVE LITTLE DUCK",  "IF YOU'RE HAPPY",  "BINGO",           "LITTLE KITTEN",
    "HICKORY DICKORY",   "HUMPTY DUMPTY",    "ONE TWO BUCKLE",  "RING AROUND ROSIE",
    "BABY SHARK",        "ROCK-A-BYE BABY",  "SANTA CLAUS IS",  "WALKING IN THE AIR",
    "ITSY BITSY SPIDER", "LITTLE TEAPOT",    "HEAD, SHOULDERS"};

namespace {

constexpr int kSongCount = 31;

struct SongTables {
    std::span<const int> notes;
    std::span<const float> timings;
};

// Song n is entry n - 1. The spans carry each table's own capacity, so a
// lookup can never index past it.
const std::array<SongTables, kSongCount> kSongs = {{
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

const SongTables* songTables(int song) {
    if (song < 1 || song > kSongCount) {
        return nullptr;
    }
    return &kSongs[static_cast<std::size_t>(song - 1)];
}

template <typename T>
T entryAt(std::span<const T> table, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) {
        return T{};
    }
    return table[static_cast<std::size_t>(index)];
}

}  // namespace

int SongNote(int song, int index) {
    const SongTables* tables = songTables(song);
    return tables ? entryAt(tables->notes, index) : 0;
}

float SongTiming(int song, int index) {
    const SongTables* tables = songTables(song);
    return tables ? entryAt(tables->timings, index) : 0.0f;
}

int SongNoteCount(int song) { return songTables(song) ? arrNoteCount[song - 1] : 0; }

const char* SongTitle(int song) { return songTables(song) ? arrSongTitle[song - 1] : ""; }
