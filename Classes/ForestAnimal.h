// The 20 wild animals on the jungle picture. Reached only from the farm board.
#pragma once

#include "AnimalBoard.h"

class ForestAnimal : public AnimalBoard {
public:
    static engine::Scene* createScene();
    static ForestAnimal* create();
    bool init() override;
    const char* typeName() const override { return "ForestAnimal"; }

    static constexpr int kAnimals = 20;
    static const AnimalInfo kTable[kAnimals];

protected:
    ForestAnimal() : AnimalBoard(kTable, kAnimals, false) {}
    // Here the find button silences the board before it asks.
    bool findStopsEverything() const override { return true; }
};
