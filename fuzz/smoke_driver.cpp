// Runs a fuzz target without libFuzzer: a fixed number of pseudo-random inputs from a fixed
// seed, so a crash found in CI can be replayed. The first argument is the number of inputs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    const long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    std::mt19937 random(12345);
    std::vector<uint8_t> input;
    for (long run = 0; run < runs; ++run) {
        input.resize(random() % 4096);
        for (uint8_t& byte : input) byte = static_cast<uint8_t>(random());
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%ld inputs, no crash\n", runs);
    return 0;
}
