#pragma once

// Where the user's own link may lead, for tests of the files the program reads through one: a
// folder of the user's, which passes, and folders that others can change, which do not.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/other_users.hpp"

namespace testing_support {

struct LinkTarget {
    const char* name;
    // Makes the folder the link leads into what the case says, once the files are in it.
    std::function<void(const std::filesystem::path&)> judge;
    std::string why;  // how the refusal says why; empty when the file is used
};

// The cases this machine can make: another user's folder only where the test may give files away.
inline std::vector<LinkTarget> LinkTargets()
{
    namespace fs = std::filesystem;
    std::vector<LinkTarget> targets{
        {"the user's own folder", [](const fs::path&) {}, ""},
        {"a folder anyone may write to", [](const fs::path& folder) { fs::permissions(folder, fs::perms(0777)); },
         "can be changed by other users"},
    };
    const std::optional<Account> other = AnotherAccount();
    if (CanPlantForOthers() && other)
        targets.push_back({"another user's folder",
                           [account = *other](const fs::path& folder) { ASSERT_TRUE(GiveTo(folder, account)); },
                           "belongs to another user"});
    return targets;
}

}  // namespace testing_support
