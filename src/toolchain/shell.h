// What the IDE hands to the platform: files to open, scripts to run.
#pragma once

#include <QString>

class Shell {
public:
    virtual ~Shell() = default;
    // Hands a file to the platform: a script runs in a console window of its
    // own, a text file opens in the user's viewer. Returns at once.
    virtual void OpenDocument(const QString& path) = 0;
};
