// Shelf packing for atlas pages: the bird's regions and the font's glyphs.
#pragma once

#include <algorithm>
#include <vector>

namespace assetgen {

// Places items in list order, in rows from the top left, one pixel of air
// around each; an item has w and h and receives x and y. Returns the height
// the rows take, air below the last included.
template <class Item>
int shelfPack(std::vector<Item>& items, int pageW) {
    int x = 1, y = 1, shelf = 0;
    for (Item& g : items) {
        if (x + g.w + 1 > pageW) {
            x = 1;
            y += shelf + 2;
            shelf = 0;
        }
        g.x = x;
        g.y = y;
        x += g.w + 2;
        shelf = std::max(shelf, g.h);
    }
    return y + shelf + 1;
}

}  // namespace assetgen
