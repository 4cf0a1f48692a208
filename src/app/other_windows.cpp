// The main window's menu opening the other windows: the one place that knows them all, so
// that no window's room includes another's.
#include "other_windows.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "finder_window.h"
#include "help_location.h"
#include "help_viewer.h"
#include "vesk_crystals.h"

namespace xtal {

namespace {

// The main window as the finder sees it.
class MainWindowHost : public FinderHost {
public:
    explicit MainWindowHost(TForm1& form) : form_(form) {}

    std::vector<std::string> tableCrystals() const override {
        const ResultsTable& table = form_.table();
        std::vector<std::string> crystals;
        const int32_t rows = std::max<int32_t>(table.RowCount, 1);
        crystals.reserve(static_cast<std::size_t>(rows - 1));
        for (int32_t r = 1; r < rows; ++r) crystals.emplace_back(table.cell(0, r));
        return crystals;
    }
    QString lastListFile() const override { return form_.FilenameX; }
    QString startFolder() const override { return form_.CurrentD; }
    QString handOver(const QString& crystal, const QString& multiplier,
                     const QString& frequency) override {
        return form_.takeCrystal(crystal, multiplier, frequency);
    }

private:
    TForm1& form_;
};

}  // namespace

void openFinderWindow(TForm1& form) {
    FinderWindow* w = FinderWindow::of(&form);
    if (!w) w = new FinderWindow(&form, std::make_unique<MainWindowHost>(form));
    w->present();
}

void openHelpWindow(const QString& startDir) {
    // The start folder's book wins; a menu launch starts in the home folder, so the
    // installed book is the one most users see.
    const QStringList places = helpBookPlaces(startDir);
    const QString book = findHelpBook(places);
    if (book.isEmpty())
        HelpViewer::showHelpFile(places.constFirst(), places);
    else
        HelpViewer::showHelpFile(book);
}

void closeOwnerlessWindows() {
    HelpViewer::closeAll();
}

}  // namespace xtal
