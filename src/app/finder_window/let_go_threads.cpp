// Threads the finder window has let go of.
#include "let_go_threads.h"

#include <algorithm>

namespace xtal {

void LetGoThreads::letGo(std::thread thread, std::shared_ptr<const std::atomic<bool>> ended) {
    if (!thread.joinable()) return;
    threads_.push_back({std::move(thread), std::move(ended)});
}

void LetGoThreads::joinEnded() {
    std::erase_if(threads_, [](Thread& t) {
        if (!t.ended->load(std::memory_order_acquire)) return false;
        t.thread.join();  // its last step is done: it is returning
        return true;
    });
}

void LetGoThreads::joinAll() {
    for (Thread& t : threads_) t.thread.join();
    threads_.clear();
}

}  // namespace xtal
