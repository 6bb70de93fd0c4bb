// What hovering over a name shows, and the name Go to Declaration looks
// for: from the program's names (an analysed text's) and the prelude table.
#pragma once

#include <QByteArray>
#include <QString>

namespace a68 {

class AnalysedText;

// What hovering over the token at `position` shows: for a name its mode
// and where the program declares it (line numbers from 1) or the prelude's
// description; for an operator the declaration its operands select, or
// every one it may be, with their priority. Empty for anything else.
QString describeAt(const AnalysedText& text, qsizetype position);

}  // namespace a68
