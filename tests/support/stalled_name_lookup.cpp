// Stands in for a name server that does not answer. Linked into a test program, or preloaded
// into the program under test, it makes every lookup of a name under "stalled.test" hang for a
// minute and then fail as a timed-out lookup does; every other name goes to the system. It says
// "The name lookup of NAME stalls." on standard error when a lookup begins to stall.

#include <dlfcn.h>
#include <netdb.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

bool IsStalledName(const char* node)
{
    const char suffix[] = ".stalled.test";
    const size_t length = node == nullptr ? 0 : std::strlen(node);
    return length >= sizeof suffix - 1 && std::strcmp(node + length - (sizeof suffix - 1), suffix) == 0;
}

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (IsStalledName(node)) {
        const std::string notice = std::string("The name lookup of ") + node + " stalls.\n";
        [[maybe_unused]] ssize_t written = write(STDERR_FILENO, notice.data(), notice.size());
        std::this_thread::sleep_for(std::chrono::minutes(1));
        return EAI_AGAIN;
    }
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto system = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return system(node, service, hints, result);
}
