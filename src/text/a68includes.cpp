/*
 * Collects the quoted names with one case-insensitive pattern, whose third group is the name,
 * after AGMAT and the read or include word.
 */
#include "text/a68includes.h"

#include <QRegularExpression>

QStringList includedFiles(QByteArrayView text)
{
    static const QRegularExpression include(QStringLiteral("\\bPR(AGMAT)?\\s+(read|include)\\s+\"([^\"]*)\""),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList files;
    for (auto it = include.globalMatch(QString::fromUtf8(text)); it.hasNext();)
        files << it.next().captured(3);
    return files;
}
