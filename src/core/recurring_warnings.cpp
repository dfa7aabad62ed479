/*
 * Keeps each key's current sentence in named_ and logs only when that sentence is new. Find
 * collects the keys of the round under way, and EndRound withdraws those that the round before had
 * and this one lacks.
 */
#include "core/recurring_warnings.hpp"

#include "core/log.hpp"

void RecurringWarnings::NameNow(const std::string& key, const std::string& sentence)
{
    const auto named = named_.find(key);
    if (named != named_.end() && named->second == sentence) return;
    Withdraw(key);
    named_[key] = sentence;
    LogToMessages(LogWarning, "%s", platform::Said(sentence));
}

void RecurringWarnings::Name(const std::string& key, const std::string& sentence)
{
    NameNow(key, sentence);
    // Marked after NameNow, as the Withdraw inside it erases the key from this set.
    namedBeforeFound_.insert(key);
}

void RecurringWarnings::Named(const std::string& key, const std::string& sentence)
{
    const auto named = named_.find(key);
    if (named != named_.end() && named->second != sentence) Withdraw(key);
    named_[key] = sentence;
    namedBeforeFound_.insert(key);
}

void RecurringWarnings::Find(const std::string& key, const std::string& sentence)
{
    if (!thisRound_.insert(key).second) return;
    // The mark is used up by the first find, so a later round can name a changed sentence.
    if (namedBeforeFound_.erase(key) != 0 && named_.count(key) != 0) return;
    NameNow(key, sentence);
}

void RecurringWarnings::Withdraw(const std::string& key)
{
    namedBeforeFound_.erase(key);
    const auto named = named_.find(key);
    if (named == named_.end()) return;
    WithdrawMessage(named->second);
    named_.erase(named);
}

void RecurringWarnings::EndRound()
{
    for (const std::string& key : lastRound_)
        if (thisRound_.count(key) == 0) Withdraw(key);
    lastRound_ = std::move(thisRound_);
    // A moved-from set has no guaranteed contents.
    thisRound_.clear();
}
