#include "ForestAnimal.h"

#include "engine/core/Create.h"

using namespace engine;

namespace {

// Every forest clip gets 1.1 s but the wolf's howl.
constexpr float kSlot = 1.1f;

}  // namespace

// The asset names are as the files are called, odd spellings included.
// clang-format off
const AnimalInfo ForestAnimal::kTable[ForestAnimal::kAnimals] = {
    {"elephant_eye_open.png", "elephant_eye_close.png", {350.036f, 532.38f}, 130.55f, 30.014f, "elephant.mp3", kSlot, "elephant1.mp3", kSlot},
    {"tiger_eye_open.png", "tiger_eye_close.png", {861.912f, 162.302f}, 38.367f, 35.422f, "tiger.mp3", kSlot, "tiger1.mp3", kSlot},
    {"lion_eye_open.png", "lion_eye_close.png", {629.68f, 134.536f}, 61.723f, 51.254f, "lion.mp3", kSlot, "lion1.mp3", kSlot},
    {"perrot_eye_open.png", "perrot_eye_close.png", {297.707f, 701.238f}, 40.054f, 5.19f, "bird.mp3", kSlot, "bird1.mp3", kSlot},
    {"snake_eye_open.png", "snake_eye_close.png", {964.835f, 440.874f}, 55.475f, 6.914f, "snake.mp3", kSlot, "snake1.mp3", kSlot},
    {"rabbit_eye_open.png", "rabbit_eye_close.png", {171.197f, 452.24f}, 48.094f, 29.205f, "rabbit.mp3", kSlot, "rabbit1.mp3", kSlot},
    {"zebra_eye_open.png", "zebra_eye_close.png", {191.859f, 550.679f}, 103.434f, 12.906f, "zebra.mp3", kSlot, "zebra1.mp3", kSlot},
    {"panda_eye_open.png", "panda_eye_close.png", {545.376f, 426.861f}, 67.618f, 46.109f, "panda.mp3", kSlot, "panda1.mp3", kSlot},
    {"monkey_eye_open.png", "monkey_eye_close.png", {866.553f, 529.566f}, 39.412f, 18.365f, "monkey.mp3", kSlot, "monkey1.mp3", kSlot},
    {"giraffe_eye_open.png", "giraffe_eye_close.png", {710.675f, 575.974f}, 20.538f, 16.386f, "giraffe.mp3", kSlot, "giraffe1.mp3", kSlot},
    {"squirrel_eye_open.png", "squirrel_eye_close.png", {56.302f, 444.511f}, 80.164f, 24.885f, "squirrel.mp3", kSlot, "squirrel1.mp3", kSlot},
    {"bear_eye_open.png", "bear_eye_close.png", {440.813f, 142.378f}, 135.354f, 41.815f, "bear.mp3", kSlot, "bear1.mp3", kSlot},
    {"child-deer_eye_open.png", "child-deer_eye_close.png", {797.084f, 489.747f}, 18.883f, 38.343f, "baby_deer.mp3", kSlot, "baby_deer1.mp3", kSlot},
    {"kangaroo_eye_open.png", "kangaroo_eye_close.png", {740.244f, 348.118f}, 21.897f, 22.257f, "kangroo.mp3", kSlot, "kangroo1.mp3", kSlot},
    {"leppard_eye_open.png", "leppard_eye_close.png", {174.873f, 156.411f}, 268.578f, 26.015f, "leopard.mp3", kSlot, "leopard1.mp3", kSlot},
    {"wolf_eye_open.png", "wolf_eye_close.png", {115.647f, 318.067f}, 188.965f, 23.279f, "wolf.mp3", kSlot, "wolf1.mp3", 3.1f},
    {"deer_eye_open.png", "deer_eye_close.png", {873.188f, 351.113f}, 26.824f, 43.946f, "reindeer.mp3", kSlot, "reindeer1.mp3", kSlot},
    {"rhino_eye_open.png", "rhino_eye_close.png", {348.229f, 367.633f}, 184.336f, 56.249f, "rhino.mp3", kSlot, "rhino1.mp3", kSlot},
    {"hippopotamus_eye_open.png", "hippopotamus_eye_close.png", {555.464f, 559.87f}, 167.724f, 47.997f, "hippo.mp3", kSlot, "hippo1.mp3", kSlot},
    {"echidna_eye_open.png", "echidna_eye_close.png", {573.303f, 320.59f}, 69.671f, 76.923f, "echidna.mp3", kSlot, "echidna1.mp3", kSlot},
};
// clang-format on

Scene* ForestAnimal::createScene() { return createSceneWith<ForestAnimal>(); }

bool ForestAnimal::init() {
    if (!LearningBoard::init()) return false;
    build("jungle_bg.png");
    return true;
}
