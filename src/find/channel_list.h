// A radio's channels from a file: CHIRP's CSV export, or a plain list of one channel a line.
//
// CHIRP (recognised by its header; columns found by name, any others ignored):
//   Location,Name,Frequency,Duplex,Offset,Tone,...
//   0,GB3XX,438.612500,-,7.600000,Tone,...
// Frequency is the receiver's channel in MHz; Duplex "+" / "-" puts the transmitter Offset MHz
// above / below it, "split" puts it on Offset, "off" means receive only, empty means simplex.
// Its numbers are CHIRP's own, with a full stop whatever the user's separator.
//
// A plain list, FREQ [SHIFT] [NAME], the shift with its sign, the user's decimal separator:
//   438.650 -7.6 GB3XX
//   145.500 S20
//   # comments and blank lines as in a crystal box
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "crystal_finder.h"
#include "number_text.h"
#include "text_lines.h"

namespace xtal {

// Reads every channel of the list, in its order, each with the line it came from. Throws
// EInOutError when a read fails, and FinderFileError for a line that is no channel (its
// number and text), a CHIRP header without a Frequency column, or a list that holds no
// channel ("the list holds no channel").
std::vector<FinderChannel> readChannelList(TextLines& lines, const TFormatSettings& fs);

// The header line of CHIRP's export: as CSV, at least two fields, and at least two of them
// name CHIRP's columns (Location, Name, Frequency, Duplex, Offset; any letter case).
bool isChirpHeader(std::string_view line);

}  // namespace xtal
