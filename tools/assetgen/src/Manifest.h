// The single list of asset files: every file the game loads by name, with what
// it shows or says and how to make it. `assetgen --list` prints the names.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace assetgen {

enum class AssetKind { Picture, Sound, Font, Particles, Skeleton, Text };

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

    std::string bytes() const;
};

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
std::string fmt(const char* pattern, int n);

}  // namespace assetgen
