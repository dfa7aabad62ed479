#pragma once

// A fresh folder for one setup test, removed with everything in it afterwards.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/files/held_folder.hpp"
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
    // The folder held, as the setup holds the folders it works in.
    platform::HeldFolder Held() const
    {
        platform::FolderProblem problem;
        return platform::HeldFolder::Open(path_, problem);
    }

private:
    std::filesystem::path path_;
};
