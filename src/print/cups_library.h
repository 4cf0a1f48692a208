// libcups, loaded the first time printing needs it rather than at every start of the window.
#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>

namespace xtal {

// Every libcups function the queue module calls, once: the table below is expanded into
// the pointers, their names and their look-up, so a function added to the module is added
// here and nowhere else.
#define XTAL_CUPS_FUNCTIONS(X) \
    X(cupsAddOption)           \
    X(cupsCancelJob2)          \
    X(cupsCopyDestInfo)        \
    X(cupsCreateJob)           \
    X(cupsDoRequest)           \
    X(cupsFindDestDefault)     \
    X(cupsFinishDocument)      \
    X(cupsFreeDestInfo)        \
    X(cupsFreeDests)           \
    X(cupsFreeOptions)         \
    X(cupsGetDestMediaBySize)  \
    X(cupsGetNamedDest)        \
    X(cupsGetOption)           \
    X(cupsGetPPD3)             \
    X(cupsLastError)           \
    X(cupsLastErrorString)     \
    X(cupsMarkOptions)         \
    X(cupsServer)              \
    X(cupsStartDocument)       \
    X(cupsWriteRequestData)    \
    X(httpAddrFreeList)        \
    X(httpAddrGetList)         \
    X(httpAddrLength)          \
    X(ippDelete)               \
    X(ippGetResolution)        \
    X(ippNewRequest)           \
    X(ippPort)                 \
    X(ppdClose)                \
    X(ppdFindAttr)             \
    X(ppdFindMarkedChoice)     \
    X(ppdMarkDefaults)         \
    X(ppdOpenFile)

// The functions, each with the type libcups' own header gives it, so a call cannot go
// through a pointer of the wrong signature. Some of them (the PPD ones, cupsGetPPD3,
// cupsMarkOptions) are deprecated in libcups; cups_queue.cpp says why it still needs them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
struct CupsLibrary {
#define XTAL_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    XTAL_CUPS_FUNCTIONS(XTAL_CUPS_POINTER)
#undef XTAL_CUPS_POINTER
};
#pragma GCC diagnostic pop

// libcups with all of the functions above, loaded at the first call (later calls return the
// same); nullptr when the library or one of the functions is missing, and then the machine is
// one without CUPS as far as printing goes. Never unloaded.
const CupsLibrary* cupsLibrary();

}  // namespace xtal
