// Windows: the radios file among the user's roaming application data.
#include <cstdlib>
#include <string>

#include "platform_io.h"
#include "radios_file.h"

namespace xtal {

std::string defaultRadiosPath() {
    // Where Windows programs keep a user's settings (C:\Users\Name\AppData\Roaming); read in
    // UTF-16, since a user's name may lie outside the ANSI code page.
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData == nullptr || appData[0] == 0) return {};
    return io::utf8FromWide(appData) + "\\xtalplan\\radios.toml";
}

}  // namespace xtal
