// Writing a file the program saves: into a temporary file beside it, renamed over it only
// when every byte is on the disk, so that a save that fails (a full disk, a folder without
// write access) leaves an earlier file whole.
#pragma once

#include <functional>

class QIODevice;
class QString;

namespace xtal {

// Saves `path` with what `write` puts into the device it is given. Throws Error "Cannot save
// PATH: REASON" (the system's reason) when the file cannot be written whole; what `write`
// throws passes through. Either way no file is changed.
void saveFile(const QString& path, const std::function<void(QIODevice&)>& write);

}  // namespace xtal
