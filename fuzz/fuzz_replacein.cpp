// ReplaceIn and the template fill behind it: both equal a plain scan that
// compares at each position and, after a hit, goes on right after it.
//
// Input: byte 0 the length of the first word, byte 1 of the second, byte 2
// of the replacement, byte 3 of the second word's value; then the four
// pieces and the text, each read as UTF-8 into a QString.
#include "text/templatefill.h"
#include "toolchain/scripts.h"
#include "fuzzcheck.h"

#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>

namespace {

bool startsAt(const QString& text, qsizetype i, const QString& word)
{
    if (word.isEmpty() || i + word.size() > text.size())
        return false;
    for (qsizetype k = 0; k < word.size(); ++k)
        if (text[i + k] != word[k])
            return false;
    return true;
}

// The earlier word wins where two start at the same place.
QString referenceFill(const QString& text, const QList<QPair<QString, QString>>& words)
{
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const QPair<QString, QString>* hit = nullptr;
        for (const auto& w : words)
            if (startsAt(text, i, w.first)) {
                hit = &w;
                break;
            }
        if (hit) {
            out += hit->second;
            i += hit->first.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    size_t at = 4;
    QString piece[4];
    for (int k = 0; k < 4; ++k) {
        const size_t length = qMin<size_t>(data[k], size - at);
        piece[k] = QString::fromUtf8(reinterpret_cast<const char*>(data + at), qsizetype(length));
        at += length;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + at), qsizetype(size - at));
    const QString& searchFor = piece[0];
    const QString& replaceStr = piece[2];

    const QString replaced = ReplaceIn(searchFor, replaceStr, text);
    FUZZ_CHECK(replaced == referenceFill(text, {{searchFor, replaceStr}}));
    FUZZ_CHECK(ReplaceIn(searchFor, searchFor, text) == text);
    FUZZ_CHECK(ReplaceIn(QString(), replaceStr, text) == text);
    // A text that holds no occurrence is left alone; one made only of
    // occurrences becomes only replacements.
    if (!text.contains(searchFor) || searchFor.isEmpty())
        FUZZ_CHECK(replaced == text);
    if (!searchFor.isEmpty())
        FUZZ_CHECK(ReplaceIn(searchFor, replaceStr, searchFor.repeated(3)) == replaceStr.repeated(3));

    const QList<QPair<QString, QString>> words{{piece[0], piece[2]}, {piece[1], piece[3]}};
    FUZZ_CHECK(fillTemplate(text, words) == referenceFill(text, words));
    return 0;
}
