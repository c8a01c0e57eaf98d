// The table of screens holds together: each row's factory makes the screen
// the row names, every level code opens its row's screen and every menu
// button the screen it promises, so a new row is tested by being there.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "GameFixture.h"
#include "GameGlobals.h"
#include "LoadingScreen.h"
#include "MainScreen.h"
#include "Screens.h"

namespace {

class ScreenTableTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        launch({1024.f, 768.f}, /*drawing=*/false);
    }
    // Long enough for a loading screen and a fade.
    void settle() { advance(LoadingScreen::kWaitSeconds + 1.0); }
};

TEST(ScreenTable, CodesKeysAndNamesAreUniqueAndEveryReferenceNamesARow) {
    std::set<int> levels;
    std::set<std::string> keys, names;
    for (const ScreenRow& row : screens()) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(names.insert(row.name).second) << "a second row of that name";
        if (row.level != 0) {
            EXPECT_TRUE(levels.insert(row.level).second) << "level " << row.level << " taken twice";
            EXPECT_NE(row.create, nullptr) << "a level code opens nothing";
            EXPECT_EQ(screenOfLevel(row.level), &row);
        }
        if (row.button.file) {
            ASSERT_NE(row.button.key, nullptr);
            EXPECT_TRUE(keys.insert(row.button.key).second) << row.button.key;
            EXPECT_TRUE(row.level != 0 || row.button.via) << "a button must open something";
            if (row.button.via) {
                ASSERT_NE(findScreen(row.button.via), nullptr) << row.button.via;
                EXPECT_NE(findScreen(row.button.via)->create, nullptr);
            }
        }
        for (const TourTap& t : row.tour) {
            if (*t.expect) {
                EXPECT_NE(findScreen(t.expect), nullptr) << t.expect;
            }
        }
        if (row.keys.patterns) {
            EXPECT_GT(row.keys.pieces, 0);
        }
    }
    EXPECT_EQ(screenOfLevel(unknownLevel()), nullptr);
    EXPECT_EQ(screenOfLevel(0), nullptr);
}

TEST_F(ScreenTableTest, EveryFactoryMakesTheScreenItsRowNames) {
    for (const ScreenRow& row : screens()) {
        if (!row.create) continue;
        SCOPED_TRACE(row.name);
        director()->replaceScene(row.create());
        frames(1);
        EXPECT_EQ(screenType(), row.name);
    }
}

TEST_F(ScreenTableTest, EveryLevelCodeOpensItsScreenFromTheLoadingScreen) {
    for (const ScreenRow& row : screens()) {
        if (row.level == 0) continue;
        SCOPED_TRACE(row.name);
        WhichLevel = row.level;
        director()->replaceScene(LoadingScreen::createScene());
        frames(1);
        ASSERT_EQ(screenType(), "LoadingScreen");
        settle();
        EXPECT_EQ(screenType(), row.name);
    }
}

TEST_F(ScreenTableTest, EveryMenuButtonOpensWhatItsRowSays) {
    for (const ScreenRow& row : screens()) {
        if (!row.button.file) continue;
        SCOPED_TRACE(row.name);
        director()->replaceScene(MainScreen::createScene());
        frames(1);
        auto* menu = dynamic_cast<MainScreen*>(screen());
        ASSERT_NE(menu, nullptr);
        engine::Sprite* button = menu->levelButton(row.button.key);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getFileName(), row.button.file);
        tapNode(button);
        frames(1);
        if (row.button.via) {
            EXPECT_EQ(screenType(), row.button.via);
        } else {
            EXPECT_EQ(WhichLevel, row.level);
            EXPECT_EQ(screenType(), "LoadingScreen");
            settle();
            EXPECT_EQ(screenType(), row.name);
        }
    }
}

}  // namespace
