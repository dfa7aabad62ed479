#include "core/data_folder.hpp"

#include "platform/executable_folder.hpp"

const std::filesystem::path& DataFolder() {
    static const std::filesystem::path folder = platform::ExecutableFolder();
    return folder;
}
