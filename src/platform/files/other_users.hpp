#pragma once

// Whether users other than this one can change a folder. Such a folder could hold their links
// and programs in place of ours, so neither the program nor the setup keeps files there. The
// administrator can change anything anyway and is not counted; nor is a group that has no member
// besides this user, such as the user's own group where every user has a private group.
//
// Group members are known from one snapshot of the account databases for the whole process, made
// in one walk through each, whatever the number of accounts: every account's primary group, the
// members that each source of the system's name service lists with a group, the memberships that
// systemd's user database keeps as files and, where this user can read it, the group shadow file
// with its members, administrators and passwords. Where that file is there but closed to this
// user, every group but the user's own primary group counts as having other members. A database
// that cannot be read to its end makes every group count so. A source that gives a membership
// only at log-in, and never with the group, is not asked: the name service has no way to ask it
// for all accounts at once.
//
// The snapshot is made again when one of the account files or the user database's folders
// changes, and at the next judgement after RereadAccounts: sources without files change unseen.

#include <sys/types.h>

#include <optional>

namespace platform {

// For an entry of this owner, group and mode: others may write to it, or a group with another
// member may, or it belongs to another user.
bool OthersCanChange(uid_t owner, gid_t group, mode_t mode);
// Whether the access list of the open file or folder lets another user, or a group with another
// member, write to it; nullopt when the list cannot be read. False when it has none.
std::optional<bool> AccessListLetsOthersWrite(int fd);
// Makes the next judgement read the account databases afresh. Called at the start of each round
// of loading, so that a round judges with every membership added before it began.
void RereadAccounts();
// How often this process has made the snapshot of the account databases.
int AccountSnapshotsMade();

}  // namespace platform
