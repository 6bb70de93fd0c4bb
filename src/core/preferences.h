// The IDE's own preferences, kept from one run to the next in the user's
// configuration folder ($XDG_CONFIG_HOME/zorvik/zorvik.conf), never in the
// settings file a68.ini, whose format stays as it is. Reading never fails: a
// missing, unreadable or broken file, or a value out of range, gives the
// default for that value.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct Preferences {
    static constexpr int DefaultFontSize = 11;

    int fontSize = DefaultFontSize;  // editor text, in points
    QByteArray windowGeometry;       // QWidget::saveGeometry(); empty: the window's own place and size
    QByteArray splitterState;        // QSplitter::saveState(); empty: the form's split
    bool algol68Highlighting = false;  // the Algol 68 highlighter instead of the Java one
    QStringList recentFiles;         // most recent first, at most RecentFilesMax (core/recentfiles.h)
    bool checkAsYouType = true;      // a68g checks the text by itself when typing pauses

    friend bool operator==(const Preferences& a, const Preferences& b)
    {
        return a.fontSize == b.fontSize && a.windowGeometry == b.windowGeometry && a.splitterState == b.splitterState
            && a.algol68Highlighting == b.algol68Highlighting && a.recentFiles == b.recentFiles
            && a.checkAsYouType == b.checkAsYouType;
    }
};

// Where the preferences live.
QString preferencesFile();

// `fontMin`..`fontMax` bound the font size; outside them it reads as the default.
Preferences readPreferences(const QString& file, int fontMin, int fontMax);
// False when the file could not be written; the IDE goes on without it.
bool writePreferences(const QString& file, const Preferences& preferences);
