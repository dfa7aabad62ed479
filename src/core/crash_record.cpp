/*
 * Writes a last record to a file when the program dies, from a signal handler or from the
 * terminate handler. Both take the path from one static buffer, which is filled before either is
 * registered and only read afterwards.
 */
#include "core/crash_record.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/crash_handler.hpp"
#include "platform/processes/process_ids.hpp"

namespace {

// Filled before any crash can use it, so that the handlers open the file without allocating.
char CrashPath[32768];

void OnCrashSignal(int signal, const void* address)
{
    const int file = platform::OpenCrashFile(CrashPath);
    platform::CrashPrint(file, "\nFATAL: signal=%d address=%p pid=%ld\n", signal, address,
                         platform::CurrentProcessId());
    platform::WriteStackTrace(file);
    platform::CloseCrashFile(file);
}

[[noreturn]] void OnTerminate()
{
    const int file = platform::OpenCrashFile(CrashPath);
    platform::CrashPrint(file, "\nFATAL: std::terminate\n");
    // Null when std::terminate was called with no exception being handled. Rethrowing is how the
    // stored exception's type is found, and both catches keep it from leaving this handler.
    if (std::exception_ptr inFlight = std::current_exception()) {
        try {
            std::rethrow_exception(inFlight);
        } catch (const std::exception& exception) {
            platform::CrashPrint(file, "%s\n", exception.what());
        } catch (...) {
            platform::CrashPrint(file, "Unhandled exception of unknown type.\n");
        }
    }
    platform::WriteStackTrace(file);
    platform::CloseCrashFile(file);
    std::abort();
}

}  // namespace

void InstallCrashHandlers(const std::filesystem::path& logPath)
{
    // A path longer than 32767 bytes is cut, still with its terminating null.
    std::snprintf(CrashPath, sizeof CrashPath, "%s", logPath.string().c_str());
    std::set_terminate(OnTerminate);
    platform::InstallCrashSignalHandlers(OnCrashSignal);
}
