// The error box, and the wrapper every handler of the window runs in.
#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "errors.h"

class QWidget;

namespace xtal {

// The text the box shows for an error: its message with the full stop of errorBoxText, each
// of the message's own lines through displayText (control characters as escapes, a long
// line shortened in the middle) and the lines on lines of their own (displayMessage).
QString errorBoxDisplayText(const Error& error);

// Shows the modal error box: the application title as caption, the error icon, one "OK"
// button, and `text` as errorBoxDisplayText made it.
void showErrorBoxText(QWidget* parent, const QString& text);
// The box for an error, and for a message of one line.
void showErrorBox(QWidget* parent, const Error& error);
void showErrorBox(QWidget* parent, const std::string& message);

// Runs one handler. An exception ends it; `settle` then runs all the same (what the handler
// changed before it failed stays changed, and must show), and the error box reports the
// failure. Nothing thrown ever leaves this function, so no exception crosses back into
// Qt's event dispatch. Returns whether the handler ran to its end.
template <class Handler, class Settle>
bool runHandler(QWidget* parent, Handler&& handler, Settle&& settle) noexcept {
    // What the box is to say, made while the error is at hand: it keeps the message's own line
    // breaks, and holds no more than a screenful of a message that quotes a huge line.
    std::optional<QString> failure;
    const auto fail = [&failure](const auto& error) noexcept {
        try {
            if constexpr (std::is_base_of_v<Error, std::decay_t<decltype(error)>>)
                failure = errorBoxDisplayText(error);
            else
                failure = errorBoxDisplayText(Error(error));
        } catch (...) {
            failure = QStringLiteral("Unknown error.");
        }
    };
    try {
        std::forward<Handler>(handler)();
    } catch (const Error& e) {
        fail(e);  // the whole text: what() stops at a NUL byte
    } catch (const std::exception& e) {
        fail(e.what());
    } catch (...) {
        fail("Unknown error");
    }
    try {
        std::forward<Settle>(settle)();
    } catch (const std::exception& e) {
        if (!failure) fail(e.what());
    } catch (...) {
        if (!failure) fail("Unknown error");
    }
    if (!failure) return true;
    try {
        showErrorBoxText(parent, *failure);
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
