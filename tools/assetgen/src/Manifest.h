// The single list of asset files: every file the game loads by name, with what
// it shows or says and how to make it. `assetgen --list` prints the names.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "NumberedName.h"

namespace assetgen {

enum class AssetKind { Picture, Sound, Font, Particles, Skeleton, Text };

// Pictures, and the bitmap font's text, are also made at 2x and 3x, into the
// subfolders "2x/" and "3x/" under the same names; the game loads the set
// its screen needs. Sounds and data files exist once, at the root.
inline constexpr int kDensities[] = {1, 2, 3};

struct Asset {
    std::string name;         // file name inside the resources folder
    std::string description;  // one line: what it shows or says
    AssetKind kind = AssetKind::Picture;
    // Pictures: the size is the touch area of the sprite made from it.
    int width = 0, height = 0;
    std::function<void(cairo_t*, int w, int h)> draw;
    // Everything else: produces the file's bytes.
    std::function<std::string()> make;
    // Sounds: the longest the game lets it be heard (0 = no limit); the clip
    // is made to fit a little inside it.
    double slotSeconds = 0;
    // Spoken clips: the words a listener should hear (lower case, as the
    // recogniser's dictionary spells them) and the group of clips a child
    // tells it apart from; both empty for every other file.
    std::string heard, speechGroup;
    // Sounds: the loudness group the clip is made to, its level (dBFS by
    // loudnessDb, or LUFS when `lufs` measures it); no group: not levelled.
    std::string levelGroup;
    double level = 0;
    double (*levelMeasure)(const std::vector<float>&, int) = nullptr;
    // Files made per density by other means than `draw` (the bitmap font,
    // whose glyphs are rendered, not scaled): the bytes at a density.
    std::function<std::string(int density)> makeAt;

    bool hasDensities() const { return kind == AssetKind::Picture || bool(makeAt); }
    // Whether a file is written at `density` (1 always). A picture too big
    // for a texture at 3x is left out; the game then uses its 2x.
    bool writtenAt(int density) const;
    std::string bytes(int density = 1) const;
};

// "NAME" at 1x, "2x/NAME" and "3x/NAME" above.
std::string densityPath(const std::string& name, int density);

// Every file a generation writes, in manifest order, each asset's densities together.
struct OutputFile {
    std::string path;  // relative to the resources folder
    const Asset* asset;
    int density;
};
std::vector<OutputFile> outputFiles(const std::string& filter = "");

// The whole manifest, built once, in a fixed order.
const std::vector<Asset>& manifest();
const Asset* findAsset(const std::string& name);

// The parts that make it up, one per source file.
void addMenuPictures(std::vector<Asset>& out);
void addInstrumentPictures(std::vector<Asset>& out);
void addSongPictures(std::vector<Asset>& out);
void addSongIcons(std::vector<Asset>& out);
void addBoardPictures(std::vector<Asset>& out);
void addAnimalPictures(std::vector<Asset>& out);
void addSounds(std::vector<Asset>& out);
void addSpokenClips(std::vector<Asset>& out);
void addFonts(std::vector<Asset>& out);
void addParticles(std::vector<Asset>& out);
void addBird(std::vector<Asset>& out);

// Helpers for the tables.
Asset picture(std::string name, std::string description, int w, int h,
              std::function<void(cairo_t*, int, int)> draw);

}  // namespace assetgen
