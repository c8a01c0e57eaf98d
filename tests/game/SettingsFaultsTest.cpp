// The settings file under faults: damaged or empty, a writable folder that
// cannot be written, and a process killed at random moments while it
// flushes. The file is always the old content or the new, never a mix, and
// the game still launches and plays.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <random>
#include <thread>

#include "GameFixture.h"
#include "MainScreen.h"
#include "Replacements.h"
#include "engine/platform/Platform.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What a launch leaves, for the damaged variants below.
const std::string kGood =
    "wimbrel-settings 1\nb IasAppLoadeFirstTime 1\nf ScaleRatio 1\ni TotaleCoins 0\nend 3 6e2190d1\n";

class SettingsFaults : public GameFixture {
protected:
    // The store as a fresh process would read it now.
    static void reread(const std::string& path) {
        Settings::reset();
        Settings::setPath(path);
    }
    // Launched and played a little: the piano button leads to free play.
    void launchAndPlay() {
        launch();
        ASSERT_EQ(screenType(), "MainScreen");
        director()->setDrawFrames(false);
        frames(30);
        tapNode(findSpriteByFile("btn_piano.png"));
        advance(6.0);
        EXPECT_EQ(screenType(), "PianoMovePlayScene");
    }
    // In a forked child: a game instance of its own on the same store.
    static void becomeAnotherInstance(const std::string& store) {
        Journal::setMemoryLimit(16);
        Settings::reset();
        Settings::setPath(store);
    }
    // The temporary files flushes of `store` left beside it.
    static std::vector<std::string> tempsOf(const std::string& store) {
        return testsupport::replacementsOf(store);
    }
    static int linesWith(const std::string& text) {
        int n = 0;
        for (const LogLine& l : Log::lines()) n += l.text.find(text) != std::string::npos;
        return n;
    }
};

// ---- damaged or empty ---------------------------------------------------------

struct DamageCase {
    const char* name;
    std::string bytes;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

std::string damageName(const ::testing::TestParamInfo<DamageCase>& i) { return i.param.name; }

class SettingsDamaged : public SettingsFaults, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SettingsDamaged, IsSetAsideOnceAndTheLaunchWritesAFreshStore) {
    expectErrorLine("settings: damaged file");
    const std::string& bytes = GetParam().bytes;
    writeAll(settingsPath(), bytes);
    reread(settingsPath());
    launchAndPlay();

    EXPECT_EQ(linesWith("settings: damaged file"), 1);
    EXPECT_EQ(readAll(settingsPath() + ".damaged"), bytes) << "kept as it was";
    // The fresh store holds what the launch wrote, and reads back whole.
    reread(settingsPath());
    EXPECT_FALSE(fs::exists(settingsPath() + ".damaged.damaged"));
    EXPECT_TRUE(Settings::getBoolForKey("IasAppLoadeFirstTime", false));
    EXPECT_EQ(Settings::getIntegerForKey("TotaleCoins", -1), 0);
    EXPECT_EQ(Settings::keyCount(), 3);
    EXPECT_EQ(linesWith("settings: damaged file"), 1) << "the new file is not damaged";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsDamaged,
    ::testing::Values(DamageCase{"Empty", ""}, DamageCase{"Garbage", "\x01\x02 not a store \xff\n"},
                      DamageCase{"NulBytes", std::string(64, '\0')},
                      DamageCase{"HalfWritten", kGood.substr(0, kGood.size() / 2)},
                      DamageCase{"NoEndLine", kGood.substr(0, kGood.find("end"))},
                      DamageCase{"OneBitFlipped",
                                 [] {
                                     std::string s = kGood;
                                     s[24] ^= 0x01;
                                     return s;
                                 }()},
                      DamageCase{"WrongCount",
                                 "wimbrel-settings 1\nb IasAppLoadeFirstTime 1\nend 2 00000000\n"},
                      DamageCase{"TextAfterTheEnd", kGood + "more\n"}),
    damageName);

// ---- a folder that cannot be written ----------------------------------------------

// Root writes anywhere; the test drops to another user for the read-only part.
class AsOtherUser {
public:
    AsOtherUser() {
        if (::geteuid() == 0) dropped_ = ::seteuid(65534) == 0;
    }
    ~AsOtherUser() {
        // The later tests would run as the other user and mislead.
        if (dropped_ && ::seteuid(0) != 0) std::abort();
    }
    bool ok() const { return ::geteuid() != 0; }

private:
    bool dropped_ = false;
};

TEST_F(SettingsFaults, AReadOnlyFolderLosesTheWritesButNotTheGame) {
    expectErrorLine("cannot write");
    expectErrorLine("render texture: cannot save");
    const fs::path dir = tempDir() / "readonly";
    fs::create_directories(dir);
    ::chmod(tempDir().c_str(), 0755);
    ::chmod(dir.c_str(), 0555);
    const std::string path = (dir / "settings.txt").string();
    Settings::setPath(path);
    Platform::setWritableDirectory(dir.string());
    {
        AsOtherUser user;
        ASSERT_TRUE(user.ok()) << "cannot leave root, so cannot make a folder read-only";
        const int fd = ::open((dir / "probe").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_LT(fd, 0) << "the folder is writable after all";

        launchAndPlay();
        EXPECT_FALSE(fs::exists(path));
        EXPECT_GE(linesWith("settings: cannot write"), 1);
        // The values live on in memory for the run.
        EXPECT_TRUE(Settings::getBoolForKey("IasAppLoadeFirstTime", false));

        // Sharing writes a picture to the same folder: it fails and says so.
        tapNode(findSpriteByFile("btn_back.png"));
        advance(7.0);
        ASSERT_EQ(screenType(), "MainScreen");
        dynamic_cast<MainScreen*>(screen())->PopUpSoundCall(0.f);
        frames(60);
        tapNode(findSpriteByFile("btn_share.png"));
        frames(5);
        EXPECT_TRUE(events("file-saved").empty());
        EXPECT_GE(linesWith("cannot save"), 1);

        // And the next launch again.
        quitGame();
        Settings::setPath(path);
        launchAndPlay();
    }
    Platform::setWritableDirectory("");
    ::chmod(dir.c_str(), 0755);
}

// ---- a store that cannot be read ------------------------------------------------

// A store the game may not read (mode 000, read by another user than root,
// who reads everything) counts neither as missing nor as damaged: the run
// plays on defaults and leaves the file as it is, launch after launch.
TEST_F(SettingsFaults, AStoreThatCannotBeReadIsNeverOverwritten) {
    expectErrorLine("settings: cannot use");
    const std::string stored =
        "wimbrel-settings 1\nb IasAppLoadeFirstTime 1\ni TotaleCoins 777\nend 2 00000000\n";
    writeAll(settingsPath(), stored);
    ::chmod(tempDir().c_str(), 0755);
    ::chmod(settingsPath().c_str(), 0000);
    {
        AsOtherUser user;
        ASSERT_TRUE(user.ok()) << "cannot leave root, so cannot make a file unreadable";
        ASSERT_LT(::open(settingsPath().c_str(), O_RDONLY), 0) << "the file is readable after all";
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            Log::clear();
            reread(settingsPath());
            launchAndPlay();
            EXPECT_EQ(linesWith("settings: cannot use " + settingsPath()), 1);
            EXPECT_EQ(linesWith("settings: damaged file"), 0);
            EXPECT_EQ(Settings::getIntegerForKey("TotaleCoins", -1), 0) << "the run plays on defaults";
            quitGame();
        }
    }
    ::chmod(settingsPath().c_str(), 0644);
    EXPECT_EQ(readAll(settingsPath()), stored);
    EXPECT_FALSE(fs::exists(settingsPath() + ".damaged"));
    EXPECT_TRUE(tempsOf(settingsPath()).empty());
}

// ---- two instances on one store ----------------------------------------------------

// Several processes flush the same store while a reader reads it as a
// launch would: every flush lands (the last one wins) and no read sees a
// torn store.
TEST_F(SettingsFaults, InstancesSharingAStoreNeverLoseAFlushNorTearIt) {
    const std::string path = settingsPath();
    const std::string scratch = (tempDir() / "read.txt").string();
    constexpr int kWriters = 6, kRounds = 80;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            becomeAnotherInstance(path);
            int failed = 0;
            for (int i = 1; i <= kRounds; ++i) {
                Settings::setIntegerForKey("writer", w);
                Settings::setIntegerForKey("round", i);
                for (int k = 0; k < 40; ++k)
                    Settings::setFloatForKey("key" + std::to_string(k), float(w * 1000 + i));
                failed += !Settings::flush();
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    int reads = 0, torn = 0;
    // Each writer's exit code, once it has ended; true while some still run.
    std::vector<int> codes(children.size(), -1);
    auto reap = [&] {
        bool any = false;
        for (size_t i = 0; i < children.size(); ++i) {
            if (codes[i] != -1) continue;
            int status = 0;
            const pid_t r = ::waitpid(children[i], &status, WNOHANG);
            if (r == children[i]) {
                codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 99;
            } else {
                any = true;
            }
        }
        return any;
    };
    while (reap()) {
        const std::string bytes = readAll(path);
        if (bytes.empty()) continue;  // before the first flush
        writeAll(scratch, bytes);
        Log::clear();
        reread(scratch);
        ++reads;
        if (linesWith("settings: damaged file") != 0) {
            ++torn;
            fs::remove(scratch + ".damaged");
            continue;
        }
        // One writer's whole round: every key of the same flush.
        const int w = Settings::getIntegerForKey("writer", -1), i = Settings::getIntegerForKey("round", -1);
        EXPECT_EQ(Settings::getFloatForKey("key39", -1.f), float(w * 1000 + i));
    }
    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], 0) << "writer " << i << " lost a flush";
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_GT(reads, 10);
    reread(path);
    EXPECT_EQ(Settings::getIntegerForKey("round", -1), kRounds) << "the last flush of some writer wins";
    EXPECT_TRUE(tempsOf(path).empty());
}

// ---- killed while flushing -------------------------------------------------------

// A child counts up in the store as fast as it can flush; the parent kills
// it at a random moment, then reads the file as the next launch would.
TEST_F(SettingsFaults, AProcessKilledWhileFlushingLeavesTheOldOrTheNewStore) {
    const std::string path = settingsPath();
    std::mt19937 rng(20240611u);
    int last = 0, advanced = 0, caughtMidFlush = 0, rounds = 0;
    // Until the kill has landed inside a flush often enough to mean something.
    while ((caughtMidFlush < 15 || rounds < 40) && rounds < 600) {
        ++rounds;
        const std::string before = readAll(path);
        for (const std::string& t : tempsOf(path)) fs::remove(t);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            becomeAnotherInstance(path);
            for (int i = Settings::getIntegerForKey("counter", 0) + 1;; ++i) {
                Settings::setIntegerForKey("counter", i);
                // Enough keys that a write takes a while.
                for (int k = 0; k < 50; ++k)
                    Settings::setFloatForKey("key" + std::to_string(k), float(i) + k * 0.5f);
                Settings::setBoolForKey("even", i % 2 == 0);
                Settings::flush();
            }
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(200, 20000)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        if (!tempsOf(path).empty()) ++caughtMidFlush;

        const std::string after = readAll(path);
        reread(path);
        ASSERT_FALSE(fs::exists(path + ".damaged")) << "round " << rounds << ": the store was torn";
        const int counter = Settings::getIntegerForKey("counter", 0);
        if (after == before) {
            EXPECT_EQ(counter, last);
        } else {
            // A whole newer store: every value written in the same flush.
            EXPECT_GT(counter, last);
            EXPECT_EQ(Settings::getBoolForKey("even", true), counter % 2 == 0);
            EXPECT_EQ(Settings::getFloatForKey("key49", -1.f), float(counter) + 24.5f);
            EXPECT_EQ(Settings::keyCount(), 52);
            ++advanced;
        }
        last = counter;
    }
    EXPECT_GE(caughtMidFlush, 15) << "the kills never landed inside a flush";
    EXPECT_GT(advanced, 0);

    // The game launches on what is left, keeping the keys it does not know.
    reread(path);
    launchAndPlay();
    reread(path);
    EXPECT_EQ(Settings::getIntegerForKey("counter", 0), last);
    EXPECT_TRUE(Settings::getBoolForKey("IasAppLoadeFirstTime", false));
    EXPECT_EQ(linesWith("settings: damaged file"), 0);
}

}  // namespace
