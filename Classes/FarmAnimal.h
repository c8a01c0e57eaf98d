// The 14 farm animals on the farm picture.
#pragma once

#include "AnimalBoard.h"

class FarmAnimal : public AnimalBoard {
public:
    static engine::Scene* createScene();
    static FarmAnimal* create();
    bool init() override;
    const char* typeName() const override { return "FarmAnimal"; }

    static constexpr int kAnimals = 14;
    static const AnimalInfo kTable[kAnimals];

protected:
    FarmAnimal() : AnimalBoard(kTable, kAnimals, true) {}
};
