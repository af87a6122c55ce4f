// The store in the browser: the whole state as one JSON object under a key of the page's local
// storage. Local storage writes synchronously, so a frame's changes are kept once save returns.
#pragma once

#include <optional>
#include <string>

#include "engine/store/store.h"

namespace engine {

// The state as text ({"key":value,...}) and back; nothing when the text is damaged.
std::string encodeWebStore(const StoreValues& values);
std::optional<StoreValues> decodeWebStore(const std::string& text);

class LocalStorageStoreBackend : public StoreBackend {
public:
    static constexpr const char* kDefaultKey = "arrowstand.store";
    explicit LocalStorageStoreBackend(std::string key = kDefaultKey);
    std::optional<StoreValues> load() override;
    bool save(const StoreValues& values) override;

private:
    std::string key_;
    bool reportedFailure_ = false;
};

}  // namespace engine
