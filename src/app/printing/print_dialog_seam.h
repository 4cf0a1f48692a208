// What the printer set-up needs of Qt's print dialog and CUPS engine that Qt's public API does
// not give. Every private name this program relies on is used in print_dialog_seam.cpp and
// nowhere else, and is listed at its top; the missing...() checks below name the ones a Qt
// update has taken away.
#pragma once

#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <optional>

#include "cups_queue.h"

class QEvent;
class QPrintDialog;
class QWidget;

namespace xtal {

// The job options chosen in the dialog for a CUPS queue (resolution, pages per sheet, ...), as
// Qt's CUPS engine keeps them; none for a printer whose engine keeps no options (a file).
std::optional<JobOptions> dialogJobOptions(const QPrinter& printer);
// Replaces them (a printer whose engine keeps none ignores them).
void setDialogJobOptions(QPrinter& printer, const JobOptions& options);

// The choice the set-up's dialog opens on: the current printer and what was chosen for it in
// this run.
struct RememberedChoice {
    explicit RememberedChoice(const QPrinter& p);

    // Whether `p` prints where the remembered choice printed.
    bool sameDestination(const QPrinter& p) const;
    // The value chosen for a job option, empty when none was (a later one of a name wins).
    QString option(const char* keyword) const;

    QPrinter::OutputFormat format;
    QString printerName;
    QPageLayout page;
    std::optional<JobOptions> options;
};

// The set-up dialog as this program shows it, for as long as this object lives. It takes out
// what the printout does not use: the page range, the page margins (the printable area is the
// printer's own, the layout's margins are its own figures), the job options (pages per sheet
// and their order, odd or even pages, banners, holding the job) and "Reverse" (the printout's
// pages go out in their order); its confirm button reads "OK", since confirming chooses and
// prints nothing. And it opens the printer's properties on the remembered paper, orientation
// and options: Qt's dialog shows them as the queue's defaults rather than as the printer
// object holds them, and on OK writes what it shows.
class SetupDialogSeam : public QObject {
public:
    SetupDialogSeam(QPrintDialog& dialog, const RememberedChoice& remembered);
    ~SetupDialogSeam() override;

    // Whether the properties of the printer chosen at the end were confirmed (Qt drops them
    // when another printer is picked).
    bool propertiesConfirmed() const { return !confirmed_.isNull(); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool showsRememberedPrinter() const;
    void showRemembered(QWidget* properties) const;

    const QPrintDialog& dialog_;
    const RememberedChoice& remembered_;
    QPointer<QWidget> confirmed_;  // the properties last confirmed, while Qt keeps them
};

// The checks of the names above against a real dialog, one line per name not found, such as
// "print dialog has no widget 'gbPrintRange'"; empty when all are there.
// The dialog itself, shown.
QStringList missingInDialog(const QPrintDialog& dialog);
// The printer's properties window of a shown dialog, null while none is open.
QWidget* openPropertiesOf(const QPrintDialog& dialog);
// That window, shown; `queue`: for a CUPS queue (with its job options and its own options),
// not a file.
QStringList missingInProperties(const QWidget& properties, bool queue);
// A printer on a CUPS queue: where its engine keeps the job options.
QStringList missingInQueuePrinter(QPrinter& printer);

}  // namespace xtal
