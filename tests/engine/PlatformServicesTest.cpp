// Platform services: what each records in the journal, the message-box hook
// and the writable directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/backend/WindowMessageBox.h"
#include "engine/core/Director.h"
#include "engine/core/Journal.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

using namespace engine;

namespace {

// Sets or unsets one environment variable for a scope and puts back what was there. The had flag
// keeps a variable that was unset apart from one that was set but empty, so each is restored as it
// was.
struct EnvGuard {
    std::string name, old;
    bool had;
    EnvGuard(const char* n, const char* value) : name(n) {
        // The old value is copied before the change, because setenv and unsetenv may invalidate
        // the pointer getenv returned.
        const char* o = std::getenv(n);
        had = o != nullptr;
        if (had) old = o;
        // A null value means the variable is to be absent, which is a different case from an empty
        // string.
        if (value) {
            setenv(n, value, 1);
        } else {
            unsetenv(n);
        }
    }
    ~EnvGuard() {
        if (had) {
            setenv(name.c_str(), old.c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
};

class PlatformTest : public ::testing::Test {
protected:
    // Log and journal are shared by all tests in the process, so both are emptied here; the tests
    // below count their entries from zero.
    void SetUp() override {
        Log::setQuiet(true);
        Log::clear();
        Journal::clear();
        // mkdtemp writes the generated name into its argument, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/wimbrel-platform-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        // The directory setting and the message-box handler outlive the test object. The handlers
        // set below capture test locals by reference, so they must be dropped before another test
        // can call them.
        Platform::setWritableDirectory("");
        Platform::setMessageBoxHandler({});
        std::filesystem::remove_all(dir);
        Director::destroyInstance();
    }
    std::string dir;
};

TEST_F(PlatformTest, EachServiceIsJournaledWithItsFields) {
    // One service call, the journal event name it must produce and the fields that event must
    // carry.
    struct Case {
        std::function<void()> call;
        std::string ev;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    const Case cases[] = {
        {[] { Platform::initRating(); }, "rate", {{"action", "init"}}},
        {[] { Platform::setAnalyticsUserProperty("Wimbrel", ""); },
         "analytics",
         {{"kind", "user-property"}, {"name", "Wimbrel"}, {"value", ""}}},
        {[] { Platform::setAnalyticsScreen("Lorimel : MainScreen"); },
         "analytics",
         {{"kind", "screen"}, {"name", "Lorimel : MainScreen"}}},
        {[] { Platform::showRatingPrompt(); }, "rate", {{"action", "prompt"}}},
        {[] { Platform::messageBox("Share", "Saved \"my_image.jpg\"\n"); },
         "message-box",
         {{"title", "Share"}, {"text", "Saved \"my_image.jpg\"\n"}}},
        {[] { Platform::recordHostCall("OpenShareActivityWithScore", "(J)V 42"); },
         "host",
         {{"call", "OpenShareActivityWithScore"}, {"args", "(J)V 42"}}},
    };
    Director* director = Director::getInstance();
    std::vector<double> times;
    for (const Case& c : cases) {
        // The time is noted before the call and the clock moves half a second after it, so each
        // event has its own expected time and a wrong stamp is noticed.
        times.push_back(director->time());
        c.call();
        director->advance(0.5);
    }
    std::vector<JournalEvent> events;
    // Log lines can appear in the journal too; they are filtered out so that the remaining events
    // pair up with the cases by index.
    for (const JournalEvent& e : Journal::events())
        if (e.ev != "log") events.push_back(e);
    // Must stop the test on a mismatch, since the loop below indexes cases with the position in
    // events.
    ASSERT_EQ(events.size(), std::size(cases));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(cases[i].ev);
        EXPECT_EQ(events[i].ev, cases[i].ev);
        EXPECT_NEAR(events[i].t, times[i], 1e-9);
        for (const auto& [key, value] : cases[i].fields) {
            // Presence is checked apart from the value, because an empty value is legitimate: the
            // user-property case expects a "value" field holding "".
            ASSERT_NE(events[i].get(key), nullptr) << key;
            EXPECT_EQ(events[i].getString(key), value) << key;
        }
    }
    // The screen name is still readable after the later, unrelated calls.
    EXPECT_EQ(Platform::analyticsScreen(), "Lorimel : MainScreen");
}

// A backend's page dialog shows the rating prompt; it is journaled with or without one.
TEST_F(PlatformTest, RatingPromptGoesToTheBackendsHandler) {
    int shown = 0;
    Platform::setRatingPromptHandler([&] { ++shown; });
    Platform::showRatingPrompt();
    EXPECT_EQ(shown, 1);
    // An empty handler uninstalls the first one: the second prompt leaves the counter at 1 but
    // still adds a second "rate" event.
    Platform::setRatingPromptHandler({});
    Platform::showRatingPrompt();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Journal::eventsOf("rate").size(), 2u);
}

TEST_F(PlatformTest, MessageBoxGoesToTheWindowWhenOneIsThereElseToTheLog) {
    // No handler is installed at this point, so the text must turn up in the log as title, colon
    // and text.
    Platform::messageBox("Oops", "no window");
    bool logged = false;
    for (const LogLine& l : Log::lines())
        logged = logged || l.text.find("Oops: no window") != std::string::npos;
    EXPECT_TRUE(logged);

    std::vector<std::string> shown;
    Platform::setMessageBoxHandler(
        [&](const std::string& t, const std::string& x) { shown.push_back(t + "|" + x); });
    Log::clear();
    Platform::messageBox("Hello", "with window");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Hello|with window");
    EXPECT_EQ(Journal::eventsOf("message-box").size(), 2u);  // journaled either way
}

// In a window the rating prompt is a message box asking for a rating; with
// no window backend it is only journaled.
TEST_F(PlatformTest, RatingPromptIsAMessageBoxInAWindow) {
    std::vector<std::string> shown;
    installWindowMessageBox();
    // Replaces the message-box handler after the window's hooks are installed, so the prompt's box
    // is recorded in shown. The order matters: the recorder has to be the handler in force when
    // the prompt runs.
    Platform::setMessageBoxHandler(
        [&](const std::string& t, const std::string& x) { shown.push_back(t + "|" + x); });
    Platform::showRatingPrompt();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::string(kRatingTitle) + "|" + kRatingText);
    const auto boxes = Journal::eventsOf("message-box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].getString("title"), kRatingTitle);
    EXPECT_EQ(Journal::eventsOf("rate").size(), 1u);

    // With the hooks removed the second prompt opens no box: the box counts stay at 1 while "rate"
    // events go from 1 to 2.
    removeWindowMessageBox();
    Platform::showRatingPrompt();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(Journal::eventsOf("message-box").size(), 1u);
    EXPECT_EQ(Journal::eventsOf("rate").size(), 2u);
}

TEST_F(PlatformTest, WritableDirectoryFollowsXdgThenHomeAndIsCreated) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/XDG", "/HOME", "/XDG/wimbrel/"},
        {nullptr, "/HOME", "/HOME/.local/share/wimbrel/"},
        {"", "/HOME", "/HOME/.local/share/wimbrel/"},
        {"relative/dir", "/HOME", "/HOME/.local/share/wimbrel/"},  // XDG paths must be absolute
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.xdg ? c.xdg : "(unset)"));
        // Absolute paths are moved under the test's temporary directory, so "/XDG" becomes dir +
        // "/XDG". A relative path is passed unchanged, because a prefix would make it absolute and
        // defeat the case.
        std::string xdg = c.xdg && c.xdg[0] == '/' ? dir + c.xdg : (c.xdg ? c.xdg : "");
        // Both guards live for one iteration, so the environment is restored before the next case
        // sets its own.
        EnvGuard x("XDG_DATA_HOME", c.xdg ? xdg.c_str() : nullptr);
        std::string home = dir + c.home;
        EnvGuard h("HOME", home.c_str());
        Platform::setWritableDirectory("");  // forget the cached answer
        std::string got = Platform::writableDirectory();
        // The trailing slash is part of the result; the probe file's path below is formed by plain
        // concatenation.
        EXPECT_EQ(got, dir + c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(got));
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is looked for.
        std::ofstream(got + "probe.txt") << "ok";
        EXPECT_TRUE(std::filesystem::exists(got + "probe.txt"));
    }
}

TEST_F(PlatformTest, WritableDirectoryOverrideAndFailure) {
    // Given without a trailing slash and with two levels that don't exist yet: the slash is added
    // and both levels are created.
    Platform::setWritableDirectory(dir + "/custom/nested");
    EXPECT_EQ(Platform::writableDirectory(), dir + "/custom/nested/");
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/custom/nested"));

    // A regular file in the parent's place makes creation fail whatever the user's permissions,
    // even for root.
    std::ofstream(dir + "/file") << "a file where a folder should be";
    Platform::setWritableDirectory(dir + "/file/sub");
    // On failure the current directory is the fallback, and the one request leaves exactly one log
    // line.
    EXPECT_EQ(Platform::writableDirectory(), "./");
    int lines = 0;
    for (const LogLine& l : Log::lines())
        if (l.text.find("platform: cannot create writable directory") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

}  // namespace
