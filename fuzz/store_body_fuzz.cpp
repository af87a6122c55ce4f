// Any body behind a matching checksum and length reads back as a complete state or as damaged,
// never a crash: the reader's checks of the values themselves (an object of whole numbers that
// fit 32 bits) meet every input, not only those few with a valid checksum by chance. A state
// read back writes out to the same state again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/store/file_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    // The checksum the file's head carries: CRC-32 of the body, as the writer computes it.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char ch : body) {
        crc ^= ch;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    char head[64];
    std::snprintf(head, sizeof head, "ARROWSTAND-STORE 1 %08x %zu\n", ~crc, body.size());
    auto values = engine::decodeStoreFile(std::string(head) + body + "\n");
    if (values) {
        auto again = engine::decodeStoreFile(engine::encodeStoreFile(*values));
        if (!again || *again != *values) __builtin_trap();
    }
    return 0;
}
