#pragma once

#include <map>
#include <set>
#include <string>

// The warnings of a check that runs again and again, such as each load's look at the effect
// folders, each about a key: a folder, a file, or the check itself. A warning is logged and shown
// on the Messages page once, when it is first named; once it no longer holds it leaves the
// Messages page, and it is named again when it holds again.
//
// A key is named once per round with one reason: what a check finds twice in one round, or what
// was named at start and is found again by the first round, keeps the sentence it was named with,
// even when the reason has changed in between; a later round names the new one.
class RecurringWarnings {
public:
    // Logged unless the key is named with this sentence already; a new sentence for the key
    // takes the place of its old one. A warning named outside the rounds, such as at start, stays
    // until it is withdrawn, or a round has found it and a later one has not.
    void Name(const std::string& key, const std::string& sentence);
    // Counts as named without being logged: for a warning that the caller put into words of its
    // own where the log would repeat it.
    void Named(const std::string& key, const std::string& sentence);
    // The round under way finds the warning, and names it unless this round, or the naming
    // before the first round that found it, has named the key already.
    void Find(const std::string& key, const std::string& sentence);
    // The warning about the key no longer holds.
    void Withdraw(const std::string& key);
    // Whether a warning about the key is named and not withdrawn.
    bool Holds(const std::string& key) const { return named_.count(key) != 0; }
    // Ends the round: what the round before found and this one did not no longer holds.
    void EndRound();

private:
    void NameNow(const std::string& key, const std::string& sentence);

    std::map<std::string, std::string> named_;  // by key
    std::set<std::string> namedBeforeFound_;    // named outside the rounds, and no round found them since
    std::set<std::string> lastRound_;
    std::set<std::string> thisRound_;
};
