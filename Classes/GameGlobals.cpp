#include "GameGlobals.h"

int32_t WhichLevel = 0;
int32_t WhichObject = 0;
int32_t WhichRams = 1;
int32_t TotalTap = 0;
int32_t WhichSongLayer = 0;
bool IsBgMusic = true;
bool isEffectOn = true;
bool IsBgMusicPlayScene = false;
bool isIphone = false;
float I5Width = 0.0f;

void ResetGameGlobals() {
    WhichLevel = 0;
    WhichObject = 0;
    WhichRams = 1;
    TotalTap = 0;
    WhichSongLayer = 0;
    IsBgMusic = true;
    isEffectOn = true;
    IsBgMusicPlayScene = false;
    isIphone = false;
    I5Width = 0.0f;
}
