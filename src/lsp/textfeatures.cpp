/*
 * Answers an editor's questions about an Algol 68 program: completions, call signatures, hovers,
 * definitions, outline and folds. All of them go through one Analysis, which reads the document's
 * bytes in place, so replaced() or edited() must follow each change of the document before the
 * next question. Questions about names first read names within a time budget. Completions and
 * hovers then answer from what has been read and mark a partial answer, while definition() and
 * symbols() give no value until everything is read. folds() works from each line's fold counts and
 * reads no names.
 */
#include "lsp/textfeatures.h"

#include "text/a68names.h"
#include "text/a68prelude.h"
#include "text/analysedtext.h"
#include "text/completions.h"
#include "text/hovertext.h"
#include "text/namebinding.h"
#include "text/signaturetips.h"
#include "text/textsource.h"

#include <QHash>
#include <algorithm>
#include <vector>

const char TextFeatures::NotReadYet[] = "The program's names are still being read: this shows those read so far";

namespace {

// ASCII only: a byte of a multi-byte UTF-8 character ends the word, whether char is signed or not.
bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The document's bytes as the analysed text reads them: no copy of its own.
class DocumentSource : public a68::TextSource {
public:
    explicit DocumentSource(const LspDocument& document) : m_document(document) {}
    qsizetype size() const override { return m_document.text().size(); }
    QByteArrayView read(qsizetype start, qsizetype length) const override
    {
        // Nothing is checked here: the caller keeps start and length inside the text. The view
        // points into the document's buffer, so it must not be kept across a change of the text.
        return QByteArrayView(m_document.text().constData() + start, length);
    }

private:
    const LspDocument& m_document;
};

NameSort sortOf(a68::NameKind kind)
{
    switch (kind) {
    case a68::NameKind::Identifier: return NameSort::Identifier;
    case a68::NameKind::Variable:
    case a68::NameKind::Parameter:
    case a68::NameKind::LoopCounter: return NameSort::Variable;
    case a68::NameKind::Procedure: return NameSort::Procedure;
    case a68::NameKind::Label: return NameSort::Label;
    case a68::NameKind::Mode: return NameSort::Mode;
    case a68::NameKind::Operator: return NameSort::Operator;
    case a68::NameKind::Priority: return NameSort::Priority;
    case a68::NameKind::Field: return NameSort::Field;
    }
    // Reached only by a value that is none of the kinds above.
    return NameSort::Identifier;
}

const char* kindWord(a68::NameKind kind)
{
    switch (kind) {
    case a68::NameKind::Identifier: return "identifier";
    case a68::NameKind::Variable: return "variable";
    case a68::NameKind::Procedure: return "procedure";
    case a68::NameKind::Parameter: return "parameter";
    case a68::NameKind::LoopCounter: return "loop counter";
    case a68::NameKind::Label: return "label";
    case a68::NameKind::Mode: return "mode";
    case a68::NameKind::Operator: return "operator";
    case a68::NameKind::Priority: return "priority";
    case a68::NameKind::Field: return "field";
    }
    return "name";
}

// A construct's opening and closing words, and brackets, for finding where
// a declaration ends.
int nesting(const a68::Token& t)
{
    if (t.kind == a68::TokenKind::Open)
        return 1;
    if (t.kind == a68::TokenKind::Close)
        return -1;
    if (t.kind != a68::TokenKind::Bold)
        return 0;
    switch (t.structure) {
    case a68::Structure::Begin: case a68::Structure::If: case a68::Structure::Case: case a68::Structure::Do:
    case a68::Structure::Code:
        return 1;
    case a68::Structure::End: case a68::Structure::Fi: case a68::Structure::Esac: case a68::Structure::Od:
    case a68::Structure::Edoc:
        return -1;
    default:
        return 0;
    }
}

// Whether the token at a place is one a hover could describe once the
// names are read.
bool mayBeName(const std::optional<a68::Token>& t)
{
    // `=` has a token kind of its own but can be an operator's name, so it is listed beside
    // OperatorSymbol. No token at all gives false.
    return t
           && (t->kind == a68::TokenKind::Identifier
               || (t->kind == a68::TokenKind::Bold && t->style != a68::Style::Keyword)
               || t->kind == a68::TokenKind::OperatorSymbol || t->kind == a68::TokenKind::Equals);
}

}  // namespace

struct TextFeatures::Analysis {
    // Members are initialised in the order they are declared, so `source` must stay above `text`,
    // which is built on it.
    explicit Analysis(const LspDocument& d) : document(d), source(d), text(source, a68::LineBreaks::Any) {}

    const LspDocument& document;
    DocumentSource source;
    a68::AnalysedText text;

    bool inCode(qsizetype position, bool afterWord) const
    {
        return text.contextAt(position, afterWord) == a68::Context::Code;
    }

    // The name's token that starts at a declaration's position.
    ByteSpan nameSpan(const a68::Declaration& d) const
    {
        if (const std::optional<a68::Token> t = text.codeTokenAt(d.position))
            return {t->start, t->end};
        // With no token there, the analysed name's length stands in. It can fall short of what is
        // written: `insertionsort` is 13 bytes, `insertion sort` 14.
        return {d.position, d.position + d.name.size()};
    }

    // The extent starts at the name and grows token by token. In `f = INT: (1; 2); g` the bracket
    // raises the depth to 1, so the inner semicolon is passed over; after `)` the depth is 0
    // again, and the next semicolon ends the extent just behind the bracket.
    ByteSpan extentOf(const a68::Declaration& d) const
    {
        ByteSpan extent = nameSpan(d);
        // A label is its name alone; scanning on would take in the unit it labels.
        if (d.kind == a68::NameKind::Label)
            return extent;
        // Up to the ; or , that ends the declaration, or the closer of the
        // construct around it; line by line, so that a declaration near
        // the start of a long text does not fetch the tokens of all of it.
        int depth = 0;
        for (int line = text.lineAt(extent.end); line < text.lineCount(); ++line) {
            for (const a68::Token& t : text.lineTokens(line)) {
                // Passes over what stands before the name's end on its first line, and tokens that
                // are not code, so a trailing comment does not stretch the extent.
                if (t.start < extent.end || !t.isCode())
                    continue;
                const int step = nesting(t);
                // A closer at depth 0 belongs to the construct around the declaration. Testing
                // before the step is added keeps the depth from going below 0.
                if (step < 0 && depth == 0)
                    return extent;
                if (depth == 0 && (t.kind == a68::TokenKind::Semicolon || t.kind == a68::TokenKind::Comma))
                    return extent;
                depth += step;
                extent.end = t.end;
            }
        }
        // The text ran out first: the extent ends with its last code token.
        return extent;
    }
};

TextFeatures::TextFeatures(const LspDocument& document) : m(std::make_unique<Analysis>(document)) {}

TextFeatures::~TextFeatures() = default;

void TextFeatures::replaced()
{
    m->text.reset();
}

void TextFeatures::edited(const ByteEdit& edit)
{
    // Only the inserted length is passed on; the bytes themselves are read from the document,
    // which must hold the edit by now.
    m->text.edited(edit.position, edit.removed, edit.inserted.size());
}

bool TextFeatures::readNames(std::optional<std::chrono::microseconds> budget)
{
    return m->text.readNames(budget ? std::optional<std::chrono::nanoseconds>(*budget) : std::nullopt);
}

std::optional<CompletionAnswer> TextFeatures::completions(qsizetype position)
{
    const a68::AnalysedText& text = m->text;
    const qsizetype lineStart = text.lineStart(text.lineAt(position));
    // Only the line up to the position is fetched, so a word never reaches back over a line break.
    const QByteArrayView before = text.bytes(lineStart, position - lineStart);
    qsizetype start = before.size();
    while (start > 0 && isWordByte(before[start - 1]))
        --start;
    QByteArray word = before.sliced(start).toByteArray();
    CompletionAnswer answer;
    answer.wordStart = lineStart + start;
    // Digits first mean a number, not the start of a name. With `12` typed in bytes 5 to 7, the
    // word becomes empty and wordStart moves to 7, so accepting an offer leaves the number alone.
    if (!word.isEmpty() && word[0] >= '0' && word[0] <= '9') {
        word.clear();
        answer.wordStart = position;
    }
    // wordStart + word.size() equals position in both cases above, so the context is asked for
    // where the user is writing. This comes before the names are read, so a comment or string
    // costs no budget.
    if (!m->inCode(answer.wordStart + word.size(), !word.isEmpty()))
        return std::nullopt;

    answer.complete = readNames(ListBudget);
    const QList<a68::CompletionItem> items = a68::completionsAt(&text, answer.wordStart, word);
    // The program's own that fit, innermost first as the list has them:
    // for their kinds. The work grows with those, not with all in scope.
    QHash<QByteArray, a68::Declaration> own;
    if (std::any_of(items.begin(), items.end(),
                    [](const a68::CompletionItem& i) { return i.source == a68::CompletionItem::Own; })) {
        const bool bold = !word.isEmpty() && word[0] >= 'A' && word[0] <= 'Z';
        // The first declaration of a name wins, which is the innermost. Priorities are skipped, so
        // that an operator's offer takes its kind from the operator's declaration and not from its
        // priority's.
        for (const a68::Declaration& d : text.names().visibleStartingWith(answer.wordStart, word, bold))
            if (!own.contains(d.name) && d.kind != a68::NameKind::Priority)
                own.insert(d.name, d);
    }
    for (const a68::CompletionItem& item : items) {
        CompletionOffer offer;
        offer.name = item.name;
        offer.mode = item.mode;
        switch (item.source) {
        case a68::CompletionItem::Own: {
            const auto d = own.constFind(item.name);
            // This leaves the switch, not the loop: the item is still offered, with the default
            // sort and no description.
            if (d == own.constEnd())
                break;
            offer.sort = sortOf(d->kind);
            if (d->kind == a68::NameKind::Label)
                offer.mode.clear();  // a label has no mode
            // Lines are counted from 0 inside and from 1 for the reader.
            offer.description = QStringLiteral("%1, declared in line %2").arg(kindWord(d->kind)).arg(d->line + 1);
            break;
        }
        case a68::CompletionItem::Prelude: {
            const bool bold = !item.name.isEmpty() && item.name[0] >= 'A' && item.name[0] <= 'Z';
            // The prelude's items carry no kind, so the name's case and the mode's text decide. A
            // lower-case name of mode `PROC (REAL) REAL` is a Procedure, one of mode `REAL` an
            // Identifier; an upper-case name is a Mode unless its mode text is `operator`.
            offer.sort = bold ? (item.mode == "operator" ? NameSort::Operator : NameSort::Mode)
                              : (item.mode.startsWith("PROC") ? NameSort::Procedure : NameSort::Identifier);
            offer.description = a68::preludeNote(item.name);
            break;
        }
        case a68::CompletionItem::Word:
            offer.sort = NameSort::Word;
            break;
        }
        answer.offers.append(offer);
    }
    return answer;
}

std::optional<SignatureAnswer> TextFeatures::signature(qsizetype position)
{
    if (!m->inCode(position, false))
        return std::nullopt;
    // The call is looked for first, so names are read only when there is one to describe.
    const a68::CallAt call = a68::callAt(m->text, position);
    if (call.name.isEmpty())
        return std::nullopt;
    readNames(ListBudget);
    const std::optional<a68::SignatureTip> tip = a68::signatureTip(&m->text, call);
    if (!tip)
        return std::nullopt;
    SignatureAnswer answer;
    const qsizetype lineEnd = tip->text.indexOf('\n');
    answer.label = lineEnd < 0 ? tip->text : tip->text.left(lineEnd);
    if (lineEnd >= 0)
        answer.documentation = QString::fromUtf8(tip->text.mid(lineEnd + 1));
    // The tip is `name (A a, B b) R`: the parameters are the parts of its
    // bracket at the bracket's own level.
    const qsizetype open = answer.label.indexOf(" (");
    // Without a bracket the label stands alone, with no parameters and none active.
    if (open < 0)
        return answer;
    int depth = 0;
    qsizetype partStart = open + 2;
    // In `f (INT a, [,] REAL b) R` the first part starts at byte 3 and ends at the comma, byte 8;
    // the next starts at 10, past the comma and space. The comma in `[,]` is at depth 1 and splits
    // nothing. The bracket that closes at depth 0 ends the last part and the scan.
    for (qsizetype i = open + 2; i < answer.label.size(); ++i) {
        const char c = answer.label[i];
        if (c == '(' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == ']') && depth > 0) {
            --depth;
        } else if (depth == 0 && (c == ')' || (c == ',' && answer.label.mid(i, 2) == ", "))) {
            answer.parameters.append({partStart, i});
            if (c == ')')
                break;
            partStart = i + 2;
        }
    }
    // The label is the beginning of the tip's text, so the tip's highlight offsets hold in it too.
    // Only an exact match with a part makes that parameter active; an empty highlight matches
    // none, and active stays -1.
    for (int p = 0; p < answer.parameters.size(); ++p)
        if (answer.parameters[p].first == tip->highlightStart && answer.parameters[p].second == tip->highlightEnd
            && tip->highlightEnd > tip->highlightStart)
            answer.active = p;
    return answer;
}

std::optional<HoverAnswer> TextFeatures::hover(qsizetype position)
{
    const bool read = readNames(HoverBudget);
    const a68::Binding b = a68::bindingAt(m->text, position);
    const QString about = b.kind == a68::Binding::Kind::NoName ? QString() : a68::describeAt(m->text, position);
    HoverAnswer answer;
    if (about.isEmpty()) {
        // A name whose names are not read yet is not "nothing there".
        const std::optional<a68::Token> t = m->text.codeTokenAt(position);
        // Once all names are read, an empty description is final. Past this test `t` holds a
        // token, since mayBeName() is false without one.
        if (read || !mayBeName(t))
            return std::nullopt;
        answer.span = {t->start, t->end};
        answer.words << QString::fromLatin1(NotReadYet);
        return answer;
    }
    answer.span = {b.token.start, b.token.end};
    // The description's lines are Algol 68 (modes, declarations), then
    // words: the program's kind and line of a name it declares, the
    // prelude's note on one of its own.
    answer.code = about.split(QLatin1Char('\n'));
    const QString note = a68::preludeNote(b.name);
    const bool declaredHere = b.kind == a68::Binding::Kind::Program && b.declaration
                              && (!b.isOperator || b.declaration->kind == a68::NameKind::Priority);
    // The last line moves to the words only if it is the prelude's note or tells of a declaration
    // in the program. The size test leaves at least one line as code.
    if (answer.code.size() > 1 && ((!note.isEmpty() && answer.code.last() == note) || declaredHere))
        answer.words << answer.code.takeLast();
    if (!read)
        answer.words << QString::fromLatin1(NotReadYet);
    return answer;
}

NamesAnswer<std::optional<ByteSpan>> TextFeatures::definition(qsizetype position)
{
    // An empty answer has `read` false, meaning ask again later; the {true, nullopt} below is a
    // final "no declaration to go to".
    if (!readNames(WholeBudget))
        return {};
    const a68::Binding b = a68::bindingAt(m->text, position);
    if (b.kind != a68::Binding::Kind::Program || !b.declaration)
        return {true, std::nullopt};
    return {true, m->nameSpan(*b.declaration)};
}

NamesAnswer<QList<SymbolAnswer>> TextFeatures::symbols()
{
    if (!readNames(WholeBudget))
        return {};
    std::vector<SymbolAnswer> flat;
    for (const a68::Declaration& d : m->text.names().table().declarations) {
        if (d.kind != a68::NameKind::Procedure && d.kind != a68::NameKind::Operator && d.kind != a68::NameKind::Mode
            && d.kind != a68::NameKind::Label)
            continue;
        SymbolAnswer s;
        s.detail = d.mode;
        s.sort = sortOf(d.kind);
        s.nameSpan = m->nameSpan(d);
        // As written: `insertion sort`, where the analysis knows `insertionsort`.
        s.name = m->document.text().mid(s.nameSpan.start, s.nameSpan.end - s.nameSpan.start);
        s.extent = m->extentOf(d);
        flat.push_back(std::move(s));
    }
    // The nesting below needs an enclosing declaration to come before those inside it.
    // Declarations that start at the same place keep the table's order.
    std::stable_sort(flat.begin(), flat.end(),
                     [](const SymbolAnswer& a, const SymbolAnswer& b) { return a.extent.start < b.extent.start; });
    // A declaration inside another's extent is its child.
    QList<SymbolAnswer> roots;
    std::vector<SymbolAnswer*> open;
    for (SymbolAnswer& s : flat) {
        // `open` holds the chain of declarations around the current one. With extents 0 to 50, 10
        // to 20 and 30 to 40, the third drops the second, as 30 is past 20, and becomes a child of
        // the first.
        while (!open.empty() && s.extent.start >= open.back()->extent.end)
            open.pop_back();
        QList<SymbolAnswer>& into = open.empty() ? roots : open.back()->children;
        into.append(std::move(s));
        // Pointers into a QList stay valid while nothing is added to it
        // before them; the children added later go to the last one only.
        open.push_back(&into.last());
    }
    return {true, roots};
}

QList<FoldAnswer> TextFeatures::folds()
{
    // The editor's folds: a line whose fold level after it exceeds its
    // own opens a region, which holds the lines after it whose level
    // exceeds that line's.
    constexpr int MaxDepth = 0x0FFF - 0x400;
    const a68::AnalysedText& text = m->text;
    QList<FoldAnswer> folds;
    struct Header {
        int line;
        int level;
        bool comment;
    };
    std::vector<Header> open;
    int depth = 0;
    const int lineCount = text.lineCount();
    // Ends each open region whose header is at `level` or deeper, innermost first. A header with
    // no line after it up to lastLine gives no fold.
    const auto close = [&](int level, int lastLine) {
        while (!open.empty() && open.back().level >= level) {
            if (lastLine > open.back().line)
                folds.append({open.back().line, lastLine, open.back().comment});
            open.pop_back();
        }
    };
    for (int line = 0; line < lineCount; ++line) {
        const a68::FoldCounts f = text.foldCounts(line);
        // Closers that come first on a line count before its openers. At depth 1, a line with one
        // of each gives low 0 and after 1: the region above ends on the line before, and a new one
        // opens here, so this line stays in view.
        const int low = std::clamp(depth - f.closes, 0, MaxDepth);
        const int after = std::clamp(low + f.opens - f.closesAfter, 0, MaxDepth);
        close(low, line - 1);
        // The state at the line's end tells whether the region being opened is a comment.
        if (after > low)
            open.push_back({line, low, a68::contextOf(text.endStateOf(line)) == a68::Context::Comment});
        depth = after;
    }
    // Levels are never below 0, so this ends every region still open, at the last line of the
    // text.
    close(0, lineCount - 1);
    std::sort(folds.begin(), folds.end(), [](const FoldAnswer& a, const FoldAnswer& b) {
        return a.startLine != b.startLine ? a.startLine < b.startLine : a.endLine > b.endLine;
    });
    return folds;
}
