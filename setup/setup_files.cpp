#include "setup/setup_files.hpp"

#include <fstream>
#include <stdexcept>

#include "setup/setup_text.hpp"

namespace setup {

void WriteWholeFile(const std::filesystem::path& file, std::span<const unsigned char> bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("Could not write " + file.string() + ".");
}

void WriteWholeFile(const std::filesystem::path& file, std::string_view text)
{
    WriteWholeFile(file, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

void ReplaceFile(const std::filesystem::path& file, std::string_view text)
{
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    WriteWholeFile(temporary, text);
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (!error) return;
    std::filesystem::remove(temporary, error);
    throw std::runtime_error("Could not write " + file.string() + ".");
}

void RemoveFile(const std::filesystem::path& file)
{
    std::error_code error;
    std::filesystem::remove(file, error);
    if (error && error != std::errc::no_such_file_or_directory)
        throw std::runtime_error("Could not delete " + file.string() + ": " + ErrorText(error.value()) + ".");
}

}  // namespace setup
