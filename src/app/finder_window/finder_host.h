// The finder's one link to the window that opens it.
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace xtal {

// What the finder asks of the window that opens it: where crystals and lists come from, and
// who takes a chosen row. The finder knows no other window; the program wires one in.
class FinderHost {
public:
    virtual ~FinderHost() = default;
    // The crystal texts of the results table's crystal column, top to bottom (a copy: the
    // table may grow while a search runs).
    virtual std::vector<std::string> tableCrystals() const = 0;
    // The crystal list file read last by "Calculate from file", or empty.
    virtual QString lastListFile() const = 0;
    // The folder the program was started in, or empty.
    virtual QString startFolder() const = 0;
    // A chosen row's crystal and multiplier, as the finder shows them, for the plan, with
    // the frequency in MHz the crystal gives in the row's role. Returns a sentence on what
    // the host changed to show the row, for the finder's status line, or nothing.
    virtual QString handOver(const QString& crystal, const QString& multiplier,
                             const QString& frequency) = 0;
};

}  // namespace xtal
