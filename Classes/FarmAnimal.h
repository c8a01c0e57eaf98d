// The 14 farm animals on the farm picture.
#pragma once

#include "AnimalBoard.h"
#include "engine/core/Create.h"

class FarmAnimal : public AnimalBoard {
public:
    static engine::Scene* createScene();
    bool init() override;
    const char* typeName() const override { return "FarmAnimal"; }

    static constexpr int kAnimals = 14;
    static const AnimalInfo kTable[kAnimals];

protected:
    // Made only by the factory.
    friend FarmAnimal* engine::create<FarmAnimal>();
    FarmAnimal() : AnimalBoard(kTable, kAnimals, true) {}
};
