// Reading a whole outside file (a picture, a sound, a font, a script, the
// settings store) without surprises: only a regular file is read, so a
// folder, a FIFO or a device never blocks, never streams for ever and never
// throws; a read error comes back as text for the caller's one log line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class FileReadError {
    None,
    Missing,     // no such file (or a dangling link)
    NotRegular,  // a folder, a FIFO, a device, a socket
    Unreadable,  // permission, or an I/O error while reading
    TooLarge,    // longer than the caller allows
};

struct FileReadResult {
    FileReadError error = FileReadError::None;
    std::string why;  // strerror-like text, empty when it worked
    explicit operator bool() const { return error == FileReadError::None; }
};

// Reads the whole file at `path` into `out`. `maxBytes` bounds what a
// caller is willing to hold (0: no bound).
FileReadResult readWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t maxBytes = 0);
FileReadResult readWholeFile(const std::string& path, std::string& out, size_t maxBytes = 0);

// Whether `path` is a regular file whose first byte can be read, without
// reading the rest: for libraries that open the file themselves.
FileReadResult checkReadable(const std::string& path);

}  // namespace engine
