// Fuzzes the radios file on arbitrary bytes: reading never fails other than by its own error
// naming the file, and whatever it accepts is written back as a file that reads to the same
// radios and, written again, to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "radios_file.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

const std::string kPath = "radios.toml";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    xtal::RadiosFile file;
    try {
        file = xtal::parseRadiosFile(in, kPath);
    } catch (const xtal::RadiosFileError& e) {
        check(e.path == kPath && e.line >= 0);
        check(e.message().starts_with(kPath));
        return 0;
    }
    check(file.commentsAbove.size() == file.radios.size());
    for (const xtal::Radio& r : file.radios) check(!xtal::radioFault(r));
    const std::string text = xtal::radiosFileText(file);
    xtal::RadiosFile again;
    try {
        again = xtal::parseRadiosFile(text, kPath);
    } catch (const xtal::RadiosFileError&) {
        std::abort();  // the program's own writing must read back
    }
    check(again.radios == file.radios);
    check(xtal::radiosFileText(again) == text);
    for (const xtal::Radio& r : file.radios) check(xtal::findRadio(again, r.name) != nullptr);
    return 0;
}
