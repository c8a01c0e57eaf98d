#include "FarmAnimal.h"

#include "engine/core/Create.h"

using namespace engine;

// The asset names are as the files are called, odd spellings included.
// clang-format off
const AnimalInfo FarmAnimal::kTable[FarmAnimal::kAnimals] = {
    {"cow_eye_open.png", "cow_eye_close.png", {600.f, 626.5f}, 23.5f, 24.5f, "cow.mp3", 1.1f, "cow1.mp3", 1.59f},
    {"sheep_eye_open.png", "sheep_eye_close.png", {689.5f, 341.f}, 68.f, 49.f, "sheep.mp3", 1.1f, "sheep1.mp3", 1.1f},
    {"hen_eye_open.png", "hen_eye_close.png", {220.f, 137.5f}, 43.5f, 32.5f, "hen.mp3", 1.1f, "hen1.mp3", 1.1f},
    {"chicken_eye_open.png", "chicken_eye_close.png", {60.5f, 97.5f}, 78.f, 24.f, "chick.mp3", 1.1f, "chick1.mp3", 1.1f},
    {"rooster_eye_open.png", "rooster_eye_close.png", {510.5f, 378.5f}, 33.f, 22.f, "rooster.mp3", 1.1f, "rooster1.mp3", 3.22f},
    {"goat_eye_open.png", "goat_eye_close.png", {431.f, 179.5f}, 46.f, 66.f, "goat.mp3", 1.1f, "goat1.mp3", 1.1f},
    {"mountain_goat__eye_open.png", "mountain_goat__eye_close.png", {858.5f, 485.5f}, 114.f, 44.5f, "mountain_goat.mp3", 1.1f, "mountain_goat1.mp3", 1.1f},
    {"duck_eye_open.png", "duck_eye_close.png", {405.f, 539.5f}, 88.f, 9.f, "duck.mp3", 1.1f, "duck1.mp3", 1.1f},
    {"pig_eye_open.png", "pig_eye_close.png", {589.5f, 516.5f}, 29.5f, 28.f, "pig.mp3", 1.1f, "pig1.mp3", 1.1f},
    {"horse_eye_open.png", "horse_eye_close.png", {854.f, 211.f}, 195.5f, 55.f, "horse.mp3", 1.1f, "horse1.mp3", 1.1f},
    {"rabbit_eye_open_001.png", "rabbit_eye_close_001.png", {655.f, 97.5f}, 39.f, 63.f, "rabbit.mp3", 1.1f, "rabbit1.mp3", 1.1f},
    {"buffalo_eye_open.png", "buffalo_eye_close.png", {144.f, 567.5f}, 210.5f, 75.f, "buffalo.mp3", 1.1f, "buffalo1.mp3", 2.0f},
    {"cat_eye_open.png", "cat_eye_close.png", {276.5f, 411.f}, 67.5f, 70.5f, "cat.mp3", 1.1f, "cat1.mp3", 1.1f},
    {"dog_eye_open.png", "dog_eye_close.png", {97.f, 306.5f}, 113.5f, 85.5f, "dog.mp3", 1.1f, "dog1.mp3", 1.1f},
};
// clang-format on

Scene* FarmAnimal::createScene() { return createSceneWith<FarmAnimal>(); }

bool FarmAnimal::init() {
    if (!LearningBoard::init()) return false;
    build("farm_animal_bg.png");
    return true;
}
