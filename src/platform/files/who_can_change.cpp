#include "platform/files/who_can_change.hpp"

#include <unistd.h>

#include <optional>

#include "platform/files/other_users.hpp"

namespace platform {

std::string WhyOthersCanChange(int fd, const struct stat& facts, bool shared)
{
    if (facts.st_uid != geteuid() && facts.st_uid != 0) return "belongs to another user";
    if (shared) return {};
    if (OthersCanChange(facts.st_uid, facts.st_gid, facts.st_mode)) return kOthersCanChangeWhy;
    // Without a group write bit, which shows an access list's mask, no entry of the list can
    // grant writing.
    if ((facts.st_mode & S_IWGRP) == 0) return {};
    const std::optional<bool> byList = AccessListLetsOthersWrite(fd);
    if (!byList) return "has an access list that cannot be read";
    return *byList ? kOthersCanChangeByListWhy : "";
}

}  // namespace platform
