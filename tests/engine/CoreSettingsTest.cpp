// Settings store: round trip, atomic replacement, damaged files, defaults.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "CoreTestFixture.h"
#include "engine/core/Settings.h"

namespace engine::detail {
// Test access: runs between the fsync of the temp file and the rename.
std::function<void(const std::string& tempPath)>& settingsBeforeRenameHook();
}  // namespace engine::detail

using namespace engine;
namespace fs = std::filesystem;

namespace enginetest {
namespace {

class SettingsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        char tmpl[] = "/tmp/wimbrel-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        file_ = dir_ + "/store/settings.txt";
        Settings::setPath(file_);
    }
    void TearDown() override {
        Settings::reset();
        detail::settingsBeforeRenameHook() = nullptr;
        fs::remove_all(dir_);
        CoreTest::TearDown();
    }

    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void spit(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string dir_, file_;
};

TEST_F(SettingsTest, ValuesSurviveAFlushAndReload) {
    EXPECT_EQ(Settings::keyCount(), 0);  // no file yet: an empty store
    Settings::setBoolForKey("IasAppLoadeFirstTime", true);
    Settings::setIntegerForKey("TotaleCoins", -1234567);
    Settings::setFloatForKey("ScaleRatio", 0.1f);
    Settings::setIntegerForKey("a key with spaces\nand a newline %", 7);
    ASSERT_TRUE(Settings::flush());  // creates the missing folder too
    EXPECT_TRUE(fs::exists(file_));
    EXPECT_FALSE(fs::exists(file_ + ".tmp"));

    Settings::reset();
    Settings::setPath(file_);
    EXPECT_EQ(Settings::keyCount(), 4);
    EXPECT_TRUE(Settings::getBoolForKey("IasAppLoadeFirstTime"));
    EXPECT_EQ(Settings::getIntegerForKey("TotaleCoins"), -1234567);
    EXPECT_EQ(Settings::getFloatForKey("ScaleRatio"), 0.1f);  // bit-exact
    EXPECT_EQ(Settings::getIntegerForKey("a key with spaces\nand a newline %"), 7);
    EXPECT_EQ(errorLines(), 0);

    auto writes = Journal::eventsOf("settings");
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[1].getString("key"), "TotaleCoins");
    EXPECT_EQ(writes[1].getNumber("value"), -1234567);
}

TEST_F(SettingsTest, UnknownKeysAndOtherTypesGiveTheDefault) {
    Settings::setIntegerForKey("n", 5);
    EXPECT_EQ(Settings::getIntegerForKey("missing", 42), 42);
    EXPECT_EQ(Settings::getBoolForKey("missing", true), true);
    EXPECT_EQ(Settings::getFloatForKey("n", 2.5f), 2.5f);  // stored as an integer
    EXPECT_EQ(Settings::getBoolForKey("n", false), false);
    EXPECT_FALSE(Settings::hasKey("missing"));
    EXPECT_TRUE(Settings::hasKey("n"));
    Settings::setFloatForKey("nan", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(Settings::hasKey("nan"));
    // A later set of another type replaces the value.
    Settings::setBoolForKey("n", true);
    EXPECT_EQ(Settings::getIntegerForKey("n", -1), -1);
    EXPECT_TRUE(Settings::getBoolForKey("n"));
}

TEST_F(SettingsTest, AWriteInterruptedBeforeTheRenameKeepsTheOldFile) {
    Settings::setIntegerForKey("level", 1);
    ASSERT_TRUE(Settings::flush());
    const std::string before = slurp(file_);

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child dies right before the rename, as a crash or power cut would.
        detail::settingsBeforeRenameHook() = [](const std::string&) { _exit(0); };
        Settings::setIntegerForKey("level", 2);
        Settings::setBoolForKey("extra", true);
        Settings::flush();
        _exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(slurp(file_), before);
    EXPECT_TRUE(fs::exists(file_ + ".tmp"));  // the half-done write is left behind
    Settings::reset();
    Settings::setPath(file_);
    EXPECT_EQ(Settings::getIntegerForKey("level"), 1);
    EXPECT_FALSE(Settings::hasKey("extra"));
    EXPECT_EQ(errorLines(), 0);

    // The next flush simply overwrites the stale temp file.
    spit(file_ + ".tmp", "garbage");
    Settings::setIntegerForKey("level", 3);
    ASSERT_TRUE(Settings::flush());
    Settings::reset();
    Settings::setPath(file_);
    EXPECT_EQ(Settings::getIntegerForKey("level"), 3);
    EXPECT_FALSE(fs::exists(file_ + ".tmp"));
}

struct DamageCase {
    const char* name;
    std::function<std::string(const std::string& good)> damage;
};

std::ostream& operator<<(std::ostream& os, const DamageCase& c) { return os << c.name; }

const DamageCase kDamage[] = {
    {"random bytes", [](const std::string&) { return std::string("\x89PNG\r\n\x1a\n\0\0garbage", 17); }},
    {"empty file", [](const std::string&) { return std::string(); }},
    {"cut short", [](const std::string& g) { return g.substr(0, g.size() / 2); }},
    {"last line lost", [](const std::string& g) { return g.substr(0, g.rfind("end ")); }},
    {"a value changed",
     [](const std::string& g) {
         std::string d = g;
         d[d.find(" 41")] = '7';  // "i count 41" becomes "i count741"
         return d;
     }},
    {"a digit changed",
     [](const std::string& g) {
         std::string d = g;
         d[d.find("41") + 1] = '2';
         return d;
     }},
    {"trailing junk", [](const std::string& g) { return g + "junk\n"; }},
};

class SettingsDamageTest : public SettingsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SettingsDamageTest, DamagedFileIsSetAsideAndTheStoreStartsEmpty) {
    Settings::setIntegerForKey("count", 41);
    Settings::setBoolForKey("flag", true);
    ASSERT_TRUE(Settings::flush());
    const std::string damaged = GetParam().damage(slurp(file_));
    spit(file_, damaged);

    Settings::reset();
    Log::clear();
    Settings::setPath(file_);
    EXPECT_EQ(Settings::keyCount(), 0);
    EXPECT_EQ(Settings::getIntegerForKey("count", -1), -1);
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_EQ(slurp(file_ + ".damaged"), damaged);
    ASSERT_EQ(errorLines(), 1);
    EXPECT_NE(Log::lines()[0].text.find("settings: damaged file"), std::string::npos);

    // And the store works on.
    Settings::setIntegerForKey("count", 1);
    ASSERT_TRUE(Settings::flush());
    Settings::reset();
    Settings::setPath(file_);
    EXPECT_EQ(Settings::getIntegerForKey("count"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsDamageTest, ::testing::ValuesIn(kDamage));

// The browser keeps the store in localStorage through this hook: each flush
// that reached the file hands over exactly the file's text, once; a flush
// that failed hands over nothing.
TEST_F(SettingsTest, FlushedHookHearsEachWrittenFileOnce) {
    std::vector<std::string> heard;
    Settings::setFlushedHook([&](const std::string& text) { heard.push_back(text); });
    Settings::setFloatForKey("ScaleRatio", 1.5f);
    ASSERT_TRUE(Settings::flush());
    Settings::setBoolForKey("first", true);
    ASSERT_TRUE(Settings::flush());
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1], slurp(file_));
    EXPECT_NE(heard[1].find("f ScaleRatio 1.5\n"), std::string::npos);

    spit(dir_ + "/blocker", "a file where a folder should be");
    Settings::setPath(dir_ + "/blocker/settings.txt");
    EXPECT_FALSE(Settings::flush());
    EXPECT_EQ(heard.size(), 2u);
    Settings::setFlushedHook({});
}

TEST_F(SettingsTest, UnwritablePlaceFailsWithALogLineAndKeepsValues) {
    spit(dir_ + "/blocker", "a file where a folder should be");
    Settings::setPath(dir_ + "/blocker/settings.txt");
    Settings::setIntegerForKey("kept", 9);
    EXPECT_FALSE(Settings::flush());
    EXPECT_EQ(errorLines(), 1);
    EXPECT_EQ(Settings::getIntegerForKey("kept"), 9);
}

TEST_F(SettingsTest, DefaultPathFollowsTheDataHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    Settings::reset();
    EXPECT_EQ(Settings::path(), dir_ + "/wimbrel/settings.txt");
    Settings::setBoolForKey("b", true);
    EXPECT_TRUE(Settings::flush());
    EXPECT_TRUE(fs::exists(dir_ + "/wimbrel/settings.txt"));
    if (oldXdg) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
}  // namespace enginetest
