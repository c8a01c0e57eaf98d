#include "Manifest.h"
namespace assetgen {
void addInstrumentPictures(std::vector<Asset>&) {}
void addSongPictures(std::vector<Asset>&) {}
void addBoardPictures(std::vector<Asset>&) {}
void addAnimalPictures(std::vector<Asset>&) {}
void addSounds(std::vector<Asset>&) {}
void addSpokenClips(std::vector<Asset>&) {}
void addFonts(std::vector<Asset>&) {}
void addParticles(std::vector<Asset>&) {}
void addBird(std::vector<Asset>&) {}
}
