// A fuzz target's program outside the fuzz build: runs the target once on each file named on
// the command line, as libFuzzer does when it is given files. A target that finds a fault stops
// the program (a trap or a sanitizer's report); a file that cannot be read fails it with status 2.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " INPUT...\n";
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.is_open() || in.bad()) {
            std::cerr << argv[i] << ": cannot be read\n";
            return 2;
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        std::cout << argv[i] << ": " << bytes.size() << " bytes, no fault\n";
    }
    return 0;
}
