#pragma once

// A folder of the test program's own in the temporary folder, for files that the tools a test
// runs read and write: made once with mkdtemp, so that only this user may enter it and no name
// in the shared folder is guessed, and removed with everything in it when the program ends.

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace testing_support {

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvanta-scratch-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("Could not make a scratch folder.");
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A new name in the program's scratch folder, ending in the suffix.
inline std::string ScratchPath(const std::string& suffix)
{
    static ScratchFolder folder;
    static std::atomic<int> counter{0};
    return (folder.Path() / (std::to_string(counter++) + suffix)).string();
}

}  // namespace testing_support
