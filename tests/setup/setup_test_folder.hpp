#pragma once

// A fresh folder for one setup test, removed with everything in it afterwards.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "setup/install_names.hpp"

class SetupTestFolder {
public:
    SetupTestFolder()
    {
        path_ = std::filesystem::temp_directory_path() / setup::RandomName("corvanta-setup-test-");
        std::filesystem::create_directories(path_);
    }
    ~SetupTestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    SetupTestFolder(const SetupTestFolder&) = delete;
    SetupTestFolder& operator=(const SetupTestFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
