// libcups, loaded the first time printing needs it rather than at every start of the window.
#include "cups_library.h"

#include <dlfcn.h>

#include <optional>

namespace xtal {

namespace {

// Linked directly, libcups and the fifteen-odd libraries it needs (TLS, Kerberos, Avahi, ...)
// would be loaded and bound at every start, for a window that may never print. Loaded here,
// privately, so none of its symbols can stand in for another library's.
std::optional<CupsLibrary> load() {
    void* handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::nullopt;
    CupsLibrary lib;
    bool complete = true;
#define XTAL_CUPS_RESOLVE(name)                                            \
    lib.name = reinterpret_cast<decltype(lib.name)>(dlsym(handle, #name)); \
    complete = complete && lib.name != nullptr;
    XTAL_CUPS_FUNCTIONS(XTAL_CUPS_RESOLVE)
#undef XTAL_CUPS_RESOLVE
    if (!complete) {
        dlclose(handle);
        return std::nullopt;
    }
    return lib;
}

}  // namespace

const CupsLibrary* cupsLibrary() {
    static const std::optional<CupsLibrary> lib = load();
    return lib ? &*lib : nullptr;
}

}  // namespace xtal
