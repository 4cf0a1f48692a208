// Threads the finder window has called off and let go of, so that Cancel, Esc and closing
// the window never wait for one: each ends on its own once it sees its cancel flag (every
// phase of a search looks at it often), and is joined when it has, or when the window goes.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

namespace xtal {

class LetGoThreads {
public:
    LetGoThreads() = default;
    LetGoThreads(const LetGoThreads&) = delete;
    LetGoThreads& operator=(const LetGoThreads&) = delete;
    ~LetGoThreads() { joinAll(); }

    // Takes a thread that has been told to stop; `ended` turns true as its last step.
    void letGo(std::thread thread, std::shared_ptr<const std::atomic<bool>> ended);
    // Joins the threads that have ended; the others are left to end.
    void joinEnded();
    // Waits for every one (each was told to stop, so not for long).
    void joinAll();
    // The threads let go of that have not been joined yet.
    std::size_t count() const { return threads_.size(); }

private:
    struct Thread {
        std::thread thread;
        std::shared_ptr<const std::atomic<bool>> ended;
    };
    std::vector<Thread> threads_;
};

}  // namespace xtal
