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
    // dir is created when missing. The file is dir/store.dat; its last good copy, one write
    // behind it, dir/store.dat.bak. A damaged file is kept beside them as store.dat.damaged-*.
    explicit FileStoreBackend(std::filesystem::path dir);
    std::optional<StoreValues> load() override;
    bool save(const StoreValues& values) override;
    std::filesystem::path folder() const override { return usable_ ? dir_ : std::filesystem::path(); }
    std::string failure() const override { return failure_; }

    const std::filesystem::path& path() const { return path_; }
    // False when the directory cannot be used; the game then runs from memory.
    bool usable() const { return usable_; }
    // True when nothing is written this run: the directory cannot be used, or a store file in
    // it cannot be read (and must not be replaced).
    bool memoryOnly() const { return !usable_ || memoryOnly_; }

private:
    std::optional<StoreValues> readCopy(std::string* note);
    std::string setAside(const std::filesystem::path& file);
    bool clearTemporary(const std::filesystem::path& tmp, std::string& why);
    bool writeAtomically(const std::string& bytes, std::string& why);
    std::filesystem::path dir_, path_, backup_;
    bool usable_ = true;
    bool memoryOnly_ = false;
    bool lastWritten_ = false;  // store.dat holds a good state (read at the start or written since)
    bool reportedFailure_ = false;
    std::string failure_;
};

// Writes the whole of bytes to the open file fd, going on after a short write or an interrupted
// call; false on an error (errno says which).
bool writeAll(int fd, std::string_view bytes);

// The user's data directory: --data-dir, else $ARROWSTAND_DATA_DIR, else
// $XDG_DATA_HOME/arrowstand, else ~/.local/share/arrowstand.
std::filesystem::path defaultDataDir();

}  // namespace engine
