/*
 * Compares paths as text and builds the names and folders that the setup program works with.
 * PathIsInside passes both its arguments through NormalFolder, so a trailing separator on either
 * makes no difference; links are not resolved.
 */
#include "setup/install_names.hpp"

#include <stdexcept>

#include "platform/files/known_folders.hpp"
#include "platform/random_bytes.hpp"

namespace setup {

std::filesystem::path NormalFolder(const std::filesystem::path& path)
{
    const std::filesystem::path normal = path.lexically_normal();
    // "/opt/app/" ends in an empty file name and becomes "/opt/app"; "/" has no relative part and
    // stays as it is.
    if (normal.has_relative_path() && !normal.has_filename()) return normal.parent_path();
    return normal;
}

bool PathIsInside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    // An empty folder has no elements, so the loop below would accept every path.
    if (folder.empty()) return false;
    const std::filesystem::path inner = NormalFolder(path);
    const std::filesystem::path outer = NormalFolder(folder);
    auto at = inner.begin();
    for (const std::filesystem::path& element : outer) {
        // "/opt/app2" fails against "/opt/app" here, though the text begins alike.
        if (at == inner.end() || *at != element) return false;
        ++at;
    }
    return true;
}

std::string RandomName(const std::string& prefix)
{
    const std::string random = platform::RandomHex(16);
    if (random.empty()) throw std::runtime_error("The system could not generate a random name.");
    return prefix + random;
}

std::filesystem::path SetupModulePath()
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::filesystem::path DefaultInstallFolder()
{
    const std::filesystem::path data = platform::UserDataHomeFolder();
    return data.empty() ? data : data / "Programs" / "Corvanta";
}

}  // namespace setup
