#include "text/templatefill.h"

QString fillTemplate(const QString& text, const QList<QPair<QString, QString>>& substitutions)
{
    QString result;
    qsizetype from = 0;
    for (;;) {
        qsizetype at = -1;
        const QPair<QString, QString>* hit = nullptr;
        for (const QPair<QString, QString>& s : substitutions) {
            if (s.first.isEmpty())
                continue;
            const qsizetype i = text.indexOf(s.first, from, Qt::CaseSensitive);
            if (i >= 0 && (at < 0 || i < at)) {
                at = i;
                hit = &s;
            }
        }
        if (!hit)
            break;
        result += QStringView(text).mid(from, at - from);
        result += hit->second;
        from = at + hit->first.size();
    }
    result += QStringView(text).mid(from);
    return result;
}

// The fill with one word is exactly this substitution; comparing UTF-16
// units finds the same occurrences as comparing UTF-8 bytes, since neither
// encoding lets a match start or end inside a character.
QString ReplaceIn(const QString& searchFor, const QString& replaceStr, const QString& str)
{
    return fillTemplate(str, {{searchFor, replaceStr}});
}
