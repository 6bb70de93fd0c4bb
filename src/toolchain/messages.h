// The toolchain commands' fixed texts.
#pragma once

// Holds the fixed wording as inline constexpr arrays, so several sources can include it without
// duplicate definitions. The check and pretty-print code wraps these in QLatin1String, which reads
// one byte per character, so keep them to plain ASCII.
inline constexpr char NoProgramMsg[] = "No a68 program !  (not saved?)";
// Shown when a check is asked for by command and the compiler path is empty; checking as you type
// shows a note instead.
inline constexpr char NoSystemMsg[] = "No a68 system available - please see:  Tools | Configure.";
inline constexpr char ArgsCaption[] = "Enter Command-Line Args";
inline constexpr char ArgsPrompt[] = "Enter command-line args";
inline constexpr char ArgsUnsetMsg[] = "Command line args are unset.";
inline constexpr char ArgsShownMsg[] = "Command line args are:\n\n";
inline constexpr char ChooseIntro[] =
    "When the following window appears, browse to the  Algol68G compiler  file\r\n\r\n"
    "(it has a name of the form:    a68g-N.N.N.exe  )\r\n\r\n  and click \"open\".  \r\n\r\n"
    "Do you wish to continue?";
inline constexpr char ChooseTitle[] = "Selecting Algol68    .exe file";
inline constexpr char NotAlgol68Msg[] = "Error - you did not choose Algol68   ";
inline constexpr char NotInformedMsg[] = "This program has not been informed about an Algol68 System.";
inline constexpr char PrettyWaitMsg[] =
    "After clicking OK, wait up to 10 seconds for pretty-printer status before editing file....";
inline constexpr char PrettyDoneMsg[] = "Status:   File has been prettified.";
// Also shown when the script was killed from the progress's Cancel, not just when it ran to its
// end and left no output file.
inline constexpr char PrettyFailedMsg[] = "Status:   Not prettified - possible compilation errors!!";
inline constexpr char PrettyWaitLabel[] = "Waiting for the pretty printer...";
