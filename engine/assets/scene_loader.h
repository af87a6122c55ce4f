// Scene and prefab files (JSON under assets/), read through the component descriptions.
//
// A scene file:   {"objects": [OBJECT, ...]}
// A prefab file:  {"object": OBJECT}
// OBJECT:         {"id": "local id", "name": "...", "tag": "...", "layer": 0, "active": true,
//                  "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],
//                  "persistent": false,
//                  "components": [{"type": "ClassName", "field": value, ...}, ...],
//                  "children": [OBJECT, ...]}
//              or  {"instance": "prefab/path", "id", "name", "tag", "layer", "active",
//                   "position", "rotation", "scale"}   (a copy of a prefab placed in the file)
// References:     {"ref": "local id"} (an object of the same file), {"prefab": "path"} (a
//                  prefab file as a template), or null. Keys starting with "//" are comments.
//
// A bad file fails as a whole with one message naming the file and the JSON path; nothing of
// it is built.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/asset_paths.h"
#include "engine/core/world.h"

namespace engine {

class SceneLoader : public SceneProvider {
public:
    explicit SceneLoader(AssetPaths paths);
    ~SceneLoader() override;

    bool loadScene(World& world, const std::string& name, std::string& error) override;
    // Builds a prefab file as a new root object (active, at the prefab's own pose).
    ObjectRef instantiatePrefab(World& world, const std::string& path);
    // The message of the last failure of a scene or prefab, empty after a success.
    const std::string& lastError() const { return lastError_; }

    // Checks a scene or prefab text without a world (tools, fuzzing). Referenced prefabs are
    // looked up under the loader's paths. Returns the error, or nothing when the text is good.
    std::optional<std::string> check(const std::string& text, const std::string& fileName, bool prefab);

    struct File;

private:
    const File* loadFile(const std::string& relative, bool prefab, std::vector<std::string>& stack);
    const File* parseText(const std::string& text, const std::string& fileName, bool prefab,
                          std::vector<std::string>& stack);
    AssetPaths paths_;
    std::map<std::string, std::unique_ptr<File>> cache_;
    std::map<std::string, ObjectRef> templates_;  // the in-world template of each prefab file
    std::string lastError_;
};

// Thrown inside the loader; caught and turned into one message.
struct SceneFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace engine
