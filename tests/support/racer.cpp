// Another user racing the program under test for its names, as tests/support/racer.hpp starts
// it: it swaps two names with renameat2(RENAME_EXCHANGE) as fast as it can, or swaps every new
// entry of a folder whose name begins with a prefix for a fresh copy of a folder of its own, until
// its time is up or it is told to stop (SIGTERM). It prints "racing" once it has begun and, at
// the end, how many rounds it ran, how many swaps it made and how many new names of the prefix
// it saw.
//
//   corvanta_test_racer SECONDS exchange A B
//   corvanta_test_racer SECONDS exchange-new FOLDER PREFIX PAYLOAD

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

volatile sig_atomic_t stopRequested = 0;

void RequestStop(int)
{
    stopRequested = 1;
}

bool Exchange(const fs::path& a, const fs::path& b)
{
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

struct Count {
    long rounds = 0;
    long swaps = 0;
    long seen = 0;
};

// Each new entry of the prefix is swapped, once, for a fresh copy of the payload.
void ExchangeNew(const fs::path& folder, const std::string& prefix, const fs::path& payload, Count& count,
                 std::set<std::string>& seen)
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || !seen.insert(name).second) continue;
        ++count.seen;
        const fs::path copy = folder / (".racer-" + std::to_string(count.seen));
        fs::copy(payload, copy, fs::copy_options::recursive, error);
        if (!error && Exchange(entry.path(), copy)) ++count.swaps;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 2 ? argv[2] : "";
    if (!(argc == 5 && mode == "exchange") && !(argc == 6 && mode == "exchange-new")) {
        std::cerr << "usage: corvanta_test_racer SECONDS exchange A B\n"
                     "       corvanta_test_racer SECONDS exchange-new FOLDER PREFIX PAYLOAD\n";
        return 2;
    }
    signal(SIGTERM, RequestStop);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[1]));
    Count count;
    std::set<std::string> seen;
    std::cout << "racing" << std::endl;
    for (; !stopRequested && std::chrono::steady_clock::now() < end; ++count.rounds) {
        if (mode == "exchange") {
            if (Exchange(argv[3], argv[4])) ++count.swaps;
        } else {
            ExchangeNew(argv[3], argv[4], argv[5], count, seen);
        }
    }
    std::cout << "rounds=" << count.rounds << " swaps=" << count.swaps << " seen=" << count.seen << std::endl;
    return 0;
}
