// Reading a whole file that comes from outside the game (the store, an input script) with a
// bound: only a regular file, and only up to a size.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

struct FileRead {
    enum Result {
        Read,        // bytes holds the whole file
        Missing,     // there is no such file
        TooLarge,    // a regular file longer than the bound (nothing is read)
        Unreadable,  // it exists but cannot be read, or is not a regular file (error says why)
    } result = Missing;
    std::string bytes;
    std::string error;  // for TooLarge and Unreadable: why, in a few words
};

// Reads a regular file of at most maxBytes. A directory, a device or a pipe is refused without
// being read or waited on; a symbolic link is followed to what it names.
FileRead readRegularFile(const std::filesystem::path& path, size_t maxBytes);

}  // namespace engine
