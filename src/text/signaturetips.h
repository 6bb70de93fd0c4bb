// The tip for a call being written: the procedure's parameters, the one
// being typed marked, from the program's names or the prelude's.
#pragma once

#include <QByteArray>
#include <optional>

namespace a68 {

class AnalysedText;
struct CallAt;

// [highlightStart, highlightEnd) bytes of `text` mark the parameter being
// typed (empty when the argument is past the last parameter).
struct SignatureTip {
    QByteArray text;
    int highlightStart = 0;
    int highlightEnd = 0;
};
// The tip for a call being written (see callAt), or nothing when the name
// is no procedure the program (when `text` is given) or the prelude
// declares with parameters.
std::optional<SignatureTip> signatureTip(const AnalysedText* text, const CallAt& call);

}  // namespace a68
