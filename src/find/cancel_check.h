// Calling off a long read or search from another thread: a flag the worker looks at now and
// then, and the exception that unwinds it when the flag is set.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>

namespace xtal {

// Thrown out of a reader or the engine once its cancel flag is set; the caller drops what was
// read or found so far. No Error: a search called off is no failure to show.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

// Looks at a cancel flag (none: never cancelled) once every `every` ticks, so that a loop of
// millions of small steps pays next to nothing for it and still ends within a millisecond or
// so of the flag being set.
class CancelCheck {
public:
    explicit CancelCheck(const std::atomic<bool>* flag, uint32_t every = 4096)
        : flag_(flag), every_(every) {}

    void tick() {
        if (flag_ && ++count_ >= every_) {
            count_ = 0;
            now();
        }
    }
    void now() const {
        if (flag_ && flag_->load(std::memory_order_relaxed)) throw Cancelled();
    }

private:
    const std::atomic<bool>* flag_;
    uint32_t every_;
    uint32_t count_ = 0;
};

}  // namespace xtal
