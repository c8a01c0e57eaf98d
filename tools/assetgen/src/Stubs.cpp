#include "Manifest.h"
namespace assetgen {
void addSounds(std::vector<Asset>&) {}
void addSpokenClips(std::vector<Asset>&) {}
}
