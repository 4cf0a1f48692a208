// The faces the window and the printout name, made available to Qt, and their line metrics.
#pragma once

class QFont;

namespace xtal {

// Makes the faces the window names available: Wine's Tahoma lives in a folder fontconfig
// does not scan, so its files are registered when no Tahoma is known. Where they are
// missing the nearest sans-serif face stands in, without a word.
void registerFonts();

// The windows' controls' face: Tahoma of `pixelSize` pixels, the nearest sans-serif where it is
// missing.
QFont tahomaFont(int pixelSize);

// A line of text as Windows sets it: the ascent and descent from the face's own figures for
// Windows (usWinAscent and usWinDescent of its OS/2 table), each rounded from the em, the
// font's pixel size. FreeType takes the typographic figures where a face asks for them, as
// Wine's Tahoma does (1566 + 423 per 2048 instead of 2049 + 423), which sets a line of it a
// fifth lower and its baseline higher than Windows and its printers do. A face without the
// table keeps Qt's own figures.
struct LineMetrics {
    int ascent = 0;
    int descent = 0;
    int height() const { return ascent + descent; }
};
LineMetrics windowsLineMetrics(const QFont& font);

// How far below Qt's place a text of `font` belongs: Windows sets the baseline one Windows
// ascent below the text's top (windowsLineMetrics; for Tahoma its whole pixel height), while
// FreeType's smaller typographic ascent of Wine's Tahoma lifts a top-aligned text by 2 to 4
// pixels. Half of it for a text centred in its control.
int textDrop(const QFont& font);

}  // namespace xtal
