// The fast PNG reader against files built here row by row: every filter
// type, RGBA and RGB, odd sizes; it reads them exactly as libpng does, and
// leaves every other kind of file, and every damaged one, to libpng.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/PngDecoder.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureAtlas.h"

using namespace engine;

namespace {

// PNG stores numbers with the high byte first. The shift runs 24, 16, 8, 0, so 1024 is appended as
// 0, 0, 4, 0.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// The length counts the body alone, while the checksum covers the type and the body, which is why
// the two are joined before it is taken. An empty body, as IEND has, still makes a chunk of 12
// bytes.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    put32(out, uint32_t(body.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, libdeflate_crc32(0, typed.data(), typed.size()));
}

// Ties go to a, then b, then c, the order PNG fixes; any other would give bytes a reader undoes
// wrongly. With a = 0, b = 15, c = 10, p is 5 and the distances are 5, 10, 5, so the result is a,
// 0, and not c.
uint8_t paethOf(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

struct PngFile {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> rgba;  // what it holds, straight RGBA
};

// A w x h picture of `channels` (4 RGBA, 3 RGB), row y filtered with
// filterOf(y); colour type, bit depth and interlace as given.
PngFile makePng(int w, int h, int channels, int (*filterOf)(int), uint32_t seed, int idatPieces = 3) {
    PngFile f;
    std::vector<uint8_t> px(size_t(w) * size_t(h) * size_t(channels));
    uint32_t r = seed;
    for (size_t i = 0; i < px.size(); ++i) {
        // The unsigned product wraps, so a seed gives the same picture on each run. The ramp
        // reaches 180 and r >> 28 adds at most 15, so no byte exceeds 195: an RGBA picture made
        // here has no opaque pixel.
        r = r * 1664525u + 1013904223u;
        // Smooth with some noise, so every predictor has work to do.
        px[i] = uint8_t((i % 7) * 30 + (r >> 28));
    }
    // The expected pixels come from the values before filtering, not from a decoder. An RGB
    // picture gets alpha 255.
    f.rgba.resize(size_t(w) * size_t(h) * 4);
    for (size_t p = 0; p < size_t(w) * size_t(h); ++p)
        for (int c = 0; c < 4; ++c)
            f.rgba[p * 4 + size_t(c)] = c < channels ? px[p * size_t(channels) + size_t(c)] : 255;

    const size_t stride = size_t(w) * size_t(channels);
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        // The type is written as it comes, even one PNG does not define. Such a row keeps pred at
        // 0 and goes out unfiltered, which is how the unknown filter case below gets its file.
        const int type = filterOf(y);
        raw.push_back(uint8_t(type));
        const uint8_t* row = &px[size_t(y) * stride];
        // The row above the first counts as zeros, and so do the bytes left of the first pixel.
        // The left neighbour is one whole pixel back, 4 or 3 bytes, so a channel is predicted from
        // the same channel.
        const uint8_t* up = y > 0 ? row - stride : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= size_t(channels) ? row[i - size_t(channels)] : 0;
            const int b = up ? up[i] : 0;
            const int c = up && i >= size_t(channels) ? up[i - size_t(channels)] : 0;
            int pred = 0;
            if (type == 1) pred = a;
            if (type == 2) pred = b;
            if (type == 3) pred = (a + b) >> 1;
            if (type == 4) pred = paethOf(a, b, c);
            // The difference is kept modulo 256: a byte 5 predicted as 10 is stored as 251, and
            // the reader's 251 + 10 = 261 wraps back to 5.
            raw.push_back(uint8_t(row[i] - pred));
        }
    }
    libdeflate_compressor* z = libdeflate_alloc_compressor(6);
    // The bound is the largest the stream can get, so the compression cannot run out of room; the
    // buffer is then cut to the bytes really written.
    std::vector<uint8_t> packed(libdeflate_zlib_compress_bound(z, raw.size()));
    packed.resize(libdeflate_zlib_compress(z, raw.data(), raw.size(), packed.data(), packed.size()));
    libdeflate_free_compressor(z);

    const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    f.bytes.assign(signature, signature + 8);
    std::vector<uint8_t> ihdr;
    put32(ihdr, uint32_t(w));
    put32(ihdr, uint32_t(h));
    // Bit depth 8, colour type 6 for RGBA or 2 for RGB, then compression, filter method and
    // interlace, all 0.
    ihdr.insert(ihdr.end(), {8, uint8_t(channels == 4 ? 6 : 2), 0, 0, 0});
    chunk(f.bytes, "IHDR", ihdr);
    // The compressed stream split over several IDAT chunks, as writers do.
    const size_t piece = packed.size() / size_t(idatPieces) + 1;
    // The + 1 in piece keeps the number of chunks within idatPieces: 100 bytes in 3 pieces go out
    // as 34, 34 and 32. With one piece the whole stream lands in a single IDAT, which the cases
    // that patch bytes at fixed offsets need.
    for (size_t at = 0; at < packed.size(); at += piece)
        chunk(f.bytes, "IDAT",
              std::vector<uint8_t>(packed.begin() + long(at),
                                   packed.begin() + long(std::min(packed.size(), at + piece))));
    chunk(f.bytes, "IEND", {});
    return f;
}

// What libpng makes of the same bytes.
std::vector<uint8_t> libpngReads(const std::vector<uint8_t>& bytes) {
    png_image img;
    std::memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return {};
    // The format is set after the header is read, which fills img with the file's own, and before
    // PNG_IMAGE_SIZE, which depends on it.
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> out(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr)) out.clear();
    png_image_free(&img);
    return out;
}

struct FilterCase {
    const char* name;
    int (*filterOf)(int);
};
// The mixed row rule gives 0, 3, 1, 4, 2 and repeats, so five rows meet every type and each
// follows a different one. The damaged files below take this entry by its index, 5, so new entries
// belong after it.
const FilterCase kFilters[] = {
    {"none", [](int) { return 0; }},  {"sub", [](int) { return 1; }},
    {"up", [](int) { return 2; }},    {"average", [](int) { return 3; }},
    {"paeth", [](int) { return 4; }}, {"mixed", [](int y) { return (y * 3) % 5; }},
};

struct SizeCase {
    int w, h;
};
// In 1 x 1 no byte has a neighbour. The odd widths give rows that are no multiple of 16 bytes,
// such as 7 RGB pixels in 21 bytes, so code working in wide steps has a tail to finish.
const SizeCase kSizes[] = {{1, 1}, {7, 5}, {64, 33}, {333, 17}};

TEST(RenderPng, EveryFilterAndLayoutReadsAsLibpngReadsIt) {
    for (const FilterCase& f : kFilters) {
        for (const SizeCase& s : kSizes) {
            for (int channels : {4, 3}) {
                SCOPED_TRACE(testing::Message()
                             << f.name << " " << s.w << "x" << s.h << " channels " << channels);
                const PngFile png = makePng(s.w, s.h, channels, f.filterOf, uint32_t(s.w * 31 + channels));
                Image fast;
                ASSERT_EQ(readPngFast(png.bytes.data(), png.bytes.size(), fast), PngRead::Done);
                EXPECT_EQ(fast.width, s.w);
                EXPECT_EQ(fast.height, s.h);
                EXPECT_EQ(fast.rgba, png.rgba);
                // A second witness: a filter mistake shared by makePng and the fast reader would
                // pass the comparison above but not this one.
                EXPECT_EQ(fast.rgba, libpngReads(png.bytes));
                Image viaLoader;
                ASSERT_TRUE(viaLoader.loadPNGFromMemory(png.bytes.data(), png.bytes.size()));
                EXPECT_EQ(viaLoader.rgba, png.rgba);
            }
        }
    }
}

// Decoded straight into a bordered block and premultiplied there, a picture
// comes out byte for byte as premultiplying the plain picture into a block
// does, with the same mask (none when opaque).
TEST(RenderPng, DecodingIntoABorderedBlockMatchesThePlainPicture) {
    for (const FilterCase& f : kFilters) {
        for (const SizeCase& s : kSizes) {
            for (int channels : {4, 3}) {
                for (int border : {0, 1, 2}) {
                    SCOPED_TRACE(testing::Message() << f.name << " " << s.w << "x" << s.h << " channels "
                                                    << channels << " border " << border);
                    PngFile png = makePng(s.w, s.h, channels, f.filterOf, uint32_t(s.w * 17 + channels));
                    std::vector<uint8_t> block;
                    int w = 0, h = 0;
                    ASSERT_EQ(readPngFastBordered(png.bytes.data(), png.bytes.size(), border, block, &w, &h),
                              PngRead::Done);
                    ASSERT_EQ(w, s.w);
                    ASSERT_EQ(h, s.h);
                    // The border lies on both sides of a row and above and below the picture: 7 x
                    // 5 with border 2 is 11 pixels, 44 bytes, by 9 rows, 396 bytes in all.
                    const size_t stride = size_t(w + 2 * border) * 4;
                    ASSERT_EQ(block.size(), stride * size_t(h + 2 * border));
                    // The straight pixels have to be compared now, since premultiplyBlockInPlace
                    // overwrites them. Only the picture's own area is looked at here; the border
                    // is checked with the whole block at the end.
                    for (int y = 0; y < h; ++y)
                        ASSERT_EQ(std::memcmp(&block[size_t(y + border) * stride + size_t(border) * 4],
                                              &png.rgba[size_t(y) * size_t(w) * 4], size_t(w) * 4),
                                  0)
                            << "straight row " << y;

                    Image plain;
                    plain.width = w;
                    plain.height = h;
                    plain.rgba = png.rgba;
                    std::vector<uint8_t> expect(block.size()), expectAlpha(size_t(w) * size_t(h));
                    const bool opaque =
                        premultiplyPicture(plain, expect.data(), stride, border, expectAlpha.data());
                    std::vector<uint8_t> alpha;
                    // Both answers occur: RGB pictures are opaque and must leave the mask empty,
                    // RGBA ones never are, their alpha being at most 195.
                    EXPECT_EQ(premultiplyBlockInPlace(block.data(), w, h, border, alpha), opaque);
                    EXPECT_EQ(block, expect);
                    EXPECT_EQ(alpha, opaque ? std::vector<uint8_t>() : expectAlpha);
                }
            }
        }
    }
}

// The mask starts with the first row that is not opaque; the rows above it
// read 255.
TEST(RenderPng, APictureOpaqueAtTheTopHasItsMaskFromTheFirstRow) {
    const int w = 5, h = 4, b = 1;
    const size_t stride = size_t(w + 2 * b) * 4;
    // Every byte starts at 200, border included; the loop then sets only the alphas inside, 255 in
    // rows 0 and 1 and 100 in rows 2 and 3.
    std::vector<uint8_t> block(stride * size_t(h + 2 * b), 200);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            block[size_t(y + b) * stride + size_t(x + b) * 4 + 3] = y >= 2 ? 100 : 255;
    std::vector<uint8_t> alpha;
    EXPECT_FALSE(premultiplyBlockInPlace(block.data(), w, h, b, alpha));
    ASSERT_EQ(alpha.size(), size_t(w * h));
    for (int y = 0; y < h; ++y) EXPECT_EQ(alpha[size_t(y * w)], y >= 2 ? 100 : 255) << "row " << y;
    // First pixel of the last row: 200 at alpha 100 is 78.43, and the formula rounds to the
    // nearest, 40255 / 510 = 78.
    EXPECT_EQ(block[size_t(3 + b) * stride + size_t(b) * 4], (200 * 100 * 2 + 255) / 510);
}

// What the loader must do once the fast reader has declined: fail with a reason and no pixels, or
// load. For MayRead the result is not checked, only that the call returns.
enum class Libpng { Rejects, Reads, MayRead };

// A file libpng writes itself: 16 bits a channel, or interlaced.
std::vector<uint8_t> libpngWrites(bool sixteenBit, bool interlaced) {
    png_image img;
    std::memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    img.width = 9;
    img.height = 6;
    img.format = sixteenBit ? PNG_FORMAT_LINEAR_RGB_ALPHA : PNG_FORMAT_RGBA;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(img), 0x5a);
    png_alloc_size_t size = 0;
    // With no buffer given, this call only works out the size; the second one writes and sets size
    // to the bytes used.
    EXPECT_TRUE(png_image_write_get_memory_size(img, size, 0, px.data(), 0, nullptr));
    std::vector<uint8_t> bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&img, bytes.data(), &size, 0, px.data(), 0, nullptr));
    bytes.resize(size);
    if (interlaced) {
        // The header's interlace byte, with its checksum made to match.
        bytes[8 + 8 + 12] = 1;
        // The checksum covers the type at 12 and the 13 header bytes after it, 17 in all, and is
        // stored at 29. The rows themselves stay in plain order, so only the header says
        // interlaced.
        const uint32_t crc = libdeflate_crc32(0, &bytes[12], 17);
        for (int i = 0; i < 4; ++i) bytes[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    }
    return bytes;
}

struct OtherCase {
    const char* name;
    std::vector<uint8_t> (*file)();
    Libpng libpng;
};
const OtherCase kOthers[] = {
    {"checksum_of_the_header",
     [] {
         auto b = makePng(40, 30, 4, kFilters[5].filterOf, 3, 1).bytes;
         // Offset 29 is the first byte of the header's checksum, after 8 of signature, 8 of length
         // and type and 13 of body.
         b[8 + 8 + 13] ^= 1;
         return b;
     },
     Libpng::Rejects},
    {"truncated_in_the_data",
     [] {
         auto b = makePng(40, 30, 4, kFilters[5].filterOf, 3, 1).bytes;
         // The 30 bytes are the whole IEND chunk, 12, the checksum of the IDAT, 4, and the last 14
         // of the compressed stream.
         b.resize(b.size() - 30);
         return b;
     },
     Libpng::Rejects},
    {"unknown_filter_type",
     [] {
         return makePng(
                    8, 4, 4, [](int y) { return y == 2 ? 5 : 1; }, 7)
             .bytes;
     },
     Libpng::Rejects},
    {"stream_damaged_under_a_good_checksum",
     [] {
         auto b = makePng(40, 30, 4, kFilters[5].filterOf, 3, 1).bytes;
         // A byte of the one IDAT body, its chunk checksum made to match:
         // only the stream's own check can tell.
         b[41 + 4] ^= 0x40;
         // The signature and the 25 bytes of IHDR put the IDAT's length at 33, its type at 37 and
         // its body at 41. The checksum runs over type and body, hence len + 4 from 37.
         const uint32_t len =
             (uint32_t(b[33]) << 24) | (uint32_t(b[34]) << 16) | (uint32_t(b[35]) << 8) | b[36];
         const uint32_t crc = libdeflate_crc32(0, &b[37], len + 4);
         for (int i = 0; i < 4; ++i) b[41 + len + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
         return b;
     },
     Libpng::MayRead},
    {"sixteen_bit_channels", [] { return libpngWrites(true, false); }, Libpng::Reads},
    {"interlaced_header", [] { return libpngWrites(false, true); }, Libpng::MayRead},
};

TEST(RenderPng, OtherKindsAndDamagedFilesAreLeftToLibpng) {
    for (const OtherCase& c : kOthers) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = c.file();
        Image fast;
        EXPECT_EQ(readPngFast(bytes.data(), bytes.size(), fast), PngRead::NotHandled);
        Image loaded;
        std::string why;
        const bool ok = loaded.loadPNGFromMemory(bytes.data(), bytes.size(), &why);
        if (c.libpng == Libpng::Reads) {
            EXPECT_TRUE(ok) << why;
            EXPECT_EQ(loaded.width, 9);
        } else if (c.libpng == Libpng::Rejects) {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(why.empty());
            EXPECT_TRUE(loaded.rgba.empty());
        }
    }
}

// ---- what a picture may cost ---------------------------------------------------

// A file whose header claims w x h (colour type and depth as given) over
// pixel data `raw` bytes long (zeros), packed as tight as deflate can.
std::vector<uint8_t> claiming(uint32_t w, uint32_t h, size_t raw, uint8_t colour = 6, uint8_t depth = 8) {
    // The data's length is independent of w and h, so the header can claim more than there is.
    // Given (bytes per row + 1) * h zeros the file is a true picture, since a zero filter byte
    // means none.
    const std::vector<uint8_t> zeros(raw, 0);
    libdeflate_compressor* z = libdeflate_alloc_compressor(12);
    std::vector<uint8_t> packed(libdeflate_zlib_compress_bound(z, zeros.size()));
    packed.resize(libdeflate_zlib_compress(z, zeros.data(), zeros.size(), packed.data(), packed.size()));
    libdeflate_free_compressor(z);
    const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    std::vector<uint8_t> f(signature, signature + 8);
    std::vector<uint8_t> ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    ihdr.insert(ihdr.end(), {depth, colour, 0, 0, 0});
    chunk(f, "IHDR", ihdr);
    chunk(f, "IDAT", packed);
    chunk(f, "IEND", {});
    return f;
}

struct CostCase {
    const char* name;
    std::vector<uint8_t> file;
    const char* error;  // nullptr: it loads
};

// Refused from the header and the file's size, before anything the size
// of the claim is allocated; real pictures up to the limit still load.
TEST(RenderPng, APictureThatCannotBeWhatItClaimsIsRefusedUpFront) {
    // Each refusal isolates one rule: 4097 x 16 has all its data and few pixels, so only its side
    // is at fault, while 4096 x 2049 is one row over 4096 x 2048, which loads. At 1 bit a pixel
    // 2048 pixels take 256 bytes, plus the filter byte.
    const CostCase cases[] = {
        {"the old limit from 69 bytes", claiming(16384, 16384, 10), "out of range"},
        {"a side over 4096", claiming(4097, 16, (4097 * 4 + 1) * 16), "out of range"},
        {"over 8 megapixels", claiming(4096, 2049, 10), "out of range"},
        {"4000 x 2000 from 69 bytes", claiming(4000, 2000, 10), "file too small"},
        {"a palette picture from too little", claiming(4000, 2000, 10, 3, 1), "file too small"},
        {"4096 x 2048 of one colour", claiming(4096, 2048, (4096 * 4 + 1) * 2048), nullptr},
        {"2048 x 2048 of one colour, 1 bit grey", claiming(2048, 2048, (2048 / 8 + 1) * 2048, 0, 1), nullptr},
    };
    for (const CostCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(pngClaimFitsFile(c.file.data(), c.file.size(), &why), c.error == nullptr) << why;
        Image img;
        why.clear();
        const bool ok = img.loadPNGFromMemory(c.file.data(), c.file.size(), &why);
        if (c.error) {
            EXPECT_FALSE(ok);
            EXPECT_NE(why.find(c.error), std::string::npos) << why;
            int w = 0, h = 0;
            // The other ways in must refuse too, so that a caller who skips the loader meets the
            // same limits.
            EXPECT_FALSE(pngReadsFast(c.file.data(), c.file.size(), &w, &h));
            Image direct;
            EXPECT_FALSE(readPngWithLibpng(c.file.data(), c.file.size(), direct, &why));
        } else {
            EXPECT_TRUE(ok) << why;
            EXPECT_GT(img.width, 0);
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
// The others are asked through __has_feature in an #if of its own, because a compiler without it
// could not parse the call even beside a defined() test.
#define WIMBREL_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define WIMBREL_TEST_SANITIZED 1
#endif
#endif

// A picture that fits the limits but not in the memory left is the
// placeholder and one line, as a damaged file is: never an abort.
TEST(RenderPng, APictureThereIsNoMemoryForIsThePlaceholder) {
#ifdef WIMBREL_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve the address space this test limits";
#else
    const std::string dir = "/tmp/wimbrel-png-oom-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::vector<uint8_t> big = claiming(4096, 2048, (4096 * 4 + 1) * 2048);  // 32 MB decoded
    {
        // The braces close the stream, so the whole file is written before the child reads it.
        std::ofstream out(dir + "/big.png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(big.data()), std::streamsize(big.size()));
    }
    // The limit goes on a child process because it would otherwise stay for the tests that follow,
    // and because an abort there shows up as a signal instead of ending the run.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log::setQuiet(true);
        Log::clear();
        TextureCache cache;
        TextureCache::setSearchPath(dir);
        long pages = 0;
        // The first number in statm is the size of the address space in pages, the quantity
        // RLIMIT_AS limits. The picture needs 4096 * 2048 * 4 bytes, 32 MB, against the 12 MB left
        // over.
        std::ifstream("/proc/self/statm") >> pages;
        // Room for the file and the small things, not for the picture.
        const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(12) << 20);
        const struct rlimit rl = {limit, limit};
        if (::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(3);
        Texture2D* t = cache.addImage("big.png");
        int lines = 0;
        for (const LogLine& l : Log::lines())
            lines += l.text.find("texture: cannot load big.png: out of memory") != std::string::npos;
        ::_exit(t && t->isPlaceholder() && lines == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Removed before the assertions, which would return early and leave the folder behind.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
