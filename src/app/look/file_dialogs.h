// The program's file dialogs as the platform's own behave: the preset name selected when the
// dialog opens, so that typing replaces it, and the name completion's list closed with the
// dialog, so that it neither stays on screen nor takes the next key.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QFileDialog;

namespace xtal {

// Stands in for a person at a file dialog (tests): gets the dialog as it is set up and
// returns the chosen name, or nothing for Cancel.
using FileDialogHook = std::function<std::optional<QString>(QFileDialog&)>;

// Makes `dialog` (Qt's own file dialog) behave so for as long as it lives; call once.
void tidyFileDialog(QFileDialog* dialog);

// Opens the dialog on the file chosen last, so that Enter chooses it again: in that file's
// folder, with its name preset (tidyFileDialog selects it, so typing replaces it). Where that
// folder is gone, in `folder` with the whole name, which then fails as it did before. With no
// last file, in `folder` with `name` preset, or with the name field as it stands when `name`
// is empty.
void openOnLastFile(QFileDialog& dialog, const QString& lastFile, const QString& folder,
                    const QString& name = {});

// Shows the dialog modally, or asks `hook` in its place when one is set: the chosen full name,
// or nothing for Cancel.
std::optional<QString> chooseFile(QFileDialog& dialog, const FileDialogHook& hook);

}  // namespace xtal
