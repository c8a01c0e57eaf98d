#include "engine/core/FileWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace engine {

namespace detail {
std::function<void(const std::string&)>& beforeReplaceHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}
}  // namespace detail

namespace {

std::string dirOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string describe(const char* what, const std::string& file, int err) {
    return std::string(what) + " " + file + ": " + (err ? std::strerror(err) : "unknown error");
}

}  // namespace

std::string replacementPrefix(const std::string& path) { return path + ".tmp-"; }

bool replaceFileWhole(const std::string& path, const std::function<bool(int fd)>& write, std::string* why,
                      unsigned mode) {
    // What writers killed mid-write left of this file, long dead by now:
    // every file the game replaces is swept, not just the store.
    removeStaleReplacements(path);
    std::string name = replacementPrefix(path) + "XXXXXX";
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    // mkostemp creates with O_EXCL: whatever is planted under the name, the
    // call fails rather than write through it.
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = describe("cannot write", name, errno);
        return false;
    }
    const std::string temp(buf.data());
    errno = 0;
    bool ok = ::fchmod(fd, mode_t(mode)) == 0 && write(fd) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        if (why) *why = describe("cannot write", temp, err);
        ::unlink(temp.c_str());
        return false;
    }
    if (auto& hook = detail::beforeReplaceHook()) hook(temp);
    // The old file stays whole until this single rename replaces it.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        if (why) *why = describe("cannot replace", path, errno);
        ::unlink(temp.c_str());
        return false;
    }
    const int dfd = ::open(dirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);  // makes the rename itself durable
        ::close(dfd);
    }
    return true;
}

bool replaceFileWhole(const std::string& path, const std::string& bytes, std::string* why, unsigned mode) {
    return replaceFileWhole(
        path,
        [&](int fd) {
            size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (w < 0) {
                    if (errno == EINTR) continue;
                    return false;
                }
                done += size_t(w);
            }
            return true;
        },
        why, mode);
}

void removeStaleReplacements(const std::string& path, double ageSeconds) {
    const std::string dir = dirOf(path);
    const std::string prefix = baseOf(replacementPrefix(path));
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const time_t now = std::time(nullptr);
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // Exactly our pattern: the prefix and six characters of mkstemp's.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string full = dir + "/" + name;
        struct stat st {};
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (double(now - st.st_mtime) >= ageSeconds) ::unlink(full.c_str());
    }
    ::closedir(d);
}

}  // namespace engine
