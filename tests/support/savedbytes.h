// What any file must look like after Open and Save, written the plain way as
// the reference that tests and fuzzing compare the document file with:
// every line end (CR LF, LF or CR) becomes CR LF, and a final one is added.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

inline QByteArray savedBytes(QByteArrayView file)
{
    QByteArray out;
    for (qsizetype i = 0; i < file.size(); ++i) {
        if (file[i] == '\r' || file[i] == '\n') {
            out += "\r\n";
            if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')
                ++i;
        } else {
            out += file[i];
        }
    }
    if (!out.isEmpty() && !out.endsWith("\r\n"))
        out += "\r\n";
    return out;
}
