// The user's radios file: the radios (crystal_formula.h) kept as TOML where the user keeps
// settings, readable and editable by hand.
//
//   # My radios: comments above a radio stay with it when the program rewrites the file
//   [[radio]]
//   name = "70 cm portable"
//   tx = "24x"
//   rx = "24x + 21.4"
//   band = [430, 440]
//   pull_ppm = 30
//   holder = "HC-25/U"
//   load = "series"
//   overtone = "3rd"
//   calibration = "±10 ppm"
//
// Formulas and numbers in the file are written with a full stop whatever the user's
// separator, so a file travels between machines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "crystal_formula.h"
#include "errors.h"

namespace xtal {

// Where the radios are kept: $XDG_CONFIG_HOME/xtalplan/radios.toml when XDG_CONFIG_HOME is an
// absolute path, else $HOME/.config/xtalplan/radios.toml; empty when neither is known.
// On Windows: %APPDATA%\xtalplan\radios.toml, empty when APPDATA is not set.
std::string defaultRadiosPath();

// A radios file that cannot be used. The message names the file, the line and the key:
// "PATH:12: radio '70 cm portable': rx: '24x +' is not a crystal formula; ...", or
// "PATH:3: TOML: ..." for text that is no TOML, "PATH: ..." when it could not be read.
class RadiosFileError : public Error {
public:
    RadiosFileError(std::string path, int64_t line, std::string key, std::string reason);
    std::string path;
    int64_t line = 0;  // 0: the file as a whole
    std::string key;   // "rx", "band", ...; empty when no key is at fault
    std::string reason;
};

struct RadiosFile {
    std::vector<Radio> radios;  // in the file's order
    // The comment lines (with their "#") at the top of the file, and those right above each
    // radio's [[radio]] line, kept so that the program's rewrite keeps them.
    std::string headComments;
    std::vector<std::string> commentsAbove;  // one for each radio; may be empty
};

// Reads the TOML text of a radios file; `path` only names it in messages. Unknown keys,
// a formula that cannot be read, a band that is not two numbers in order, a pull outside
// (0, 100000], a name missing or given twice: RadiosFileError naming the line and the key.
RadiosFile parseRadiosFile(std::string_view text, const std::string& path);

// Reads the file at `path` (parseRadiosFile). A file that does not exist is an empty list,
// not an error; one that cannot be read, or is not a regular file, or is larger than 1 MiB,
// throws RadiosFileError with line 0.
RadiosFile readRadiosFile(const std::string& path);

// The TOML text of `file`, in its order, comments kept, ready to be written through a
// temporary file and a rename. parseRadiosFile reads it back to the same radios.
std::string radiosFileText(const RadiosFile& file);

// The radio named `name` (exactly), or null.
const Radio* findRadio(const RadiosFile& file, std::string_view name);

}  // namespace xtal
