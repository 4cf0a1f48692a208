// The error box, and the wrapper every handler of the window runs in.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "errors.h"

class QWidget;
class QString;

namespace xtal {

// Shows the modal error box: the application title as caption, the error icon, one "OK"
// button, and the message with the full stop of errorBoxText.
void showErrorBox(QWidget* parent, const std::string& message);
// The text the box shows: errorBoxText over displayText (control characters as escapes, a
// long message shortened in the middle).
QString errorBoxDisplayText(const std::string& message);

// Runs one handler. An exception ends it; `settle` then runs all the same (what the handler
// changed before it failed stays changed, and must show), and the error box reports the
// failure. Nothing thrown ever leaves this function, so no exception crosses back into
// Qt's event dispatch. Returns whether the handler ran to its end.
template <class Handler, class Settle>
bool runHandler(QWidget* parent, Handler&& handler, Settle&& settle) noexcept {
    std::optional<std::string> failure;
    try {
        std::forward<Handler>(handler)();
    } catch (const Error& e) {
        failure = e.message();  // the whole text: what() stops at a NUL byte
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "Unknown error";
    }
    try {
        std::forward<Settle>(settle)();
    } catch (const std::exception& e) {
        if (!failure) failure = e.what();
    } catch (...) {
        if (!failure) failure = "Unknown error";
    }
    if (!failure) return true;
    try {
        showErrorBox(parent, *failure);
    } catch (...) {
        // Nothing left to report with: the window goes on.
    }
    return false;
}

template <class Handler>
bool runHandler(QWidget* parent, Handler&& handler) noexcept {
    return runHandler(parent, std::forward<Handler>(handler), [] {});
}

}  // namespace xtal
