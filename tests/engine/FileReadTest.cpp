// Reading outside files: only a regular file is read; a folder, a FIFO with
// no writer or a file over the caller's bound comes back as an error, at
// once, and never as an exception.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

#include "engine/core/FileRead.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct ReadCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    size_t maxBytes;
    FileReadError error;
    std::string bytes;  // what a successful read gives
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

std::string readCaseName(const ::testing::TestParamInfo<ReadCase>& i) { return i.param.name; }

class FileRead : public ::testing::TestWithParam<ReadCase> {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("wimbrel-fileread-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST_P(FileRead, GivesTheBytesOrSaysWhy) {
    const ReadCase& c = GetParam();
    const std::string path = (dir_ / "file").string();
    c.make(path);
    std::string text = "stale";
    std::vector<uint8_t> bytes = {1, 2, 3};
    const FileReadResult asText = readWholeFile(path, text, c.maxBytes);
    const FileReadResult asBytes = readWholeFile(path, bytes, c.maxBytes);
    EXPECT_EQ(asText.error, c.error);
    EXPECT_EQ(asBytes.error, c.error);
    EXPECT_EQ(checkReadable(path).error, c.error == FileReadError::TooLarge ? FileReadError::None : c.error);
    if (c.error == FileReadError::None) {
        EXPECT_EQ(text, c.bytes);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
        EXPECT_TRUE(asText.why.empty());
    } else {
        EXPECT_TRUE(text.empty());
        EXPECT_TRUE(bytes.empty());
        EXPECT_FALSE(asText.why.empty());
    }
}

const std::string kBig(200000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, FileRead,
    ::testing::Values(
        ReadCase{"Regular", [](const std::string& p) { writeText(p, "hello\n"); }, 0, FileReadError::None,
                 "hello\n"},
        ReadCase{"Empty", [](const std::string& p) { writeText(p, ""); }, 0, FileReadError::None, ""},
        ReadCase{"LargerThanOneRead", [](const std::string& p) { writeText(p, kBig); }, 0,
                 FileReadError::None, kBig},
        ReadCase{"ExactlyTheBound", [](const std::string& p) { writeText(p, "12345"); }, 5,
                 FileReadError::None, "12345"},
        ReadCase{"OverTheBound", [](const std::string& p) { writeText(p, "123456"); }, 5,
                 FileReadError::TooLarge, ""},
        ReadCase{"Missing", [](const std::string&) {}, 0, FileReadError::Missing, ""},
        ReadCase{"DanglingLink", [](const std::string& p) { fs::create_symlink(p + ".gone", p); }, 0,
                 FileReadError::Missing, ""},
        ReadCase{"Folder", [](const std::string& p) { fs::create_directory(p); }, 0,
                 FileReadError::NotRegular, ""},
        ReadCase{"FifoWithNoWriter", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, 0,
                 FileReadError::NotRegular, ""},
        ReadCase{"Device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, 0,
                 FileReadError::NotRegular, ""}),
    readCaseName);

}  // namespace
