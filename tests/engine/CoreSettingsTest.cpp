// Settings store: round trip, atomic replacement, damaged files, defaults.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CoreTestFixture.h"
#include "Replacements.h"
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
    // The temporary files a flush makes beside the store.
    std::vector<std::string> temps() const { return testsupport::replacementsOf(file_); }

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
    EXPECT_TRUE(temps().empty());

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
    ASSERT_EQ(temps().size(), 1u);  // the half-done write is left behind
    Settings::reset();
    Settings::setPath(file_);
    EXPECT_EQ(Settings::getIntegerForKey("level"), 1);
    EXPECT_FALSE(Settings::hasKey("extra"));
    EXPECT_EQ(errorLines(), 0);
    EXPECT_EQ(temps().size(), 1u) << "a fresh one may be another instance's, still writing";

    // Once it is old, the next launch clears it away.
    const fs::path stale = temps()[0];
    fs::last_write_time(stale, fs::last_write_time(stale) - std::chrono::hours(1));
    Settings::reset();
    Settings::setPath(file_);
    EXPECT_TRUE(temps().empty());
    Settings::setIntegerForKey("level", 3);
    ASSERT_TRUE(Settings::flush());
    Settings::reset();
    Settings::setPath(file_);
    EXPECT_EQ(Settings::getIntegerForKey("level"), 3);
    EXPECT_TRUE(temps().empty());
}

// A link planted where a flush might write (the old fixed temporary name,
// the store itself) is never written through.
TEST_F(SettingsTest, AFlushNeverWritesThroughALink) {
    const std::string victim = dir_ + "/victim.txt";
    spit(victim, "precious\n");
    fs::create_directories(fs::path(file_).parent_path());
    fs::create_symlink(victim, file_ + ".tmp");
    Settings::setIntegerForKey("level", 1);
    ASSERT_TRUE(Settings::flush());
    EXPECT_EQ(slurp(victim), "precious\n");
    EXPECT_TRUE(fs::is_symlink(file_ + ".tmp"));

    // A link as the store: the store replaces the link, not what it points at.
    fs::remove(file_);
    fs::create_symlink(victim, file_);
    Settings::reset();
    Settings::setPath(file_);  // "precious" does not parse: set aside as damaged
    Settings::setIntegerForKey("level", 2);
    ASSERT_TRUE(Settings::flush());
    EXPECT_FALSE(fs::is_symlink(file_));
    EXPECT_EQ(slurp(victim), "precious\n");
    Settings::reset();
    Settings::setPath(file_);
    EXPECT_EQ(Settings::getIntegerForKey("level"), 2);
}

// What is not a regular file - a folder, a FIFO, a device - is neither set
// aside nor replaced: one error line, defaults in memory, nothing written.
TEST_F(SettingsTest, AStoreThatIsNotARegularFileIsLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"folder", [](const std::string& p) { fs::create_directories(p + "/inside"); }},
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        // A null device of our own in the scratch folder: only root may make one.
        {"device", [](const std::string& p) { (void)::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_ + "/" + c.name + "/settings.txt";
        fs::create_directories(fs::path(path).parent_path());
        c.make(path);
        if (::testing::Test::HasFatalFailure()) return;
        if (!fs::exists(fs::symlink_status(path))) {
            ASSERT_NE(::geteuid(), 0u) << "root could not make the " << c.name;
            continue;  // not root: no device node to test with
        }
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        Settings::reset();
        Log::clear();
        Settings::setPath(path);
        EXPECT_EQ(Settings::keyCount(), 0);
        Settings::setIntegerForKey("TotaleCoins", 5);
        EXPECT_FALSE(Settings::flush());
        EXPECT_EQ(Settings::getIntegerForKey("TotaleCoins"), 5) << "kept in memory";
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_FALSE(fs::exists(path + ".damaged"));
        EXPECT_EQ(
            std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator()), 1)
            << "something was written beside it";
        EXPECT_EQ(errorLines(), 1);
        int named = 0;
        for (const LogLine& l : Log::lines()) named += l.text.find("settings: cannot use " + path) == 0;
        EXPECT_EQ(named, 1);
    }
}

struct DamageCase {
    const char* name;
    std::function<std::string(const std::string& good)> damage;
};

std::ostream& operator<<(std::ostream& os, const DamageCase& c) { return os << c.name; }

// A store whose checksum and count are right: only what it says is wrong.
std::string sealed(const std::string& lines, size_t count) {
    const std::string body = "wimbrel-settings 1\n" + lines;
    uint32_t h = 2166136261u;
    for (unsigned char c : body) h = (h ^ c) * 16777619u;
    char tail[64];
    std::snprintf(tail, sizeof tail, "end %zu %08x\n", count, h);
    return body + tail;
}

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
    // setFloatForKey refuses these; read back they would reach the game.
    {"not a number", [](const std::string&) { return sealed("i count 41\nf ScaleRatio nan\n", 2); }},
    {"infinity", [](const std::string&) { return sealed("f ScaleRatio inf\ni count 41\n", 2); }},
    {"minus infinity", [](const std::string&) { return sealed("f ScaleRatio -inf\ni count 41\n", 2); }},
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

// What the damage rows above are made with reads when its values are sound.
TEST_F(SettingsTest, ASealedStoreOfFiniteValuesReads) {
    spit(file_, sealed("f ScaleRatio 1.5\ni count 41\n", 2));
    Settings::reset();
    Settings::setPath(file_);
    EXPECT_EQ(Settings::getIntegerForKey("count"), 41);
    EXPECT_FLOAT_EQ(Settings::getFloatForKey("ScaleRatio"), 1.5f);
    EXPECT_EQ(errorLines(), 0);
}

// Damage after damage: each copy under a name of its own, whatever sits
// under the first name; past five the oldest makes room.
TEST_F(SettingsTest, EachDamagedStoreIsKeptUnderANameOfItsOwn) {
    fs::create_directories(file_ + ".damaged");
    std::ofstream(file_ + ".damaged/inside") << "not ours";
    std::vector<std::string> kept;
    for (int i = 0; i < 7; ++i) {
        const std::string text = "damaged store " + std::to_string(i);
        spit(file_, text);
        if (i == 6) {
            // The oldest copy goes, by its time and not its name: "3" made old.
            fs::last_write_time(file_ + ".damaged-5",
                                fs::file_time_type::clock::now() - std::chrono::hours(5));
        }
        Settings::reset();
        Log::clear();
        Settings::setPath(file_);
        EXPECT_EQ(Settings::keyCount(), 0);
        ASSERT_EQ(errorLines(), 1) << i;
        EXPECT_FALSE(fs::exists(file_)) << i;
    }
    EXPECT_TRUE(fs::exists(file_ + ".damaged/inside")) << "a folder under the first name is left alone";
    std::set<std::string> copies;
    for (int k = 2; k <= 5; ++k) copies.insert(slurp(file_ + ".damaged-" + std::to_string(k)));
    EXPECT_EQ(copies, (std::set<std::string>{"damaged store 2", "damaged store 4", "damaged store 5",
                                             "damaged store 6"}))
        << "0, 1, then 3 made room";
    EXPECT_FALSE(fs::exists(file_ + ".damaged-6"));
}

// When no name is free for a copy, the damaged store stays where it is and
// nothing overwrites it.
TEST_F(SettingsTest, ADamagedStoreWithNowhereToGoIsNotReplaced) {
    fs::create_directories(file_ + ".damaged");
    for (int k = 2; k <= 5; ++k) fs::create_directory(file_ + ".damaged-" + std::to_string(k));
    spit(file_, "the only copy");
    Settings::reset();
    Settings::setPath(file_);
    Settings::setIntegerForKey("count", 3);
    EXPECT_FALSE(Settings::flush());
    EXPECT_EQ(slurp(file_), "the only copy");
    EXPECT_EQ(Settings::getIntegerForKey("count"), 3) << "the run goes on in memory";
}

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
    errno = 0;  // whatever the calls before left there, the message must not depend on it
    EXPECT_FALSE(Settings::flush());
    ASSERT_EQ(errorLines(), 1);
    // The reason of the failure, not errno's left-over "Success".
    int reasoned = 0;
    for (const LogLine& l : Log::lines())
        reasoned += l.level == LogLevel::Error && l.text.find(std::strerror(ENOTDIR)) != std::string::npos;
    EXPECT_EQ(reasoned, 1);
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
