// A structural check of a TrueType font before a rasteriser that trusts
// its offsets (the browser build's stb_truetype) is let near it: every
// table, character map, glyph outline and metric that rasteriser reads must
// lie inside the file, and composite glyphs must not refer in a circle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// True when the font can be handed over; otherwise `why` says what is wrong.
bool trueTypeFontIsSound(const uint8_t* data, size_t size, std::string* why);

}  // namespace engine
