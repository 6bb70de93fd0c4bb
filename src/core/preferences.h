// The IDE's own preferences, kept from one run to the next in the user's
// configuration folder ($XDG_CONFIG_HOME/zorvik/zorvik.conf), never in the
// settings file a68.ini, whose format stays as it is. Reading never fails: a
// missing, unreadable or broken file, or a value out of range, gives the
// default for that value.
#pragma once

#include <QString>
#include <QStringList>

struct Preferences {
    // The text size, the window's place and size and the split under the
    // editor are not here on purpose: the IDE starts with the same ones
    // every time.
    bool algol68Highlighting = false;  // the Algol 68 highlighter instead of the Java one
    QStringList recentFiles;         // most recent first, at most RecentFilesMax (core/recentfiles.h)
    bool checkAsYouType = true;      // a68g checks the text by itself when typing pauses
    // The output pane's width beside the list, in pixels, once the user
    // has shown it; 0 before (it then takes half).
    int outputPaneWidth = 0;
    // What the user made of the room under the editor by moving a bar, in
    // pixels, while the output pane showed alone and while the debugger's
    // views showed beside it, and the views' width; 0 until then (the
    // IDE's own sizes). The start-up split is never kept.
    int outputPaneHeight = 0;
    int debugViewsHeight = 0;
    int debugViewsWidth = 0;
    // The debugger's breakpoints of the files they were set in, each entry
    // "LINE LINE ...|PATH", the most recent last, at most BreakpointFilesMax.
    QStringList breakpoints;
    bool completeAsYouType = true;   // the completion list shows by itself after three letters of a name

    friend bool operator==(const Preferences& a, const Preferences& b)
    {
        return a.algol68Highlighting == b.algol68Highlighting && a.recentFiles == b.recentFiles
            && a.checkAsYouType == b.checkAsYouType && a.completeAsYouType == b.completeAsYouType
            && a.outputPaneWidth == b.outputPaneWidth && a.outputPaneHeight == b.outputPaneHeight
            && a.debugViewsHeight == b.debugViewsHeight && a.debugViewsWidth == b.debugViewsWidth
            && a.breakpoints == b.breakpoints;
    }
};

// Where the preferences live.
QString preferencesFile();

// Keys the IDE no longer reads (an older version's text size, window
// place or split) are left in the file and ignored.
Preferences readPreferences(const QString& file);
// False when the file could not be written; the IDE goes on without it.
bool writePreferences(const QString& file, const Preferences& preferences);

inline constexpr int BreakpointFilesMax = 50;

// The breakpoints (1-based lines) kept for `path`; none when it has none.
QList<int> breakpointsOf(const Preferences& preferences, const QString& path);
// Keeps `lines` for `path` (none takes its entry away), as the most recent.
void setBreakpointsOf(Preferences& preferences, const QString& path, const QList<int>& lines);
