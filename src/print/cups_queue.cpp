// The queue queries, the job and its fate, and the scheduler's error texts, over libcups.
#include "cups_queue.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>

#include "cups_library.h"
#include "errors.h"

namespace xtal {

namespace {

// libcups, loaded the first time printing needs it. Where it cannot be loaded this machine
// prints as one without CUPS: there is no default printer, and the user is told so.
const CupsLibrary& cups() {
    if (const CupsLibrary* lib = cupsLibrary()) return *lib;
    throw EPrinter(kNoDefaultPrinter);
}

// Why the scheduler cannot be reached, in the system's words ("Connection refused", "No such
// file or directory", ...); empty when it can be reached after all. libcups loses this reason:
// when no address of the server takes the connection it closes the connection it never opened,
// and the errno of that close ("Bad file descriptor") becomes its message. So each address is
// tried once more here, the way libcups tries them, and the last one's reason is kept.
std::string connectionError() {
    const std::string port = std::to_string(cups().ippPort());
    http_addrlist_t* addresses =
        cups().httpAddrGetList(cups().cupsServer(), AF_UNSPEC, port.c_str());
    // A server name that names no address: libcups has just said why.
    if (!addresses) return cups().cupsLastErrorString() ? cups().cupsLastErrorString() : "";
    int error = 0;
    for (http_addrlist_t* a = addresses; a; a = a->next) {
        const int fd =
            socket(a->addr.addr.sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = errno;
            continue;
        }
        error = 0;
        if (connect(fd, &a->addr.addr, static_cast<socklen_t>(cups().httpAddrLength(&a->addr))) !=
            0) {
            error = errno;
            if (error == EINPROGRESS) {
                // libcups has waited its 30 seconds for this server already: one that still
                // does not answer within a few more is reported as not answering.
                pollfd p{fd, POLLOUT, 0};
                socklen_t size = sizeof error;
                if (poll(&p, 1, 5000) != 1 ||
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                    error = ETIMEDOUT;
            }
        }
        close(fd);
        if (error == 0) break;
    }
    cups().httpAddrFreeList(addresses);
    return error == 0 ? std::string() : std::strerror(error);
}

// What a CUPS request left behind when it failed, as the one error box shows a system error:
// the status number, then the scheduler's or the library's own words for it.
[[noreturn]] void throwSystemError() {
    const ipp_status_t status = cups().cupsLastError();
    std::string words = cups().cupsLastErrorString() ? cups().cupsLastErrorString() : "";
    // "Service unavailable" is also libcups' status for a scheduler it could not connect to, and
    // then its words are a leftover of its own clean-up; the real reason replaces them.
    if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
        if (std::string reason = connectionError(); !reason.empty()) words = std::move(reason);
    char head[64];
    std::snprintf(head, sizeof head, "System Error.  Code: %d.", static_cast<int>(status));
    throw EPrinter(MessageLines{{head, std::move(words)}});
}

// The libcups objects this file holds, each freed with its own function. Only objects libcups
// made are freed, so the library is loaded by then.
struct DestFree {
    void operator()(cups_dest_t* d) const { cupsLibrary()->cupsFreeDests(1, d); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;
struct DestInfoFree {
    void operator()(cups_dinfo_t* d) const { cupsLibrary()->cupsFreeDestInfo(d); }
};
using DestInfo = std::unique_ptr<cups_dinfo_t, DestInfoFree>;

// A set of job options in libcups' form.
struct CupsOptions {
    int count = 0;
    cups_option_t* options = nullptr;
    explicit CupsOptions(const JobOptions& from = {}) {
        for (const auto& [name, value] : from) add(name.c_str(), value.c_str());
    }
    CupsOptions(const CupsOptions&) = delete;
    CupsOptions& operator=(const CupsOptions&) = delete;
    ~CupsOptions() {
        if (options) cupsLibrary()->cupsFreeOptions(count, options);
    }
    void add(const char* name, const char* value) {
        count = cups().cupsAddOption(name, value, count, &options);
    }
    bool has(const char* name) const {
        return cups().cupsGetOption(name, count, options) != nullptr;
    }
};

// The queue by its name: "Printer selected is not valid" when the scheduler no longer has it.
Dest queueNamed(const std::string& name) {
    Dest dest(cups().cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr));
    if (dest) return dest;
    requireScheduler();
    throw EPrinter(kPrinterNotValid);
}

// The resolution a job on the queue prints at: the PPD's Resolution as the queue's own
// options and the set-up's choices mark it (its DefaultResolution when nobody chose), else
// the IPP printer-resolution the choices name or the queue's printer-resolution-default.
//
// The PPD calls are deprecated in libcups, but a PPD queue's IPP attributes do not carry its
// resolution: the scheduler reports 300 dpi for every one of them, whatever the PPD says.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
int ppdResolution(cups_dest_t* dest, const CupsOptions& chosen) {
    char ppdPath[1024] = {};
    time_t modified = 0;
    int dpi = 0;
    if (cups().cupsGetPPD3(CUPS_HTTP_DEFAULT, dest->name, &modified, ppdPath, sizeof ppdPath) ==
        HTTP_STATUS_OK) {
        if (ppd_file_t* ppd = cups().ppdOpenFile(ppdPath)) {
            cups().ppdMarkDefaults(ppd);
            cups().cupsMarkOptions(ppd, dest->num_options, dest->options);
            cups().cupsMarkOptions(ppd, chosen.count, chosen.options);
            if (const ppd_choice_t* c = cups().ppdFindMarkedChoice(ppd, "Resolution"))
                dpi = dpiFromText(c->choice);
            if (dpi == 0)
                if (const ppd_attr_t* a = cups().ppdFindAttr(ppd, "DefaultResolution", nullptr))
                    dpi = dpiFromText(a->value);
            cups().ppdClose(ppd);
        }
        unlink(ppdPath);
    }
    return dpi;
}
#pragma GCC diagnostic pop

int queueResolution(cups_dest_t* dest, cups_dinfo_t* info, const CupsOptions& chosen) {
    int dpi = ppdResolution(dest, chosen);
    if (dpi > 0) return dpi;
    if (const char* named =
            cups().cupsGetOption("printer-resolution", chosen.count, chosen.options))
        if ((dpi = dpiFromText(named)) > 0) return dpi;
    if (info) {
        if (ipp_attribute_t* a =
                cups().cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
            ipp_res_t units = IPP_RES_PER_INCH;
            int y = 0;
            cups().ippGetResolution(a, 0, &y, &units);
            if (y > 0) return units == IPP_RES_PER_CM ? static_cast<int>(std::lround(y * 2.54)) : y;
        }
    }
    return 600;  // a queue that names no resolution at all
}

// Hundredths of a millimetre (CUPS's unit for paper) to device units.
int fromHundredthsMm(int v, int dpi) {
    return static_cast<int>(std::lround(v * static_cast<double>(dpi) / 2540.0));
}

}  // namespace

JobOptions printoutOptions(const JobOptions& chosen) {
    static constexpr std::string_view kNotHonoured[] = {
        "page-ranges", "page-set",       "number-up",  "number-up-layout",
        "page-border", "job-hold-until", "job-sheets", "outputorder"};
    JobOptions kept;
    for (const auto& option : chosen) {
        std::string name = option.first;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (std::find(std::begin(kNotHonoured), std::end(kNotHonoured), name) ==
            std::end(kNotHonoured))
            kept.push_back(option);
    }
    return kept;
}

std::string systemDefaultQueue() {
    const Dest dest(cups().cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
    if (dest) return dest->name;
    // libcups says "no default" also when it could not reach the scheduler at all.
    requireScheduler();
    return {};
}

// Asks the scheduler for its default printer. An answer of "none" is an answer; anything
// else (no connection, a broken reply) is a system error.
void requireScheduler() {
    cups().ippDelete(cups().cupsDoRequest(CUPS_HTTP_DEFAULT,
                                          cups().ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
    const ipp_status_t status = cups().cupsLastError();
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND)
        throwSystemError();
}

int dpiFromText(const char* text) {
    if (!text) return 0;
    int x = 0, y = 0;
    char unit[8] = {};
    if (std::sscanf(text, "%dx%d%7s", &x, &y, unit) == 3) {
        // both given
    } else if (std::sscanf(text, "%d%7s", &x, unit) == 2) {
        y = x;
    } else {
        return 0;
    }
    if (y <= 0) return 0;
    if (std::strcmp(unit, "dpi") == 0) return y;
    if (std::strcmp(unit, "dpc") == 0 || std::strcmp(unit, "dpcm") == 0)
        return static_cast<int>(std::lround(y * 2.54));
    return 0;
}

QueueGeometry queueGeometry(const std::string& queue, const JobOptions& chosenOptions,
                            int widthHundredthsMm, int heightHundredthsMm) {
    const Dest dest = queueNamed(queue);
    const DestInfo info(cups().cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
    const CupsOptions chosen(chosenOptions);
    QueueGeometry g;
    g.dpi = queueResolution(dest.get(), info.get(), chosen);
    cups_size_t size{};
    if (info &&
        cups().cupsGetDestMediaBySize(CUPS_HTTP_DEFAULT, dest.get(), info.get(), widthHundredthsMm,
                                      heightHundredthsMm, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
        g.left = fromHundredthsMm(size.left, g.dpi);
        g.top = fromHundredthsMm(size.top, g.dpi);
        g.right = fromHundredthsMm(size.right, g.dpi);
        g.bottom = fromHundredthsMm(size.bottom, g.dpi);
        g.media = size.media;
    }
    return g;
}

QueueJob::QueueJob(std::string queue, std::string title, const JobOptions& options)
    : queue_(std::move(queue)), title_(std::move(title)) {
    const CupsOptions o(printoutOptions(options));
    id_ =
        cups().cupsCreateJob(CUPS_HTTP_DEFAULT, queue_.c_str(), title_.c_str(), o.count, o.options);
    if (id_ == 0) {
        requireScheduler();
        throw EPrinter(kNotPrinting);
    }
}

QueueJob::~QueueJob() {
    cancel();
}

void QueueJob::cancel() noexcept {
    if (id_ == 0) return;
    cupsLibrary()->cupsCancelJob2(CUPS_HTTP_DEFAULT, queue_.c_str(), id_, 0);
    id_ = 0;
}

void QueueJob::send(const std::string& pdfPath, bool quietly) {
    if (id_ == 0) throw EPrinter(kNotPrinting);
    const int fd = open(pdfPath.c_str(), O_RDONLY | O_CLOEXEC);
    bool sent =
        fd >= 0 && cups().cupsStartDocument(CUPS_HTTP_DEFAULT, queue_.c_str(), id_, title_.c_str(),
                                            CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
    std::vector<char> chunk(1 << 16);
    while (sent) {
        const ssize_t n = read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            sent = n == 0;
            break;
        }
        sent = cups().cupsWriteRequestData(CUPS_HTTP_DEFAULT, chunk.data(),
                                           static_cast<size_t>(n)) == HTTP_STATUS_CONTINUE;
    }
    if (fd >= 0) close(fd);
    // Finished in any case: the request must be read to its end before the next one.
    const ipp_status_t status = cups().cupsFinishDocument(CUPS_HTTP_DEFAULT, queue_.c_str());
    if (sent && status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        id_ = 0;  // the scheduler has it now
        return;
    }
    cancel();
    if (quietly) return;
    requireScheduler();
    throw EPrinter(kNotPrinting);
}

}  // namespace xtal
