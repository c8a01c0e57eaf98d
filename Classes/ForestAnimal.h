// The 20 wild animals on the jungle picture. Reached only from the farm board.
#pragma once

#include "AnimalBoard.h"
#include "engine/core/Create.h"

class ForestAnimal : public AnimalBoard {
public:
    static engine::Scene* createScene();
    bool init() override;
    const char* typeName() const override { return "ForestAnimal"; }

    static constexpr int kAnimals = 20;
    static const AnimalInfo kTable[kAnimals];

protected:
    // Made only by the factory.
    friend ForestAnimal* engine::create<ForestAnimal>();
    ForestAnimal() : AnimalBoard(kTable, kAnimals, false) {}
    // Here the find button silences the board before it asks.
    bool findStopsEverything() const override { return true; }
};
