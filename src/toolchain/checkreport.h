// A check's result as the list's report: its diagnostics, or the note
// that says the program is clean or why a68g could not check it.
#pragma once

#include "text/diagnosticreport.h"
#include "toolchain/checkrunner.h"

#include <QString>
#include <chrono>

inline constexpr char CleanNoteText[] = "No problems found.";
inline constexpr char NoSystemNoteText[] =
    "Not checked as you type: no a68g was found on the PATH. Install the algol68g package "
    "(sudo apt install algol68g), or pick an a68g with Tools > Choose Algol68 System.";

// The report for a check by `a68g` that was given `timeout` (or the bound
// the result names, which has more for a long text).
DiagnosticReport checkReport(const CheckResult& result, const QString& a68g, std::chrono::milliseconds timeout);
