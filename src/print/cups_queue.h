// The printing service's side of a printout: the queue's resolution and printable area, the
// job and its fate, and the scheduler's error texts, through libcups loaded on first use.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xtal {

// The printing errors' messages (thrown as EPrinter).
inline constexpr const char* kNoDefaultPrinter = "There is no default printer currently selected";
inline constexpr const char* kPrinterNotValid = "Printer selected is not valid";
inline constexpr const char* kPrintingInProgress = "Printing in progress";
inline constexpr const char* kNotPrinting = "Printer is not currently printing";

// Job options as name and value texts, in the order given (a later one of the same name wins).
using JobOptions = std::vector<std::pair<std::string, std::string>>;

// The options of `chosen` that a printout honours. Those that would print fewer pages than
// the layout draws (a page range, odd or even pages only), put several on a sheet, add
// banner pages or hold the job are dropped: the printout is always the whole table, at once.
JobOptions printoutOptions(const JobOptions& chosen);

// The system's default queue; empty when the system names none. Throws EPrinter: "There is
// no default printer currently selected" where libcups cannot be loaded (a machine without
// CUPS), the system error when the scheduler cannot be asked.
std::string systemDefaultQueue();

// Throws the system error ("System Error.  Code: N." and, on a new line, why) when the
// scheduler does not answer; an answer of any kind, "no default printer" included, is fine.
void requireScheduler();

// Dots per inch in a resolution text ("600dpi", "300x600dpi", "118dpc"): the vertical one,
// by which point sizes become heights. 0 when the text is none of these.
int dpiFromText(const char* text);

// What a job on a queue is laid out with.
struct QueueGeometry {
    int dpi = 600;
    // The paper's edges the printer cannot reach, in device units, the sheet upright.
    int left = 0, top = 0, right = 0, bottom = 0;
    std::string media;  // the queue's name for the paper; empty when it has none
};

// The queue's resolution (the one `chosen` names, else the queue's own default) and the
// unprintable edges of a paper of the given size (hundredths of a millimetre, upright).
// Throws "Printer selected is not valid" when the scheduler has no such queue, or the
// system error.
QueueGeometry queueGeometry(const std::string& queue, const JobOptions& chosen,
                            int widthHundredthsMm, int heightHundredthsMm);

// One job on a queue, created at once so that a queue that takes no jobs is known before
// anything is drawn; its document is handed over by send(). A job never sent is cancelled.
class QueueJob {
public:
    // Throws "Printer is not currently printing" when the queue does not take the job, or
    // the system error when the scheduler cannot be reached.
    QueueJob(std::string queue, std::string title, const JobOptions& options);
    ~QueueJob();
    QueueJob(const QueueJob&) = delete;
    QueueJob& operator=(const QueueJob&) = delete;

    // Hands the PDF file over as the job's document. A document the scheduler does not take
    // cancels the job and throws as the constructor does; with `quietly` it only cancels.
    void send(const std::string& pdfPath, bool quietly = false);

private:
    void cancel() noexcept;

    std::string queue_;
    std::string title_;
    int id_ = 0;
};

}  // namespace xtal
