// Any bytes in the store file read back as a complete state or as damaged, never a crash; a
// state read back writes out to the same bytes' meaning again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/store/file_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto values = engine::decodeStoreFile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (values) {
        auto again = engine::decodeStoreFile(engine::encodeStoreFile(*values));
        if (!again || *again != *values) __builtin_trap();
    }
    return 0;
}
