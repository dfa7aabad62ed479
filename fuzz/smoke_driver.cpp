// Runs a fuzz target without libFuzzer: the files named after the first argument, then a fixed
// number of pseudo-random inputs from a fixed seed, so a crash found in CI can be replayed. The
// first argument is the number of inputs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    const long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    std::vector<uint8_t> input;
    for (int file = 2; file < argc; ++file) {
        std::ifstream stream(argv[file], std::ios::binary);
        if (!stream) {
            std::fprintf(stderr, "Could not read %s.\n", argv[file]);
            return 1;
        }
        input.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::mt19937 random(12345);
    for (long run = 0; run < runs; ++run) {
        input.resize(random() % 4096);
        for (uint8_t& byte : input) byte = static_cast<uint8_t>(random());
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%d files and %ld inputs, no crash\n", argc > 2 ? argc - 2 : 0, runs);
    return 0;
}
