// The Algol 68 lexing core, the analysed text's tokens and the pair
// matcher: any bytes in, no crash; lexing line by line through the stored
// state ints gives what lexing the whole text with the state in full gives,
// and so do the styles painted from the tokens, and re-lexing any line from
// the state stored for it; every style is a known one; a line lexed from
// any int at all as its state gives known styles; the pair matcher at
// positions spread over the text returns ranges inside the text, in order.
//
// Input: byte 0 picks the matcher's bound (small ones make it stop early),
// bytes 1-4 an arbitrary start state for one line, the rest is the text.
#include "fuzzcheck.h"
#include "text/a68lexer.h"
#include "text/a68pairs.h"
#include "lexedtext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool knownStyles(const std::vector<std::uint8_t>& styles)
{
    for (std::uint8_t s : styles)
        if (s >= a68::StyleCount)
            return false;
    return true;
}

bool inside(const a68::ByteRange& r, qsizetype size)
{
    return 0 <= r.start && r.start < r.end && r.end <= size;
}

void checkMatch(const LexedText& lines, qsizetype caret, qsizetype maxDistance)
{
    const qsizetype size = lines.text().size();
    const a68::PairResult r = a68::matchPairs(lines.analysed(), caret, a68::PairOptions{maxDistance});
    caret = std::clamp<qsizetype>(caret, 0, size);
    if (r.status == a68::PairStatus::NoWord) {
        FUZZ_CHECK(r.words.empty() && r.jumpTarget == -1);
        return;
    }
    if (r.status != a68::PairStatus::NotFound || r.caretWord.end > 0) {
        FUZZ_CHECK(inside(r.caretWord, size));
        FUZZ_CHECK(r.caretWord.start <= caret && caret <= r.caretWord.end);
    }
    for (size_t i = 0; i < r.words.size(); ++i) {
        FUZZ_CHECK(inside(r.words[i], size));
        if (i > 0)
            FUZZ_CHECK(r.words[i - 1].end <= r.words[i].start);
    }
    switch (r.status) {
    case a68::PairStatus::Matched:
        FUZZ_CHECK(r.words.size() >= 2);
        FUZZ_CHECK(std::find(r.words.begin(), r.words.end(), r.caretWord) != r.words.end());
        FUZZ_CHECK(r.jumpTarget >= 0 && r.jumpTarget < size && r.jumpTarget != r.caretWord.start);
        break;
    case a68::PairStatus::Unmatched:
        FUZZ_CHECK(r.words.size() == 1 && r.jumpTarget == -1);
        break;
    default:
        FUZZ_CHECK(r.words.empty() && r.jumpTarget == -1);
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const qsizetype maxDistance = qsizetype(data[0]) * 16 + 1;
    int anyState;
    std::memcpy(&anyState, data + 1, sizeof anyState);
    const QByteArray text(reinterpret_cast<const char*>(data + 5), qsizetype(size - 5));

    const LexedText lines(text);
    FUZZ_CHECK(knownStyles(lines.styles()));
    std::vector<std::uint8_t> whole(size_t(text.size()));
    a68::lexText(text, whole.data());
    FUZZ_CHECK(whole == lines.styles());

    std::vector<std::uint8_t> styles;
    for (int line = 0; line < lines.lineCount(); ++line) {
        const qsizetype start = lines.lineStart(line);
        const QByteArrayView bytes = lines.lineText(line, lines.lineStart(line + 1) - start);
        styles.assign(size_t(bytes.size()), 0xFF);
        const a68::LineResult result = a68::lexLine(bytes, lines.stateAt(line), styles.data());
        FUZZ_CHECK(result.endState == lines.endState(line));
        FUZZ_CHECK(std::equal(styles.begin(), styles.end(), whole.begin() + start));
        FUZZ_CHECK(result.foldCloses >= 0 && result.foldOpens >= 0);
        FUZZ_CHECK(result.foldClosesAfter == 0 || result.foldClosesAfter == 1);
        // A stored state from elsewhere (another lexer's) is read as some
        // state; the line still gets known styles and a state it can give.
        styles.assign(size_t(bytes.size()), 0xFF);
        a68::lexLine(bytes, anyState, styles.data());
        FUZZ_CHECK(knownStyles(styles));
    }

    // The matcher at every position of a short text, at some of a long one.
    const qsizetype step = std::max<qsizetype>(1, text.size() / 32);
    for (qsizetype caret = 0; caret <= text.size(); caret += step) {
        checkMatch(lines, caret, maxDistance);
        checkMatch(lines, caret, a68::PairOptions().maxDistance);
    }
    checkMatch(lines, -1, maxDistance);
    checkMatch(lines, text.size() + 7, maxDistance);
    return 0;
}
