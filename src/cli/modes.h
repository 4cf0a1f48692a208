// The two modes of xtalplan-cli, each a function that returns the exit status. They may
// throw UsageError and InputFault (output.h) for the dispatcher to tell.
#pragma once

#include "options.h"
#include "output.h"

namespace cli {

// The plan calculates for one multiplier; a list of them belongs to the finder. Checked once
// the decimal separator is known, since "12,5" is one number where the comma is it. Throws
// UsageError.
void checkPlanMultiplier(const Options& o);

// The plan for crystals given as arguments or for a list.
int runPlan(const Options& o, Out& out);

// The finder: --find or --channels, with or without a crystal box.
int runFinder(const Options& o, Out& out);

}  // namespace cli
