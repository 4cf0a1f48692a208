// The user's radios file: TOML read and checked through toml++, written back by hand so that
// the keys keep their order and the comments their places.
#include "radios_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include <toml++/toml.h>

#include "utf8.h"

namespace xtal {

namespace {

// The largest radios file read: a hand-kept list of radios is a few kilobytes.
constexpr std::size_t kMaxRadiosFileBytes = 1 << 20;

// The full stop, for every number and formula in the file whatever the user's separator.
const TFormatSettings kFileNumbers{};

constexpr std::array<std::string_view, 9> kRadioKeys = {
    "name", "tx", "rx", "band", "pull_ppm", "holder", "load", "overtone", "calibration"};

std::string keyList() {
    std::string list;
    for (const std::string_view k : kRadioKeys) {
        if (!list.empty()) list += ", ";
        list += k;
    }
    return list;
}

// A number kept as the file writes it back (FloatToStr's 15 digits), so that reading what was
// written gives the same radio; nothing when it is not finite or beyond a double that way.
std::optional<double> fileNumber(const toml::node* node) {
    if (node == nullptr) return std::nullopt;
    Extended value = 0;
    if (const auto* i = node->as_integer()) {
        value = static_cast<Extended>(i->get());
    } else if (const auto* f = node->as_floating_point()) {
        value = f->get();
    } else {
        return std::nullopt;
    }
    if (!isfinite(value)) return std::nullopt;
    try {
        const double kept = readDouble(FloatToStr(value, kFileNumbers), kFileNumbers);
        return kept == 0 ? 0.0 : kept;  // no "-0"
    } catch (const Error&) {
        return std::nullopt;
    }
}

int64_t lineOf(const toml::source_region& where) {
    return static_cast<int64_t>(where.begin.line);
}

// The last line a node takes in the text, its members' lines included.
int64_t lastLineOf(const toml::node& node) {
    int64_t last = static_cast<int64_t>(node.source().end.line);
    if (const auto* t = node.as_table()) {
        for (auto&& [k, v] : *t) {
            last = std::max(last, static_cast<int64_t>(k.source().end.line));
            last = std::max(last, lastLineOf(v));
        }
    } else if (const auto* a = node.as_array()) {
        for (const toml::node& v : *a) last = std::max(last, lastLineOf(v));
    }
    return last;
}

// The text's lines (from 1 at index 1), without their CR and without a byte-order mark.
std::vector<std::string_view> textLines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines{std::string_view()};
    while (true) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The comment a line holds alone ("# ...", blanks before it dropped), or nothing.
std::optional<std::string_view> commentLine(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] != '#') return std::nullopt;
    return line.substr(first);
}

bool isBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Where each radio's comments stand: the comment lines right above its first line, after
// the lines of the radio before it (a multi-line text there may hold a line that starts with
// "#"); the comments at the top are those before the first radio's, parted from them by a
// blank line.
void keepComments(std::string_view text, const std::vector<std::pair<int64_t, int64_t>>& spans,
                  RadiosFile& file) {
    const std::vector<std::string_view> lines = textLines(text);
    const auto last = static_cast<int64_t>(lines.size()) - 1;
    int64_t headEnd = last + 1;  // the first line after the top's comments may stand on
    int64_t previousEnd = 0;
    for (std::size_t r = 0; r < spans.size(); ++r) {
        const int64_t first = std::min(spans[r].first, last + 1);
        int64_t above = first;
        while (above - 1 > previousEnd && commentLine(lines[above - 1])) --above;
        std::string comments;
        for (int64_t l = above; l < first; ++l) {
            comments += *commentLine(lines[l]);
            comments += '\n';
        }
        file.commentsAbove.push_back(std::move(comments));
        if (r == 0) headEnd = above;
        previousEnd = std::max(previousEnd, spans[r].second);
    }
    // The top: comment and blank lines up to the first line of anything else.
    int64_t end = 1;
    while (end < headEnd && (commentLine(lines[end]) || isBlankLine(lines[end]))) ++end;
    int64_t begin = 1;
    while (begin < end && isBlankLine(lines[begin])) ++begin;
    while (end > begin && isBlankLine(lines[end - 1])) --end;
    for (int64_t l = begin; l < end; ++l) {
        if (const auto c = commentLine(lines[l])) file.headComments += *c;
        file.headComments += '\n';
    }
}

class RadioReader {
public:
    RadioReader(const std::string& path, const toml::table& table, std::size_t index)
        : path_(path), table_(table), index_(index) {}

    Radio read() {
        Radio radio;
        const int64_t tableLine = lineOf(table_.source());
        const auto* nameNode = at("name");
        if (nameNode != nullptr && nameNode->is_string() && !nameNode->as_string()->get().empty()) {
            radio.name = nameNode->as_string()->get();
            name_ = &radio.name;
        }
        // A key misspelt first: "nmae" is better told as such than as a missing name.
        for (auto&& [key, value] : table_) {
            const std::string_view k = key.str();
            if (std::find(kRadioKeys.begin(), kRadioKeys.end(), k) == kRadioKeys.end())
                fail(std::string(k), "unknown key; a radio has " + keyList());
        }
        if (nameNode == nullptr)
            throw RadiosFileError(path_, tableLine, "name", who() + "a radio needs a name");
        if (!nameNode->is_string()) fail("name", "must be a text in quotes");
        if (name_ == nullptr) fail("name", "a radio needs a name");
        radio.tx = formula("tx");
        radio.rx = formula("rx");
        if (!radio.tx && !radio.rx)
            throw RadiosFileError(path_, tableLine, "tx",
                                  who() + "a radio needs a transmitter or a receiver formula");
        if (const auto* node = at("band")) {
            const auto* a = node->as_array();
            std::optional<double> lower, upper;
            if (a != nullptr && a->size() == 2) {
                lower = fileNumber(a->get(0));
                upper = fileNumber(a->get(1));
            }
            if (!lower || !upper)
                fail("band", "must be two numbers, its lower and upper edge in MHz, such as [430, "
                             "440]");
            if (!(*lower < *upper)) fail("band", "the band's lower edge must lie below its upper edge");
            radio.lower = lower;
            radio.upper = upper;
        }
        if (const auto* node = at("pull_ppm")) {
            const std::optional<double> pull = fileNumber(node);
            if (!pull && !node->is_number()) fail("pull_ppm", "must be a number of ppm, such as 50");
            if (!pull || !(*pull > 0 && *pull <= 100000))
                fail("pull_ppm", "the pull must be a positive number of ppm up to 100000");
            radio.pullPpm = *pull;
        }
        radio.holder = text("holder");
        radio.load = text("load");
        radio.overtone = text("overtone");
        radio.calibration = text("calibration");
        // Each key was checked above; this holds the file to what the editor holds a radio to.
        if (const auto fault = radioFault(radio))
            throw RadiosFileError(path_, tableLine, "", who() + *fault);
        return radio;
    }

private:
    const toml::node* at(std::string_view key) const { return table_.get(key); }

    // "radio '70 cm portable': " once the name is known, "radio 2: " before.
    std::string who() const {
        if (name_ != nullptr) return "radio '" + *name_ + "': ";
        return "radio " + std::to_string(index_ + 1) + ": ";
    }

    [[noreturn]] void fail(const std::string& key, const std::string& reason) const {
        const auto it = table_.find(key);
        const int64_t line =
            it != table_.end() ? lineOf(it->first.source()) : lineOf(table_.source());
        throw RadiosFileError(path_, line, key, who() + key + ": " + reason);
    }

    std::optional<CrystalFormula> formula(const std::string& key) const {
        const auto* node = at(key);
        if (node == nullptr) return std::nullopt;
        const auto* s = node->as_string();
        if (s == nullptr) fail(key, "must be a formula in quotes, such as \"9x + 10.7\"");
        try {
            return readFormula(s->get(), kFileNumbers);
        } catch (const FormulaError& e) {
            fail(key, e.message());
        }
    }

    std::string text(const std::string& key) const {
        const auto* node = at(key);
        if (node == nullptr) return {};
        const auto* s = node->as_string();
        if (s == nullptr) fail(key, "must be a text in quotes");
        return s->get();
    }

    const std::string& path_;
    const toml::table& table_;
    std::size_t index_;
    const std::string* name_ = nullptr;
};

// A TOML basic string: quotes, backslashes and control characters escaped, other characters
// kept as UTF-8; a byte of no UTF-8 sequence (a name typed in another code page) becomes
// U+FFFD, since a TOML file must be UTF-8 and one the program cannot read back is lost.
void appendTomlString(std::string& out, std::string_view s) {
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Char c = decodeUtf8(s, i);
        if (c.len == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        switch (c.cp) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c.cp < 0x20 || c.cp == 0x7F) {
                    static constexpr char kHex[] = "0123456789ABCDEF";
                    out += "\\u00";
                    out += kHex[c.cp >> 4];
                    out += kHex[c.cp & 0xF];
                } else {
                    out.append(s.substr(i, c.len));
                }
        }
        i += c.len;
    }
    out += '"';
}

// A number as TOML reads it back to the same double: FloatToStr with the full stop gives
// "430", "0.001" or "1E-5", each of them an integer or a float of TOML.
void appendTomlNumber(std::string& out, double value) {
    out += FloatToStr(value, kFileNumbers);
}

// Comment lines as the file holds them: each starts with "#"; a line of the editor's that
// does not is made one, and what TOML does not allow in a comment (a control character, a
// byte of no UTF-8) is dropped. Blank lines are kept only where `keepBlank` says.
void appendComments(std::string& out, std::string_view comments, bool keepBlank) {
    if (comments.empty()) return;
    if (comments.ends_with('\n')) comments.remove_suffix(1);
    while (true) {
        const std::size_t end = comments.find('\n');
        std::string_view line = comments.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (isBlankLine(line)) {
            if (keepBlank) out += '\n';
        } else {
            const auto c = commentLine(line);
            std::string_view body = c ? c->substr(1) : line;
            out += '#';
            for (std::size_t i = 0; i < body.size();) {
                const Utf8Char u = decodeUtf8(body, i);
                if (u.len == 0) {
                    ++i;
                    continue;
                }
                if (u.cp >= 0x20 && u.cp != 0x7F) {
                    out.append(body.substr(i, u.len));
                } else if (u.cp == '\t') {
                    out += '\t';
                }
                i += u.len;
            }
            out += '\n';
        }
        if (end == std::string_view::npos) break;
        comments.remove_prefix(end + 1);
    }
}

std::string fileErrorMessage(const std::string& path, int64_t line, const std::string& reason) {
    std::string message = path;
    if (line > 0) {
        message += ':';
        message += std::to_string(line);
    }
    message += ": ";
    message += reason;
    return message;
}

}  // namespace

RadiosFileError::RadiosFileError(std::string path_, int64_t line_, std::string key_,
                                 std::string reason_)
    : Error(fileErrorMessage(path_, line_, reason_)),
      path(std::move(path_)),
      line(line_),
      key(std::move(key_)),
      reason(std::move(reason_)) {}

std::string defaultRadiosPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/xtalplan/radios.toml";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/.config/xtalplan/radios.toml";
    return {};
}

RadiosFile parseRadiosFile(std::string_view text, const std::string& path) {
    toml::table root;
    try {
        root = toml::parse(text, path);
    } catch (const toml::parse_error& e) {
        throw RadiosFileError(path, lineOf(e.source()), "", "TOML: " + std::string(e.description()));
    }
    RadiosFile file;
    std::vector<std::pair<int64_t, int64_t>> spans;  // each radio's first and last line
    for (auto&& [key, value] : root) {
        if (key.str() != "radio")
            throw RadiosFileError(path, lineOf(key.source()), std::string(key.str()),
                                  std::string(key.str()) +
                                      ": unknown key; the file holds [[radio]] tables only");
        const toml::array* radios = value.as_array();
        if (radios == nullptr || (!radios->empty() && !radios->is_array_of_tables()))
            throw RadiosFileError(path, lineOf(key.source()), "radio",
                                  "radio: must be [[radio]] tables");
        std::map<std::string, int64_t, std::less<>> names;  // name -> the line it is given on
        for (std::size_t i = 0; i < radios->size(); ++i) {
            const toml::table& table = *radios->get(i)->as_table();
            Radio radio = RadioReader(path, table, i).read();
            const int64_t nameLine = lineOf(table.find("name")->first.source());
            const auto [it, fresh] = names.emplace(radio.name, nameLine);
            if (!fresh)
                throw RadiosFileError(path, nameLine, "name",
                                      "radio '" + radio.name +
                                          "': name: an earlier radio has this name, on line " +
                                          std::to_string(it->second));
            spans.emplace_back(lineOf(table.source()), lastLineOf(table));
            file.radios.push_back(std::move(radio));
        }
    }
    keepComments(text, spans, file);
    return file;
}

RadiosFile readRadiosFile(const std::string& path) {
    const auto fail = [&](const std::string& reason) -> RadiosFileError {
        return RadiosFileError(path, 0, "", reason);
    };
    // Non-blocking, so that a FIFO put where the file should be cannot stall the program.
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        throw fail(std::string("cannot be read: ") + std::strerror(errno));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw fail(std::string("cannot be read: ") + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw fail("is a folder, not a radios file");
    if (!S_ISREG(st.st_mode)) throw fail("is not a regular file");
    const auto tooLarge = [&] {
        return fail("is larger than 1 MiB; a radios file is a few kilobytes");
    };
    if (static_cast<uint64_t>(st.st_size) > kMaxRadiosFileBytes) throw tooLarge();
    // Read to the end, not to the size seen: the file may have grown since.
    std::string text(kMaxRadiosFileBytes + 1, '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw fail(std::string("cannot be read: ") + std::strerror(errno));
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    if (done > kMaxRadiosFileBytes) throw tooLarge();
    text.resize(done);
    return parseRadiosFile(text, path);
}

std::string radiosFileText(const RadiosFile& file) {
    std::string out;
    appendComments(out, file.headComments, true);
    for (std::size_t i = 0; i < file.radios.size(); ++i) {
        const Radio& r = file.radios[i];
        if (!out.empty()) out += '\n';
        if (i < file.commentsAbove.size()) appendComments(out, file.commentsAbove[i], false);
        out += "[[radio]]\nname = ";
        appendTomlString(out, r.name);
        out += '\n';
        for (const auto& [key, formula] : {std::pair{"tx", &r.tx}, std::pair{"rx", &r.rx}}) {
            if (!*formula) continue;
            out += key;
            out += " = ";
            appendTomlString(out, formulaText(**formula, kFileNumbers));
            out += '\n';
        }
        if (r.lower && r.upper) {
            out += "band = [";
            appendTomlNumber(out, *r.lower);
            out += ", ";
            appendTomlNumber(out, *r.upper);
            out += "]\n";
        }
        out += "pull_ppm = ";
        appendTomlNumber(out, r.pullPpm);
        out += '\n';
        for (const auto& [key, value] :
             {std::pair{"holder", &r.holder}, std::pair{"load", &r.load},
              std::pair{"overtone", &r.overtone}, std::pair{"calibration", &r.calibration}}) {
            if (value->empty()) continue;
            out += key;
            out += " = ";
            appendTomlString(out, *value);
            out += '\n';
        }
    }
    return out;
}

const Radio* findRadio(const RadiosFile& file, std::string_view name) {
    for (const Radio& r : file.radios)
        if (r.name == name) return &r;
    return nullptr;
}

}  // namespace xtal
