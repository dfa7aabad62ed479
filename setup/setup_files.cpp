#include "setup/setup_files.hpp"

#include <stdexcept>

#include "platform/new_files.hpp"
#include "setup/setup_text.hpp"

namespace setup {

void WriteWholeFile(const std::filesystem::path& file, std::span<const unsigned char> bytes)
{
    const std::string name = file.filename().string();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (platform::WriteFileBeneath(file.parent_path(), name, text, name + ".tmp"))
        throw std::runtime_error("Could not write " + file.string() + ".");
}

void WriteWholeFile(const std::filesystem::path& file, std::string_view text)
{
    WriteWholeFile(file, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

void ReplaceFile(const std::filesystem::path& file, std::string_view text)
{
    WriteWholeFile(file, text);
}

void RemoveFile(const std::filesystem::path& file)
{
    std::error_code error;
    std::filesystem::remove(file, error);
    if (error && error != std::errc::no_such_file_or_directory)
        throw std::runtime_error("Could not delete " + file.string() + ": " + ErrorText(error.value()) + ".");
}

}  // namespace setup
