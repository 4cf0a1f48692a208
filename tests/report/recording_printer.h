// A fake printer for the layout tests: records every call with the surface state at that moment.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printout.h"

namespace xtal::test {

enum class CallKind {
    BeginDoc,
    NewPage,
    EndDoc,
    Abort,
    PageWidth,
    PageHeight,
    TextOut,
    TextHeight
};

struct Call {
    CallKind kind;
    int x = 0;  // TextOut only
    int y = 0;
    std::string text;  // TextOut and TextHeight
    PrinterFont font;  // the surface state when the call was made
    BrushStyle brush = BrushStyle::bsSolid;
    std::string title;
    int page = 0;  // 1-based page of the open job, 0 when none is open
};

// Behaves like the platform's printer where the layout can tell: a second BeginDoc while a job
// is open fails with "Printing in progress"; drawing and ending without an open job fail with
// "Printer is not currently printing". Any call can be made to fail once by kind and number.
class RecordingPrinter : public PrinterSurface {
public:
    RecordingPrinter() = default;
    explicit RecordingPrinter(PrinterFont initial) : PrinterSurface(std::move(initial)) {}

    int pageWidth = 4760;
    int pageHeight = 6814;
    std::function<int(std::string_view)> height = [](std::string_view) { return 97; };
    std::function<void()> onNewPage;  // runs inside NewPage, as the window's waiting input would

    struct Failure {
        CallKind kind;
        int nth = 1;  // the nth call of that kind (counted over the printer's life) throws
        std::string message;
    };
    std::optional<Failure> fail;

    bool printing = false;
    int pageNo = 0;
    std::vector<Call> calls;

    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() noexcept override;
    int PageWidth() override;
    int PageHeight() override;
    void TextOut(int x, int y, std::string_view text) override;
    int TextHeight(std::string_view text) override;

    // Views over the record.
    std::vector<Call> textOuts() const;
    std::vector<Call> textOutsOnPage(int page) const;
    int count(CallKind kind) const;

private:
    void record(CallKind kind, int x = 0, int y = 0, std::string_view text = {});
    void maybeFail(CallKind kind);
    int seen_[8] = {};
};

}  // namespace xtal::test
