// Stands in for Corvanta's setup program in the self-update tests: it carries the version note
// that its build gives it, writes its arguments and its working folder, one a line, to
// "setup-run.txt" in that folder and ends at once, as a setup program that could not install.

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "online/version_note.hpp"

CORVANTA_EMBED_VERSION_NOTE("Corvanta", CORVANTA_TEST_SETUP_VERSION);

int main(int argc, char** argv)
{
    std::FILE* record = std::fopen("setup-run.txt", "w");
    if (record == nullptr)
        return 1;
    for (int i = 0; i < argc; ++i)
        std::fprintf(record, "%s\n", argv[i]);
    char folder[PATH_MAX];
    std::fprintf(record, "%s\n", getcwd(folder, sizeof folder) ? folder : "");
    std::fclose(record);
    return 0;
}
