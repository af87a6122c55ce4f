// The store kept in one file of the data directory, written atomically: a temporary file,
// flushed to disk, renamed over the old one. A damaged file is never overwritten in silence.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/store/store.h"

namespace engine {

// The file's bytes for a state, and the state read back from bytes (nothing when damaged).
std::string encodeStoreFile(const StoreValues& values);
std::optional<StoreValues> decodeStoreFile(std::string_view bytes);

class FileStoreBackend : public StoreBackend {
public:
    // dir is created when missing. The file is dir/store.dat; its last good copy dir/store.dat.bak.
    explicit FileStoreBackend(std::filesystem::path dir);
    std::optional<StoreValues> load() override;
    bool save(const StoreValues& values) override;
    std::filesystem::path folder() const override { return usable_ ? dir_ : std::filesystem::path(); }

    const std::filesystem::path& path() const { return path_; }
    // False when the directory cannot be used; the game then runs from memory.
    bool usable() const { return usable_; }

private:
    bool writeAtomically(const std::filesystem::path& target, const std::string& bytes);
    std::filesystem::path dir_, path_, backup_;
    bool usable_ = true;
    bool reportedFailure_ = false;
};

// Writes the whole of bytes to the open file fd, going on after a short write or an interrupted
// call; false on an error (errno says which).
bool writeAll(int fd, std::string_view bytes);

// The user's data directory: --data-dir, else $ARROWSTAND_DATA_DIR, else
// $XDG_DATA_HOME/arrowstand, else ~/.local/share/arrowstand.
std::filesystem::path defaultDataDir();

}  // namespace engine
