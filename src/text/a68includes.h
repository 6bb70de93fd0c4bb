// The files a program brings in with PR read "file" PR or PR include
// "file" PR (PRAGMAT for PR too), as written, in the order they come.
#pragma once

#include <QByteArrayView>
#include <QStringList>

QStringList includedFiles(QByteArrayView text);
