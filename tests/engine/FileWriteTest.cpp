// Files the game writes (the settings store, the shared picture) replace
// what is there whole, and never write through a link planted under the
// name or under a temporary name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>

#include "engine/core/FileWrite.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class FileWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        dir_ = fs::temp_directory_path() / ("wimbrel-filewrite-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(dir_ / "victim.txt") << "precious\n";
    }
    void TearDown() override { fs::remove_all(dir_); }
    size_t entries() const {
        return size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }
    fs::path dir_;
};

Image picture() {
    Image img;
    img.width = 8;
    img.height = 4;
    img.rgba.assign(size_t(img.width) * size_t(img.height) * 4, 200);
    return img;
}

struct Writer {
    const char* name;
    std::function<bool(const std::string& path)> write;
    std::string magic;  // how the file it writes begins
};

void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

std::string writerName(const ::testing::TestParamInfo<Writer>& i) { return i.param.name; }

class Writers : public FileWriteTest, public ::testing::WithParamInterface<Writer> {};

TEST_P(Writers, ReplaceALinkInsteadOfWritingThroughIt) {
    const Writer& w = GetParam();
    const fs::path file = dir_ / "my_image";
    fs::create_symlink(dir_ / "victim.txt", file);
    // The old fixed temporary name, and a link to a place that does not exist yet.
    fs::create_symlink(dir_ / "victim.txt", file.string() + ".tmp");
    fs::create_symlink(dir_ / "made-through-a-link", file.string() + ".new");
    ASSERT_TRUE(w.write(file.string()));
    EXPECT_EQ(slurp(dir_ / "victim.txt"), "precious\n");
    EXPECT_FALSE(fs::exists(dir_ / "made-through-a-link"));
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(slurp(file).substr(0, w.magic.size()), w.magic);
    EXPECT_EQ(entries(), 4u) << "a temporary file was left behind";
    // Once more over the regular file it left.
    ASSERT_TRUE(w.write(file.string()));
    EXPECT_EQ(slurp(file).substr(0, w.magic.size()), w.magic);
    EXPECT_EQ(entries(), 4u);
}

TEST_P(Writers, FailToAFolderThatCannotTakeThemAndLeaveNothing) {
    const Writer& w = GetParam();
    fs::create_directories(dir_ / "taken");
    EXPECT_FALSE(w.write((dir_ / "taken").string())) << "a folder replaced by a file";
    EXPECT_TRUE(fs::is_directory(dir_ / "taken"));
    EXPECT_FALSE(w.write((dir_ / "no" / "such" / "folder").string()));
    EXPECT_EQ(entries(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Writers,
    ::testing::Values(
        Writer{"Bytes",
               [](const std::string& p) { return replaceFileWhole(p, std::string("bytes\n"), nullptr); },
               "bytes\n"},
        Writer{"Jpeg", [](const std::string& p) { return picture().saveJPEG(p); }, "\xff\xd8\xff"},
        Writer{"Png", [](const std::string& p) { return picture().savePNG(p); }, "\x89PNG"}),
    writerName);

TEST_F(FileWriteTest, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    const std::string path = (dir_ / "store").string();
    ASSERT_TRUE(replaceFileWhole(path, std::string("old\n"), nullptr));
    std::string why;
    EXPECT_FALSE(replaceFileWhole(
        path,
        [](int) {
            errno = ENOSPC;
            return false;
        },
        &why));
    EXPECT_EQ(slurp(path), "old\n");
    EXPECT_NE(why.find(std::strerror(ENOSPC)), std::string::npos) << why;
    EXPECT_EQ(entries(), 2u);
}

TEST_F(FileWriteTest, OnlyOldLeftOversOfThisFileAreCleared) {
    const std::string path = (dir_ / "store").string();
    for (const char* name : {"store.tmp-aaaaaa", "store.tmp-bbbbbb", "store.tmp-cc", "other.tmp-dddddd"})
        std::ofstream(dir_ / name) << "x";
    fs::create_directory(dir_ / "store.tmp-eeeeee");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const char* name : {"store.tmp-aaaaaa", "store.tmp-cc", "other.tmp-dddddd", "store.tmp-eeeeee"})
        fs::last_write_time(dir_ / name, old);
    removeStaleReplacements(path, 600);
    EXPECT_FALSE(fs::exists(dir_ / "store.tmp-aaaaaa"));
    EXPECT_TRUE(fs::exists(dir_ / "store.tmp-bbbbbb")) << "fresh: maybe another instance's, still writing";
    EXPECT_TRUE(fs::exists(dir_ / "store.tmp-cc")) << "not a name we make";
    EXPECT_TRUE(fs::exists(dir_ / "other.tmp-dddddd"));
    EXPECT_TRUE(fs::is_directory(dir_ / "store.tmp-eeeeee"));
}

// A writer killed before its rename leaves its temporary file; the next
// replacement of the same file, whichever it is, sweeps the old ones.
TEST_P(Writers, SweepTheLeftOversOfKilledWritersOfTheSameFile) {
    const fs::path path = dir_ / "picture";
    std::ofstream(dir_ / "picture.tmp-killed") << "half a picture";
    std::ofstream(dir_ / "picture.tmp-inwork") << "another instance's, still writing";
    fs::last_write_time(dir_ / "picture.tmp-killed",
                        fs::file_time_type::clock::now() - std::chrono::hours(2));
    ASSERT_TRUE(GetParam().write(path.string()));
    EXPECT_FALSE(fs::exists(dir_ / "picture.tmp-killed"));
    EXPECT_TRUE(fs::exists(dir_ / "picture.tmp-inwork"));
    EXPECT_EQ(slurp(path).rfind(GetParam().magic, 0), 0u);
}

}  // namespace
