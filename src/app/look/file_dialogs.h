// The program's file dialogs as the platform's own behave: the preset name selected when the
// dialog opens, so that typing replaces it, and the name completion's list closed with the
// dialog, so that it neither stays on screen nor takes the next key.
#pragma once

class QFileDialog;

namespace xtal {

// Makes `dialog` (Qt's own file dialog) behave so for as long as it lives; call once.
void tidyFileDialog(QFileDialog* dialog);

}  // namespace xtal
