// Scintilla's marker and indicator numbers, given out here to every feature
// of the editor, so that no two share one and each margin shows its own.
// Markers 25 to 31 are Scintilla's fold symbols; indicators 0 to 7 are the
// lexers'.
#pragma once

namespace MarkNumbers {

constexpr int maskOf(int first, int count)
{
    return ((1 << count) - 1) << first;
}

// Markers.
inline constexpr int FirstBookmark = 0;  // bookmark n is marker n
inline constexpr int Bookmarks = 10;
inline constexpr int FirstDiagnostic = 11;  // an error, a warning, a runtime error
inline constexpr int Diagnostics = 3;
inline constexpr int Breakpoint = 14;        // a red dot
inline constexpr int HollowBreakpoint = 15;  // where a68g cannot stop
inline constexpr int StopArrow = 16;         // the line the program stopped at
inline constexpr int StaleStopArrow = 17;    // the same, once the text was edited
inline constexpr int StopLine = 18;          // the stopped line's colour
inline constexpr int StaleStopLine = 19;
inline constexpr int ChangeBar = 20;

// What the gutter's columns show.
inline constexpr int MarksMarginMask =
    maskOf(FirstBookmark, Bookmarks) | maskOf(FirstDiagnostic, Diagnostics) | maskOf(Breakpoint, 4);
inline constexpr int DiagnosticMarkerMask = maskOf(FirstDiagnostic, Diagnostics);
inline constexpr int ChangesMarginMask = maskOf(ChangeBar, 1);

// Indicators.
inline constexpr int WordMark = 8;
inline constexpr int FirstDiagnosticSquiggle = 9;  // in the order of the markers
inline constexpr int MatchedPair = 12;
inline constexpr int UnmatchedPair = 13;

static_assert(FirstBookmark + Bookmarks <= FirstDiagnostic && FirstDiagnostic + Diagnostics <= Breakpoint &&
              Breakpoint < HollowBreakpoint && HollowBreakpoint < StopArrow && StopArrow < StaleStopArrow &&
              StaleStopArrow < StopLine && StopLine < StaleStopLine && StaleStopLine < ChangeBar && ChangeBar < 25);
static_assert(WordMark < FirstDiagnosticSquiggle && FirstDiagnosticSquiggle + Diagnostics <= MatchedPair &&
              MatchedPair < UnmatchedPair);

// Where a diagnostic's sign stands in the mark column: a bookmark's digit
// keeps to the right of it, so that both show on one line.
inline constexpr int SignColumnWidth = 8;

}  // namespace MarkNumbers
