// The modes of xtalplan-cli, each a function that returns the exit status. They may throw
// UsageError and InputFault (output.h) for the dispatcher to tell.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "crystal_finder.h"
#include "crystal_formula.h"
#include "crystal_list.h"
#include "finder_search.h"
#include "options.h"
#include "output.h"

namespace cli {

// The plan calculates for one multiplier; a list of them belongs to the finder. Checked once
// the decimal separator is known, since "12,5" is one number where the comma is it. Throws
// UsageError.
void checkPlanMultiplier(const Options& o);

// The plan for crystals given as arguments or for a list.
int runPlan(const Options& o, Out& out);

// The finder: --find or --channels, with or without a crystal box; a radio's chains when
// one is given.
int runFinder(const Options& o, Out& out);

// The finder's settings from the options and the channel list (a radio's chains and pull
// limit included); nullopt when the list could not be read (told). Throws UsageError and
// InputFault.
std::optional<xtal::FinderSettings> finderSettings(const Options& o);
// The finder over `settings`; nullopt when the settings give no finder (told).
std::optional<xtal::CrystalFinder> makeFinder(const Options& o, xtal::FinderSettings settings);
// The matches of the crystal box --file; nullopt when it could not be searched (told).
std::optional<xtal::FinderOutcome> searchBox(const Options& o, xtal::CrystalFinder& finder);

// Opens the crystal list --file, when one is given, into `reader`; false when it could not
// be opened (told).
bool openCrystalList(const Options& o, std::optional<xtal::CrystalListReader>& reader);

// The plan's crystal list ended at an empty line: the warning that says what was not read.
void warnListEnd(const std::string& path, const xtal::ListRunState& state);

// A radio's chains as the command line names them: --radio from the radios file, or --tx and
// --rx typed in.
struct ChosenRadio {
    std::optional<xtal::CrystalFormula> tx, rx;
    double pullPpm = 50;  // the radio's own pull limit; the default for formulas typed in
};

// The radio the options ask for, nullopt when none. A formula that cannot be read is a
// UsageError naming its option; a radios file that cannot be used, or a radio not in it, an
// InputFault.
std::optional<ChosenRadio> chooseRadio(const Options& o);

// The finder's chains of a radio: its transmitter, then its receiver.
std::vector<xtal::FinderChain> radioChains(const ChosenRadio& radio);

// A radio and crystals without the finder: the channel each crystal gives on each chain.
int runDecode(const Options& o, Out& out);

// --list-radios: the radios of the file, one row each.
int runListRadios(const Options& o, Out& out);

// --order-sheet: for each channel and chain, the crystal of the box that serves it or "order".
int runOrderSheet(const Options& o, Out& out);

}  // namespace cli
