#pragma once

// A stand-in game that keeps changing its picture, as a game does, for the benchmarks that attach to one.

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/crash_handler.hpp"
#include "support/test_window.hpp"

namespace bench {

// Has the game window change its picture about 60 times a second, from a thread of its own,
// until it is destroyed.
class PaintingGame {
public:
    explicit PaintingGame(testing_support::TestWindow& game)
        : painter_([this, &game] {
              platform::ThreadSignalStack stack;
              for (int i = 0; painting_; ++i) {
                  game.Send(i % 2 ? "pattern" : "fill 336699");
                  std::this_thread::sleep_for(std::chrono::microseconds(16667));
              }
          })
    {
    }
    ~PaintingGame()
    {
        painting_ = false;
        painter_.join();
    }
    PaintingGame(const PaintingGame&) = delete;
    PaintingGame& operator=(const PaintingGame&) = delete;

    std::thread::native_handle_type Thread() { return painter_.native_handle(); }

private:
    std::atomic<bool> painting_{true};
    std::thread painter_;
};

}  // namespace bench
