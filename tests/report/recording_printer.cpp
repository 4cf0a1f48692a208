// The recording fake printer of the layout tests.
#include "recording_printer.h"

#include "errors.h"

namespace xtal::test {

// Logs printer calls so that tests can inspect a layout run afterwards. A scripted failure is
// checked first in the calls that support one, so a call that throws usually leaves no entry,
// EndDoc being the exception. The log and the failure counts carry over from one job to the next.
void RecordingPrinter::record(CallKind kind, int x, int y, std::string_view text) {
    calls.push_back(
        Call{kind, x, y, std::string(text), Font(), brushStyle(), Title(), printing ? pageNo : 0});
}

void RecordingPrinter::maybeFail(CallKind kind) {
    // Counts failed calls too: with nth = 2 the first call passes, the second throws and the third
    // passes again. The kind indexes seen_, so a new CallKind needs a larger array.
    const int n = ++seen_[static_cast<int>(kind)];
    if (fail && fail->kind == kind && fail->nth == n) throw EPrinter(fail->message);
}

void RecordingPrinter::BeginDoc() {
    maybeFail(CallKind::BeginDoc);
    if (printing) throw EPrinter("Printing in progress");
    printing = true;
    pageNo = 1;
    record(CallKind::BeginDoc);
}

void RecordingPrinter::NewPage() {
    if (!printing) throw EPrinter("Printer is not currently printing");
    maybeFail(CallKind::NewPage);
    record(CallKind::NewPage);
    // Raised after recording, so the NewPage entry carries the page just finished, while anything
    // onNewPage draws lands on the new one.
    ++pageNo;
    if (onNewPage) onNewPage();
}

void RecordingPrinter::EndDoc() {
    if (!printing) throw EPrinter("Printer is not currently printing");
    // Recorded while printing is still true; otherwise the entry's page would be 0.
    record(CallKind::EndDoc);
    printing = false;  // the job is over even when ending it reports a failure
    maybeFail(CallKind::EndDoc);
}

void RecordingPrinter::Abort() noexcept {
    if (!printing) return;
    record(CallKind::Abort);
    printing = false;
}

int RecordingPrinter::PageWidth() {
    maybeFail(CallKind::PageWidth);
    record(CallKind::PageWidth);
    return pageWidth;
}

int RecordingPrinter::PageHeight() {
    maybeFail(CallKind::PageHeight);
    record(CallKind::PageHeight);
    return pageHeight;
}

void RecordingPrinter::TextOut(int x, int y, std::string_view text) {
    // Counted before the open-job check, so even a TextOut outside a job advances the count.
    maybeFail(CallKind::TextOut);
    if (!printing) throw EPrinter("Printer is not currently printing");
    record(CallKind::TextOut, x, y, text);
}

int RecordingPrinter::TextHeight(std::string_view text) {
    maybeFail(CallKind::TextHeight);
    record(CallKind::TextHeight, 0, 0, text);
    return height(text);
}

std::vector<Call> RecordingPrinter::textOuts() const {
    std::vector<Call> out;
    for (const auto& c : calls)
        if (c.kind == CallKind::TextOut) out.push_back(c);
    return out;
}

std::vector<Call> RecordingPrinter::textOutsOnPage(int page) const {
    std::vector<Call> out;
    for (const auto& c : calls)
        if (c.kind == CallKind::TextOut && c.page == page) out.push_back(c);
    return out;
}

int RecordingPrinter::count(CallKind kind) const {
    int n = 0;
    for (const auto& c : calls) n += c.kind == kind;
    return n;
}

}  // namespace xtal::test
