// The lines of a text as the editor counts them, without their line ends:
// the reference the diagnostics parser's places are checked against.
#pragma once

#include <QByteArray>
#include <QList>

inline QList<QByteArray> editorLines(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].endsWith('\r'))
            lines[i].chop(1);
    return lines;
}
