// The set-up's seam into Qt's print dialog and CUPS engine: the one file that knows Qt's
// private names. None of them is checked by the compiler, so a Qt update can take one away
// quietly; seamFindsWhatItReliesOn in print_pdf_test (a file) and print_cups_test (a queue)
// opens the real dialog and fails with the name that is gone. Every private name used here, and why:
//
// In the print dialog (QPrintDialog on Unix):
//   widget "gbPrintRange"   the page range group. Qt shows it for a CUPS queue even when the
//                           dialog's options leave out PrintPageRange (the queue can pick
//                           pages itself), and the printout is always the whole table.
//   widget "reverse"        "Reverse": no dialog option turns it off, and the printout's
//                           pages go out in their order.
//   list "printers"         the printer list ("Print to File (PDF)" its last entry): which
//                           printer the dialog shows, so the remembered settings are put
//                           back only for the printer they were chosen on.
//   its QDialogButtonBox    the confirm button, renamed "OK": the set-up chooses, it does not
//                           print. The dialog has no public way to name it.
//   class "QPrintPropertiesDialog"  the printer's properties window, a child of the dialog:
//                           trimmed when shown; whether it was confirmed decides whether its
//                           settings or the remembered ones hold.
// In the printer's properties:
//   widget "leftMargin"     in the margins' QGroupBox, hidden with it: the printable area is
//                           the printer's own, the layout's margins are its own figures.
//   widget "pagesPerSheetButtonGroup"  pages per sheet and their order, not honoured.
//   class "QCupsJobWidget"  the job options tab (odd or even pages, banners, holding the
//                           job), taken out.
//   list "pageSizeCombo" (QPageSize item data), buttons "portrait", "landscape"
//                           set to the remembered paper and orientation.
//   property "_q_ppd_option" (type "const ppd_option_s*", the deprecated PPD API of
//                           <cups/ppd.h>) on each list of the queue's own options, and
//                           "_q_ppd_originally_selected_choice" beside it: the list set to the
//                           remembered choice, which the dialog's Cancel goes back to.
// In Qt's CUPS print engine:
//   key 0xfe00 (QPrintEngine::PrintEnginePropertyKey, Qt's PPK_CupsOptions): the job
//                           options chosen in the dialog as name, value, name, ...; read for
//                           the job and the layout's resolution, and carried to the next
//                           dialog.
#include "print_dialog_seam.h"

#include <cups/ppd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPushButton>
#include <QTabWidget>
#include <QVariant>

namespace xtal {

namespace {

constexpr auto kCupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

constexpr const char* kPageRangeGroup = "gbPrintRange";
constexpr const char* kReverse = "reverse";
constexpr const char* kPrinterList = "printers";
constexpr const char* kPropertiesClass = "QPrintPropertiesDialog";
constexpr const char* kLeftMargin = "leftMargin";
constexpr const char* kPagesPerSheet = "pagesPerSheetButtonGroup";
constexpr const char* kJobOptionsClass = "QCupsJobWidget";
constexpr const char* kPageSizeList = "pageSizeCombo";
constexpr const char* kPortrait = "portrait";
constexpr const char* kLandscape = "landscape";
constexpr const char* kPpdOption = "_q_ppd_option";
constexpr const char* kPpdOriginalChoice = "_q_ppd_originally_selected_choice";
// Qt's type name for the option is the structure's own; older builds named the typedef.
constexpr const char* kPpdOptionType = "const ppd_option_s*";
constexpr const char* kPpdOptionTypeAlias = "const ppd_option_t*";

template <typename T = QWidget>
T* named(const QObject& in, const char* name) {
    return in.findChild<T*>(QLatin1String(name));
}

// The margins' group of a properties window.
QWidget* marginsGroup(const QObject& in) {
    if (auto* margin = named(in, kLeftMargin))
        if (QWidget* box = margin->parentWidget(); box && box->inherits("QGroupBox")) return box;
    return nullptr;
}

QPushButton* confirmButton(const QObject& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    return buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
}

// The queue's option a list of the properties stands for; null for any other list.
const ppd_option_t* ppdOptionOf(const QComboBox& list) {
    const QVariant v = list.property(kPpdOption);
    if (!v.isValid() || (qstrcmp(v.typeName(), kPpdOptionType) != 0 &&
                         qstrcmp(v.typeName(), kPpdOptionTypeAlias) != 0))
        return nullptr;
    return *static_cast<const ppd_option_t* const*>(v.constData());
}

bool isPropertiesOf(const QWidget& w, const QPrintDialog& dialog) {
    return w.inherits(kPropertiesClass) && w.parent() == &dialog;
}

// Hides what the printout does not use, wherever it is shown.
void trim(QWidget* w) {
    for (const char* name : {kPageRangeGroup, kPagesPerSheet, kReverse})
        if (QWidget* widget = named(*w, name)) widget->hide();
    if (QWidget* box = marginsGroup(*w)) box->hide();
    for (QTabWidget* tabs : w->findChildren<QTabWidget*>()) {
        for (int i = tabs->count() - 1; i >= 0; --i)
            if (tabs->widget(i) && tabs->widget(i)->inherits(kJobOptionsClass)) tabs->removeTab(i);
    }
}

QStringList toEnginePairs(const JobOptions& options) {
    QStringList pairs;
    for (const auto& [name, value] : options)
        pairs << QString::fromStdString(name) << QString::fromStdString(value);
    return pairs;
}

}  // namespace

std::optional<JobOptions> dialogJobOptions(const QPrinter& printer) {
    const QVariant kept = printer.printEngine()->property(kCupsOptionsKey);
    if (!kept.isValid()) return std::nullopt;
    const QStringList pairs = kept.toStringList();
    JobOptions options;
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        options.emplace_back(pairs[i].toStdString(), pairs[i + 1].toStdString());
    return options;
}

void setDialogJobOptions(QPrinter& printer, const JobOptions& options) {
    printer.printEngine()->setProperty(kCupsOptionsKey, toEnginePairs(options));
}

RememberedChoice::RememberedChoice(const QPrinter& p)
    : format(p.outputFormat()),
      printerName(p.printerName()),
      page(p.pageLayout()),
      options(dialogJobOptions(p)) {}

bool RememberedChoice::sameDestination(const QPrinter& p) const {
    return p.outputFormat() == format &&
           (format == QPrinter::PdfFormat || p.printerName() == printerName);
}

QString RememberedChoice::option(const char* keyword) const {
    QString value;
    if (options)
        for (const auto& [name, v] : *options)
            if (name == keyword) value = QString::fromStdString(v);
    return value;
}

SetupDialogSeam::SetupDialogSeam(QPrintDialog& dialog, const RememberedChoice& remembered)
    : dialog_(dialog), remembered_(remembered) {
    if (QPushButton* ok = confirmButton(dialog)) ok->setText(QStringLiteral("OK"));
    // Qt builds the properties afresh for every printer picked, so each is trimmed as it is
    // shown.
    qApp->installEventFilter(this);
}

SetupDialogSeam::~SetupDialogSeam() {
    qApp->removeEventFilter(this);
}

bool SetupDialogSeam::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    const bool properties = isPropertiesOf(*w, dialog_);
    if (event->type() == QEvent::Show) {
        trim(w);
        // Once confirmed, the properties hold the user's own choice.
        if (properties && w != confirmed_ && showsRememberedPrinter()) showRemembered(w);
    } else if (event->type() == QEvent::Hide && properties &&
               static_cast<QDialog*>(w)->result() == QDialog::Accepted) {
        confirmed_ = w;
    }
    return false;
}

bool SetupDialogSeam::showsRememberedPrinter() const {
    const auto* printers = named<QComboBox>(dialog_, kPrinterList);
    if (!printers) return false;
    // "Print to File (PDF)" is the list's last entry.
    if (remembered_.format == QPrinter::PdfFormat)
        return printers->currentIndex() == printers->count() - 1;
    return printers->currentText() == remembered_.printerName;
}

void SetupDialogSeam::showRemembered(QWidget* properties) const {
    if (auto* sizes = named<QComboBox>(*properties, kPageSizeList)) {
        // The paper by its name, else one of the same size ("US Letter" is "ANSI A" too).
        const QPageSize& size = remembered_.page.pageSize();
        int same = -1, equivalent = -1;
        for (int i = 0; i < sizes->count() && same < 0; ++i) {
            const QVariant data = sizes->itemData(i);
            const QPageSize item =
                data.canConvert<QPageSize>() ? data.value<QPageSize>() : QPageSize();
            if (item.isValid() ? item.key() == size.key() : sizes->itemText(i) == size.name())
                same = i;
            else if (equivalent < 0 && item.isValid() && item.isEquivalentTo(size))
                equivalent = i;
        }
        if (same >= 0 || equivalent >= 0) sizes->setCurrentIndex(same >= 0 ? same : equivalent);
    }
    const bool landscape = remembered_.page.orientation() == QPageLayout::Landscape;
    if (auto* turn = named<QAbstractButton>(*properties, landscape ? kLandscape : kPortrait);
        turn && !turn->isChecked())
        turn->click();
    // The printer's own options, each a list of the queue's choices.
    for (QComboBox* list : properties->findChildren<QComboBox*>()) {
        const ppd_option_t* option = ppdOptionOf(*list);
        if (!option) continue;
        const QString value = remembered_.option(option->keyword);
        if (value.isEmpty()) continue;  // the queue's default, which the list shows
        for (int c = 0; c < option->num_choices; ++c) {
            if (value != QLatin1String(option->choices[c].choice)) continue;
            if (const int i = list->findData(c); i >= 0) {
                list->setCurrentIndex(i);
                list->setProperty(kPpdOriginalChoice, c);
            }
            break;
        }
    }
}

namespace {

// Collects one line per name not found.
class Gaps {
public:
    Gaps(const QObject& in, const char* where) : in_(in), where_(where) {}

    template <typename T = QWidget>
    void widget(const char* name, const char* kind = "widget") {
        if (!named<T>(in_, name)) add(QStringLiteral("has no %1 '%2'").arg(kind, name));
    }
    void add(const QString& what) { lines_ << QStringLiteral("%1 %2").arg(where_, what); }
    QStringList lines() const { return lines_; }

private:
    const QObject& in_;
    QString where_;
    QStringList lines_;
};

}  // namespace

QStringList missingInDialog(const QPrintDialog& dialog) {
    Gaps gaps(dialog, "print dialog");
    gaps.widget(kPageRangeGroup);
    gaps.widget(kReverse);
    gaps.widget<QComboBox>(kPrinterList, "list");
    if (!confirmButton(dialog)) gaps.add(QStringLiteral("has no OK button in a QDialogButtonBox"));
    return gaps.lines();
}

QWidget* openPropertiesOf(const QPrintDialog& dialog) {
    for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && isPropertiesOf(*w, dialog)) return w;
    return nullptr;
}

QStringList missingInProperties(const QWidget& properties, bool queue) {
    Gaps gaps(properties, "printer properties window");
    if (!marginsGroup(properties))
        gaps.add(QStringLiteral("has no widget '%1' in a QGroupBox").arg(kLeftMargin));
    gaps.widget(kPagesPerSheet);
    gaps.widget<QComboBox>(kPageSizeList, "list");
    gaps.widget<QAbstractButton>(kPortrait, "button");
    gaps.widget<QAbstractButton>(kLandscape, "button");
    if (!queue) return gaps.lines();

    // Found in a QTabWidget, also when the seam has taken the tab out (the page stays there).
    bool jobTab = false;
    for (const QWidget* w : properties.findChildren<QWidget*>()) {
        if (!w->inherits(kJobOptionsClass)) continue;
        for (const QWidget* up = w->parentWidget(); up && !jobTab; up = up->parentWidget())
            jobTab = qobject_cast<const QTabWidget*>(up) != nullptr;
    }
    if (!jobTab) gaps.add(QStringLiteral("has no tab of class '%1'").arg(kJobOptionsClass));

    int optionLists = 0;
    for (const QComboBox* list : properties.findChildren<QComboBox*>()) {
        const ppd_option_t* option = ppdOptionOf(*list);
        if (!option) continue;
        ++optionLists;
        if (!list->property(kPpdOriginalChoice).isValid())
            gaps.add(QStringLiteral("has a list of option '%1' with no property '%2'")
                         .arg(QLatin1String(option->keyword), kPpdOriginalChoice));
    }
    if (optionLists == 0)
        gaps.add(QStringLiteral("has no list with property '%1' of type '%2'")
                     .arg(kPpdOption, kPpdOptionType));
    return gaps.lines();
}

QStringList missingInQueuePrinter(QPrinter& printer) {
    const auto gap = QStringLiteral("print engine has no job options under key 0x%1")
                         .arg(int(kCupsOptionsKey), 0, 16);
    QPrintEngine* engine = printer.printEngine();
    const QVariant before = engine->property(kCupsOptionsKey);
    if (!before.isValid()) return {gap};
    const QStringList probe{QStringLiteral("print-quality"), QStringLiteral("4")};
    engine->setProperty(kCupsOptionsKey, probe);
    const bool kept = engine->property(kCupsOptionsKey).toStringList() == probe;
    engine->setProperty(kCupsOptionsKey, before);
    if (!kept) return {gap + QStringLiteral(" that keeps what is set")};
    return {};
}

}  // namespace xtal
