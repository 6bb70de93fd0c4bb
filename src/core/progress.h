// Long pieces of work (reading or writing a large file) report how far they
// have come, so that the window keeps painting and shows a progress bar.
#pragma once

#include <QtGlobal>

class Progress {
public:
    virtual ~Progress() = default;
    // Called between steps of the work; `done` of `total` units.
    virtual void advance(qint64 done, qint64 total) = 0;
};
