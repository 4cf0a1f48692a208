// Helpers shared by the crystal list tests: a temporary folder, files, open descriptors.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "crystal_list.h"

namespace xtal::test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "xtal_batch_XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        // A test may have taken permissions away; give them back so the removal works.
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_symlink())
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    std::string file(std::string_view name) const { return (path_ / name).string(); }

    // Writes the bytes exactly (binary) and returns the file's full name.
    std::string write(std::string_view name, std::string_view bytes) const {
        const std::string p = file(name);
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + p);
        return p;
    }

private:
    fs::path path_;
};

// The number of descriptors the process holds (the directory listing's own included,
// which is the same for every count).
inline int openFdCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Runs fn in a child process and returns its result as the child's exit status (0..255),
// -1 when the child did not exit normally. For what must not touch this process (lower
// limits, another user).
inline int inChild(const std::function<int()>& fn) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int rc = 250;
        try {
            rc = fn();
        } catch (...) {
            rc = 251;
        }
        ::_exit(rc);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the window's crystal and result fields hold before a run, so a test can tell which
// of them the run changed.
using Fields = std::array<std::string, 5>;
inline const Fields kBefore = {"b2", "b5", "b6", "b7", "b8"};
inline const std::string kCrystalBefore = "before";

inline ListRunState stateBefore() {
    ListRunState s;
    s.crystal = kCrystalBefore;
    s.fields = kBefore;
    return s;
}

}  // namespace xtal::test
