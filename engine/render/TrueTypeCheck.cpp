/*
 * Walks a TrueType font held in memory and rejects it, with a reason, when an offset, count or
 * nesting in it would lead reads astray. trueTypeFontIsSound drives the work: first the table
 * directory, then fixed header fields, glyph locations, outlines, composite nesting and last the
 * character maps. The order matters, because each step reads with numbers that the steps before it
 * have bounded. Outline checking also records which glyphs a composite names, and the nesting
 * check then works on that record alone.
 */
#include "engine/render/TrueTypeCheck.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace engine {

namespace {

struct Font {
    const uint8_t* d;
    size_t size;
    // Subtracting from size, after at is known not to exceed it, keeps a huge n from wrapping the
    // sum. An empty range right at the end of the file passes.
    bool has(uint64_t at, uint64_t n) const { return at <= size && n <= size - at; }
    // Big-endian read without a bounds check: callers establish the range with has() first.
    unsigned u16(size_t at) const { return unsigned(d[at]) << 8 | d[at + 1]; }
    uint32_t u32(size_t at) const { return uint32_t(u16(at)) << 16 | u16(at + 2); }
};

// The offset is absolute in the file. An absent table and one reaching past the file both leave
// found false.
struct Table {
    size_t at = 0, length = 0;
    bool found = false;
};

bool fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// The first table of that tag, as the rasteriser finds it.
Table table(const Font& f, const char* tag) {
    // The directory must already be known to fit, since its records are read here unchecked.
    Table t;
    const unsigned count = f.u16(4);
    for (unsigned i = 0; i < count; ++i) {
        const size_t rec = 12 + 16 * size_t(i);
        if (std::memcmp(f.d + rec, tag, 4) != 0) continue;
        const uint32_t at = f.u32(rec + 8), length = f.u32(rec + 12);
        // The first record with the tag decides; a later duplicate is not tried.
        if (!f.has(at, length)) return t;
        t.at = at;
        t.length = length;
        t.found = true;
        return t;
    }
    return t;
}

// One character map subtable: every read a look-up can make stays inside the file.
bool cmapSound(const Font& f, size_t map, std::string* why) {
    if (!f.has(map, 4)) return fail(why, "character map outside the file");
    const unsigned format = f.u16(map);
    if (format == 0) {
        // The subtable states its own length; at least 6 bytes are demanded even if it claims
        // fewer.
        if (!f.has(map, std::max(6u, f.u16(map + 2)))) return fail(why, "character map outside the file");
        return true;
    }
    if (format == 6) {
        // The count at byte 8 is read only once the first test has shown that 10 bytes exist.
        if (!f.has(map, 10) || !f.has(map + 10, 2 * uint64_t(f.u16(map + 8))))
            return fail(why, "character map outside the file");
        return true;
    }
    if (format == 12 || format == 13) {
        // The count has 32 bits, so the product is taken in 64 bits to keep it from wrapping.
        if (!f.has(map, 16) || !f.has(map + 16, 12 * uint64_t(f.u32(map + 12))))
            return fail(why, "character map outside the file");
        return true;
    }
    if (format != 4) return fail(why, "character map of format " + std::to_string(format));
    if (!f.has(map, 14)) return fail(why, "character map outside the file");
    const unsigned segX2 = f.u16(map + 6), segments = segX2 / 2;
    if (segments == 0 || segX2 % 2) return fail(why, "character map with no segments");
    // The binary search follows the header's own numbers: they must be the
    // ones the segment count implies, or it walks off the arrays.
    unsigned power = 1, log = 0;
    // Finds the largest power of two not above the segment count. For 39 segments that is 32 with
    // log 5, so the header must hold 64, 5 and 78 - 64 = 14.
    while (power * 2 <= segments) {
        power *= 2;
        ++log;
    }
    if (f.u16(map + 8) != 2 * power || f.u16(map + 10) != log || f.u16(map + 12) != segX2 - 2 * power)
        return fail(why, "character map search numbers do not match its segments");
    // Four arrays of segX2 bytes follow the 14-byte header, with 2 bytes of padding after the
    // first: ends, starts, deltas, ranges. That makes 16 + 8 * segments bytes in all.
    const size_t ends = map + 14, starts = ends + segX2 + 2, ranges = starts + 2 * size_t(segX2);
    if (!f.has(map, 16 + 8 * uint64_t(segments))) return fail(why, "character map outside the file");
    for (unsigned s = 0; s < segments; ++s) {
        const unsigned end = f.u16(ends + 2 * s), start = f.u16(starts + 2 * s);
        const unsigned offset = f.u16(ranges + 2 * s);
        // With a zero offset the glyph comes from the delta without a further read, and a segment
        // that starts after its end covers no character.
        if (offset == 0 || start > end) continue;
        // The offset counts from its own position in the file. With ranges at 100, s = 3, offset
        // 10 and five characters, the last glyph number sits at 100 + 6 + 10 + 8 = 124; earlier
        // characters read lower addresses, so testing the last one is enough.
        const uint64_t last = uint64_t(ranges) + 2 * s + offset + 2 * uint64_t(end - start);
        if (!f.has(last, 2)) return fail(why, "character map range outside the file");
    }
    return true;
}

struct Glyphs {
    const Font& f;
    Table glyf;
    std::vector<uint32_t> starts;  // numGlyphs + 1 offsets into glyf
    // For each glyph, the components it names; filled by glyphSound and left empty for simple
    // outlines.
    std::vector<std::vector<unsigned>> parts;
};

// One outline: every byte the rasteriser reads of it lies inside the glyph.
bool glyphSound(Glyphs& g, unsigned index, std::string* why) {
    const Font& f = g.f;
    const uint64_t begin = g.glyf.at + uint64_t(g.starts[index]),
                   end = g.glyf.at + uint64_t(g.starts[index + 1]);
    if (begin == end) return true;  // no outline
    const std::string which = "glyph " + std::to_string(index) + ": ";
    if (end - begin < 10) return fail(why, which + "shorter than its header");
    // The count is signed: positive means a simple outline, negative a composite, and zero passes
    // with nothing more read.
    const int contours = int16_t(f.u16(begin));
    if (contours > 0) {
        const uint64_t endPts = begin + 10, instructions = endPts + 2 * uint64_t(contours);
        if (instructions + 2 > end) return fail(why, which + "contours past its end");
        unsigned last = 0;
        for (int c = 0; c < contours; ++c) {
            const unsigned e = f.u16(endPts + 2 * c);
            // Contour ends must rise strictly, so the last one is also the highest point index and
            // gives the point count.
            if (c > 0 && e <= last) return fail(why, which + "contour ends out of order");
            last = e;
        }
        // This may already lie past the end; the first turn of the flag loop catches that, as
        // there is at least one point.
        uint64_t at = instructions + 2 + f.u16(instructions);
        const unsigned points = last + 1;
        uint64_t coordBytes = 0;
        unsigned flags = 0, repeat = 0;
        for (unsigned i = 0; i < points; ++i) {
            if (repeat == 0) {
                if (at >= end) return fail(why, which + "flags past its end");
                flags = f.d[at++];
                // Bit 8 says a repeat count follows: a count of 3 makes this flag serve four
                // points in all.
                if (flags & 8) {
                    if (at >= end) return fail(why, which + "flags past its end");
                    repeat = f.d[at++];
                }
            } else {
                --repeat;
            }
            // A coordinate takes one byte if short, none if unchanged, else two. Flags 0x12 give 1
            // byte for x and 2 for y.
            coordBytes += (flags & 2) ? 1 : (flags & 16) ? 0 : 2;
            coordBytes += (flags & 4) ? 1 : (flags & 32) ? 0 : 2;
        }
        if (at + coordBytes > end) return fail(why, which + "points past its end");
        return true;
    }
    if (contours < 0) {
        uint64_t at = begin + 10;
        // Starts with the "more components" bit set so that the first component is read.
        for (unsigned flags = 0x20; flags & 0x20;) {
            if (at + 4 > end) return fail(why, which + "component past its end");
            flags = f.u16(at);
            const unsigned part = f.u16(at + 2);
            // Arguments take 4 or 2 bytes, then a scale takes 2, 4 or 8. Flags 0x2B make 4 + 4 + 2
            // = 10 bytes.
            at += 4 + ((flags & 1) ? 4 : 2);
            at += (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
            if (at > end) return fail(why, which + "component past its end");
            // Components placed by matching points are not supported by the rasteriser.
            if (!(flags & 2)) return fail(why, which + "component placed by points");
            // partsSound uses these numbers as indices, so they must stay below the glyph count.
            if (part >= g.starts.size() - 1) return fail(why, which + "component names no glyph");
            g.parts[index].push_back(part);
        }
    }
    return true;
}

// Composite glyphs are drawn by recursion: no circle, and not too deep.
bool partsSound(const Glyphs& g, std::string* why) {
    constexpr int kMaxDepth = 8;
    std::vector<int> depth(g.parts.size(), -1);  // -1: not known yet; -2: being visited
    // Depth-first walk on an explicit stack; each entry holds a glyph and the position of its next
    // component to visit.
    std::vector<std::pair<unsigned, size_t>> stack;
    for (unsigned root = 0; root < g.parts.size(); ++root) {
        if (depth[root] >= 0) continue;
        stack.assign(1, {root, 0});
        depth[root] = -2;
        while (!stack.empty()) {
            // These are references into the stack, so they must not be used after the push_back
            // below, which may move its storage.
            auto& [glyph, next] = stack.back();
            if (next < g.parts[glyph].size()) {
                const unsigned part = g.parts[glyph][next++];
                if (depth[part] == -2) return fail(why, "glyph " + std::to_string(part) + " contains itself");
                if (depth[part] == -1) {
                    if (stack.size() > kMaxDepth) return fail(why, "composite glyphs nested too deep");
                    depth[part] = -2;
                    stack.push_back({part, 0});
                }
                continue;
            }
            int d = 0;
            // All components are finished by now, so their depths are known; a glyph without
            // components gets 0.
            for (unsigned part : g.parts[glyph]) d = std::max(d, depth[part] + 1);
            // The stack test misses depths worked out under an earlier root: a glyph naming a
            // finished one of depth 8 gets 9 and fails here.
            if (d > kMaxDepth) return fail(why, "composite glyphs nested too deep");
            depth[glyph] = d;
            stack.pop_back();
        }
    }
    return true;
}

}  // namespace

bool trueTypeFontIsSound(const uint8_t* data, size_t size, std::string* why) {
    const Font f{data, size};
    if (!data || size < 12) return fail(why, "too short for a font");
    const uint32_t version = f.u32(0);
    if (version != 0x00010000 && std::memcmp(data, "true", 4) != 0)
        return fail(why, "not a single TrueType font");
    if (!f.has(12, 16 * uint64_t(f.u16(4)))) return fail(why, "table directory outside the file");
    const Table head = table(f, "head"), hhea = table(f, "hhea"), hmtx = table(f, "hmtx");
    const Table maxp = table(f, "maxp"), loca = table(f, "loca"), cmap = table(f, "cmap");
    Glyphs g{f, table(f, "glyf"), {}, {}};
    if (!head.found || !hhea.found || !hmtx.found || !maxp.found || !loca.found || !cmap.found ||
        !g.glyf.found)
        return fail(why, "a table it needs is missing or outside the file");
    // These minimum lengths cover the fixed fields read below, such as the location format at byte
    // 50 of head.
    if (head.length < 54 || hhea.length < 36 || maxp.length < 6 || cmap.length < 4)
        return fail(why, "a table shorter than its header");
    const unsigned unitsPerEm = f.u16(head.at + 18), locFormat = f.u16(head.at + 50);
    if (unitsPerEm < 16 || unitsPerEm > 16384) return fail(why, "units per em out of range");
    if (locFormat > 1) return fail(why, "unknown glyph location format");
    const unsigned glyphs = f.u16(maxp.at + 4), metrics = f.u16(hhea.at + 34);
    if (glyphs == 0 || metrics == 0) return fail(why, "no glyphs or no metrics");
    // Full metrics take 4 bytes and each glyph beyond them 2: 100 glyphs with 90 metrics need 360
    // + 20 = 380 bytes.
    if (uint64_t(hmtx.length) <
        4 * uint64_t(metrics) + (glyphs > metrics ? 2 * uint64_t(glyphs - metrics) : 0))
        return fail(why, "metrics shorter than the glyphs");
    const size_t entry = locFormat ? 4 : 2;
    if (loca.length < entry * (size_t(glyphs) + 1))
        return fail(why, "glyph locations shorter than the glyphs");
    g.starts.resize(size_t(glyphs) + 1);
    for (size_t i = 0; i <= glyphs; ++i) {
        // The short format stores half the offset, so a stored 50 means byte 100.
        g.starts[i] = locFormat ? f.u32(loca.at + 4 * i) : 2 * f.u16(loca.at + 2 * i);
        // Rising offsets within glyf keep glyphSound's end - begin from going below zero and its
        // reads within the table.
        if (g.starts[i] > g.glyf.length || (i > 0 && g.starts[i] < g.starts[i - 1]))
            return fail(why, "glyph locations out of order or outside the outlines");
    }
    g.parts.resize(glyphs);
    for (unsigned i = 0; i < glyphs; ++i)
        if (!glyphSound(g, i, why)) return false;
    // Must follow the loop above, which fills g.parts.
    if (!partsSound(g, why)) return false;

    const unsigned maps = f.u16(cmap.at + 2);
    if (4 + 8 * uint64_t(maps) > cmap.length) return fail(why, "character map records outside the table");
    bool usable = false;
    for (unsigned i = 0; i < maps; ++i) {
        const size_t rec = cmap.at + 4 + 8 * size_t(i);
        const unsigned platform = f.u16(rec), encoding = f.u16(rec + 2);
        // The maps the rasteriser may pick: Unicode, and Windows' Unicode ones.
        if (!(platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))) continue;
        const uint32_t offset = f.u32(rec + 4);
        if (offset >= cmap.length) return fail(why, "character map outside its table");
        if (!cmapSound(f, cmap.at + offset, why)) return false;
        // One sound map is enough, but an unsound one among those considered rejects the whole
        // font.
        usable = true;
    }
    if (!usable) return fail(why, "no Unicode character map");
    return true;
}

}  // namespace engine
