/*
 * Feeds TakeHotkeyEvents a series of polls and compares the press and release events of each one.
 * A single HotkeyBook lives through all polls of a case, since a key pressed in one poll may be
 * released only in a later one. Before each poll the queue is filled, and a callback answers which
 * keys are down at that moment.
 */
#include <gtest/gtest.h>

#include "platform/hotkey_book.hpp"

#include <set>
#include <string>
#include <vector>

namespace {

using platform::HotkeyEvent;

// One poll: the ids queued before it, the ids whose key is down at it, and the events expected.
struct Poll {
    std::vector<int> queued;
    std::set<int> down;
    std::vector<HotkeyEvent> events;
};

struct Case {
    const char* name;
    std::vector<int> registered;
    std::vector<Poll> polls;
};

// In the held-key case the last poll still has a 7 queued while the key is already up. The id
// counts as pressed since the first poll, so the queued press is swallowed and only the release
// comes out.
const Case Cases[] = {
    {"a tap released before the poll gives the press and then the release", {7}, {{{7}, {}, {{7, true}, {7, false}}}}},
    {"a held key gives one press however often it comes, then one release",
     {7},
     {{{7}, {7}, {{7, true}}}, {{7, 7}, {7}, {}}, {{}, {7}, {}}, {{7}, {}, {{7, false}}}}},
    {"presses in arrival order, releases in id order after them",
     {2, 5, 9},
     {{{9, 2, 5}, {}, {{9, true}, {2, true}, {5, true}, {2, false}, {5, false}, {9, false}}}}},
    {"one id queued twice in a poll is pressed once", {4}, {{{4, 4}, {4}, {{4, true}}}}},
    {"an id unregistered before the poll gives nothing", {1}, {{{3}, {}, {}}}},
    {"a release frees the id for its next press",
     {6},
     {{{6}, {6}, {{6, true}}}, {{}, {}, {{6, false}}}, {{6}, {6}, {{6, true}}}}},
    {"only the key that went up is released",
     {1, 2},
     {{{1, 2}, {1, 2}, {{1, true}, {2, true}}}, {{}, {2}, {{1, false}}}}},
};

TEST(HotkeyBookTest, PollsTurnQueuedPressesAndKeysLetGoIntoEventsInOrder)
{
    for (const Case& item : Cases) {
        platform::HotkeyBook book;
        // The id doubles as the key code, which lets keyDown look up virtualKey in a set of ids.
        for (int id : item.registered)
            book.registered[id] = {id, static_cast<unsigned>(id), 0, false};
        int number = 0;
        for (const Poll& poll : item.polls) {
            book.pressedQueue = poll.queued;
            const auto keyDown = [&](const platform::RegisteredHotkey& hotkey) {
                return poll.down.count(hotkey.virtualKey) != 0;
            };
            EXPECT_EQ(platform::TakeHotkeyEvents(book, keyDown), poll.events) << item.name << ", poll " << number;
            // Ids that give no event, such as the unregistered 3, must leave the queue too. The
            // next poll overwrites the queue, so leftovers would show up only here.
            EXPECT_TRUE(book.pressedQueue.empty());
            ++number;
        }
    }
}

}  // namespace
