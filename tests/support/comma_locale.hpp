#pragma once

// A numeric locale of our own whose decimal mark is a comma, for tests that numbers keep their
// dot: made with localedef in a folder the test gives and switched on while it lives. Where no
// such locale could be made (no localedef), On() is false and the test should skip.

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

class CommaDecimalLocale {
public:
    explicit CommaDecimalLocale(const std::filesystem::path& folder)
    {
        const std::filesystem::path locales = folder / "locales";
        std::filesystem::create_directories(locales);
        std::ofstream(folder / "comma.src")
            << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n";
        const std::string build = "localedef -c -i '" + (folder / "comma.src").string() + "' '" +
                                  (locales / "comma").string() + "' >/dev/null 2>&1";
        [[maybe_unused]] const int built = std::system(build.c_str());  // warns about the missing categories
        const char* previous = std::getenv("LOCPATH");
        hadLocPath_ = previous != nullptr;
        if (hadLocPath_) savedLocPath_ = previous;
        setenv("LOCPATH", locales.c_str(), 1);
        on_ = std::setlocale(LC_NUMERIC, "comma") != nullptr;
    }
    ~CommaDecimalLocale() { Restore(); }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool On() const { return on_; }

    // Back to the C locale and the LOCPATH from before, so that assertions print as usual.
    void Restore()
    {
        if (restored_) return;
        restored_ = true;
        std::setlocale(LC_NUMERIC, "C");
        if (hadLocPath_) setenv("LOCPATH", savedLocPath_.c_str(), 1); else unsetenv("LOCPATH");
    }

private:
    bool on_ = false;
    bool restored_ = false;
    bool hadLocPath_ = false;
    std::string savedLocPath_;
};

}  // namespace testing_support
