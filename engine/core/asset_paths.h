// Where the game's data files (scenes, prefabs, art, sounds, fonts, settings) are looked for.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Folders searched for an asset, first root first.
class AssetPaths {
public:
    AssetPaths() = default;
    explicit AssetPaths(std::vector<std::filesystem::path> roots) : roots_(std::move(roots)) {}
    void addRoot(std::filesystem::path root) { roots_.push_back(std::move(root)); }
    // The first existing file for a path relative to the roots.
    std::optional<std::filesystem::path> resolve(const std::string& relative) const;
    const std::vector<std::filesystem::path>& roots() const { return roots_; }
    // The roots the build knows: $ARROWSTAND_ASSETS, the source assets and the generated ones.
    static AssetPaths standard();

private:
    std::vector<std::filesystem::path> roots_;
};

}  // namespace engine
