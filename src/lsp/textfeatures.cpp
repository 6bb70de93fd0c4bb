#include "lsp/textfeatures.h"

#include "text/a68help.h"
#include "text/a68lexer.h"
#include "text/a68names.h"
#include "text/a68prelude.h"
#include "text/a68sourcelines.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace {

bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The document's lines for the lexing core, with the lexer state at the
// start of each line worked out as far as asked and kept until an edit
// above them.
class DocumentLines : public a68::SourceLines {
public:
    explicit DocumentLines(const LspDocument& document) : m_document(document) {}

    int lineCount() const override { return m_document.lineCount(); }
    qsizetype lineStart(int line) const override
    {
        return line >= lineCount() ? m_document.text().size() : m_document.lineStart(line);
    }
    int lineAt(qsizetype position) const override { return m_document.lineAt(position); }
    QByteArrayView lineText(int line, qsizetype length) const override
    {
        const qsizetype start = m_document.lineStart(line);
        const qsizetype size = std::min(m_document.nextLineStart(line) - start, length);
        return QByteArrayView(m_document.text().constData() + start, size);
    }
    std::optional<int> stateAt(int line) const override { return state(line); }

    int state(int line) const
    {
        if (m_states.empty())
            m_states.push_back(a68::TextStartState);
        while (int(m_states.size()) <= line) {
            const int l = int(m_states.size()) - 1;
            const QByteArrayView text = lineText(l, m_document.nextLineStart(l) - m_document.lineStart(l));
            m_styles.resize(size_t(text.size()));
            m_states.push_back(a68::lexLine(text, m_states.back(), m_styles.data()).endState);
        }
        return m_states[size_t(line)];
    }
    // The states of lines after `line` may have changed.
    void editedAt(int line)
    {
        if (int(m_states.size()) > line + 1)
            m_states.resize(size_t(line + 1));
    }
    void clear() { m_states.clear(); }

private:
    const LspDocument& m_document;
    mutable std::vector<int> m_states;
    mutable std::vector<std::uint8_t> m_styles;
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
    }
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
    }
    return "name";
}

// A construct's opening and closing words, and brackets, for finding where
// a declaration ends.
int nesting(const a68::NameToken& t)
{
    if (t.kind == a68::NameToken::Open)
        return 1;
    if (t.kind == a68::NameToken::Close)
        return -1;
    if (t.kind != a68::NameToken::Bold)
        return 0;
    switch (t.structure) {
    case a68::Token::Begin: case a68::Token::If: case a68::Token::Case: case a68::Token::Do: case a68::Token::Code:
        return 1;
    case a68::Token::End: case a68::Token::Fi: case a68::Token::Esac: case a68::Token::Od: case a68::Token::Edoc:
        return -1;
    default:
        return 0;
    }
}

}  // namespace

struct TextFeatures::Analysis {
    explicit Analysis(const LspDocument& d) : document(d), lines(d) {}

    const LspDocument& document;
    DocumentLines lines;
    a68::NameIndex index;
    bool fresh = false;

    // The program's names as the text is now, or nullptr beyond the limit.
    const a68::NameIndex* names()
    {
        if (document.text().size() > MaxAnalysedBytes)
            return nullptr;
        if (!fresh) {
            index.read(document.text());
            fresh = true;
        }
        return &index;
    }

    // Whether a position is in code: the byte before it a word's
    // (afterWord), or the text there outside comments, strings, pragmats
    // and formats.
    bool inCode(qsizetype position, bool afterWord)
    {
        const int line = document.lineAt(position);
        const qsizetype start = document.lineStart(line);
        const QByteArrayView text = lines.lineText(line, position - start);
        std::vector<std::uint8_t> styles(size_t(text.size()));
        const int state = a68::lexLine(text, lines.state(line), styles.data()).endState;
        if (afterWord && !text.isEmpty()) {
            switch (a68::Style(styles.back())) {
            case a68::Style::Identifier: case a68::Style::Keyword: case a68::Style::Mode:
            case a68::Style::PreludeOperator: case a68::Style::BoldWord:
                return true;
            default:
                return false;
            }
        }
        if (a68::contextOf(state) != a68::Context::Code)
            return false;
        return text.isEmpty() || (a68::Style(styles.back()) != a68::Style::Comment
                                  && a68::Style(styles.back()) != a68::Style::String
                                  && a68::Style(styles.back()) != a68::Style::Pragmat
                                  && a68::Style(styles.back()) != a68::Style::Error);
    }

    std::optional<ByteSpan> tokenSpan(const a68::NameIndex& names, qsizetype position) const
    {
        const int token = names.tokenAt(position);
        if (token < 0)
            return std::nullopt;
        const a68::NameToken& t = names.tokens()[size_t(token)];
        return ByteSpan{t.start, t.end};
    }

    ByteSpan extentOf(const a68::NameIndex& names, const a68::Declaration& d) const
    {
        const auto& tokens = names.tokens();
        const int first = names.tokenAt(d.position);
        if (first < 0)
            return {d.position, d.position + d.name.size()};
        ByteSpan extent{tokens[size_t(first)].start, tokens[size_t(first)].end};
        if (d.kind == a68::NameKind::Label)
            return extent;
        // Up to the ; or , that ends the declaration, or the closer of the
        // construct around it.
        int depth = 0;
        for (size_t i = size_t(first) + 1; i < tokens.size(); ++i) {
            const a68::NameToken& t = tokens[i];
            const int step = nesting(t);
            if (step < 0 && depth == 0)
                break;
            if (depth == 0 && (t.kind == a68::NameToken::Semicolon || t.kind == a68::NameToken::Comma))
                break;
            depth += step;
            extent.end = t.end;
        }
        return extent;
    }
};

TextFeatures::TextFeatures(const LspDocument& document) : m(std::make_unique<Analysis>(document)) {}

TextFeatures::~TextFeatures() = default;

void TextFeatures::replaced()
{
    m->fresh = false;
    m->lines.clear();
}

void TextFeatures::edited(const ByteEdit& edit)
{
    // Typing inside a name is followed; anything else is read again when
    // next asked.
    if (m->fresh)
        m->fresh = m->index.applyEdit(edit.position, edit.removed, edit.inserted);
    m->lines.editedAt(m->document.lineAt(edit.position));
}

void TextFeatures::refresh()
{
    m->names();
}

std::optional<CompletionAnswer> TextFeatures::completions(qsizetype position)
{
    const int line = m->document.lineAt(position);
    const qsizetype lineStart = m->document.lineStart(line);
    const QByteArrayView before(m->document.text().constData() + lineStart, position - lineStart);
    qsizetype start = before.size();
    while (start > 0 && isWordByte(before[start - 1]))
        --start;
    QByteArray word = before.sliced(start).toByteArray();
    CompletionAnswer answer;
    answer.wordStart = lineStart + start;
    if (!word.isEmpty() && word[0] >= '0' && word[0] <= '9') {
        word.clear();
        answer.wordStart = position;
    }
    if (!m->inCode(answer.wordStart + word.size(), !word.isEmpty()))
        return std::nullopt;

    const a68::NameIndex* names = m->names();
    const QList<a68::CompletionItem> items = a68::completionsAt(names, answer.wordStart, word);
    // The program's own, by name, as visible there: for their kinds.
    QHash<QByteArray, const a68::Declaration*> own;
    if (names && std::any_of(items.begin(), items.end(), [](const a68::CompletionItem& i) {
            return i.source == a68::CompletionItem::Own;
        })) {
        for (const a68::Declaration* d : names->visibleAt(answer.wordStart))
            if (!own.contains(d->name) && d->kind != a68::NameKind::Priority)
                own.insert(d->name, d);
    }
    for (const a68::CompletionItem& item : items) {
        CompletionOffer offer;
        offer.name = item.name;
        offer.mode = item.mode;
        switch (item.source) {
        case a68::CompletionItem::Own:
            if (const a68::Declaration* d = own.value(item.name)) {
                offer.sort = sortOf(d->kind);
                if (d->kind == a68::NameKind::Label)
                    offer.mode.clear();
                offer.description = QStringLiteral("%1, declared in line %2").arg(kindWord(d->kind)).arg(d->line + 1);
            }
            break;
        case a68::CompletionItem::Prelude: {
            const bool bold = !item.name.isEmpty() && item.name[0] >= 'A' && item.name[0] <= 'Z';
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
    const a68::CallAt call = a68::callAt(m->lines, position);
    const std::optional<a68::SignatureTip> tip = a68::signatureTip(m->names(), call);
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
    if (open < 0)
        return answer;
    int depth = 0;
    qsizetype partStart = open + 2;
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
    for (int p = 0; p < answer.parameters.size(); ++p)
        if (answer.parameters[p].first == tip->highlightStart && answer.parameters[p].second == tip->highlightEnd
            && tip->highlightEnd > tip->highlightStart)
            answer.active = p;
    return answer;
}

std::optional<HoverAnswer> TextFeatures::hover(qsizetype position)
{
    const a68::NameIndex* names = m->names();
    if (!names)
        return std::nullopt;
    const QString about = a68::describeAt(*names, position);
    const std::optional<ByteSpan> span = m->tokenSpan(*names, position);
    if (about.isEmpty() || !span)
        return std::nullopt;
    // The description's lines are Algol 68 (modes, declarations), then
    // words: the program's kind and line of a name it declares, the
    // prelude's note on one of its own.
    HoverAnswer answer;
    answer.span = *span;
    QStringList& code = answer.code;
    QStringList& words = answer.words;
    code = about.split(QLatin1Char('\n'));
    const a68::NameAtPlace place = a68::nameAt(*names, position);
    const QString note = a68::preludeNote(place.name);
    if (!note.isEmpty() && code.size() > 1 && code.last() == note) {
        words << code.takeLast();
    } else if (code.size() == 2) {
        const a68::Declaration* d = names->resolve(place.name, position, place.bold);
        if (d && d->kind != a68::NameKind::Operator && d->kind != a68::NameKind::Priority)
            words << code.takeLast();
    }
    return answer;
}

std::optional<ByteSpan> TextFeatures::definition(qsizetype position)
{
    const a68::NameIndex* names = m->names();
    if (!names)
        return std::nullopt;
    const a68::NameAtPlace place = a68::nameAt(*names, position);
    if (!place.found)
        return std::nullopt;
    const a68::Declaration* d = names->resolve(place.name, position, place.bold);
    if (!d)
        return std::nullopt;
    return m->tokenSpan(*names, d->position).value_or(ByteSpan{d->position, d->position + d->name.size()});
}

QList<SymbolAnswer> TextFeatures::symbols()
{
    const a68::NameIndex* names = m->names();
    if (!names)
        return {};
    std::vector<SymbolAnswer> flat;
    for (const a68::Declaration& d : names->declarations()) {
        if (d.kind != a68::NameKind::Procedure && d.kind != a68::NameKind::Operator && d.kind != a68::NameKind::Mode
            && d.kind != a68::NameKind::Label)
            continue;
        SymbolAnswer s;
        s.detail = d.mode;
        s.sort = sortOf(d.kind);
        s.nameSpan = m->tokenSpan(*names, d.position).value_or(ByteSpan{d.position, d.position + d.name.size()});
        // As written: `insertion sort`, where the analysis knows `insertionsort`.
        s.name = m->document.text().mid(s.nameSpan.start, s.nameSpan.end - s.nameSpan.start);
        s.extent = m->extentOf(*names, d);
        flat.push_back(std::move(s));
    }
    std::stable_sort(flat.begin(), flat.end(),
                     [](const SymbolAnswer& a, const SymbolAnswer& b) { return a.extent.start < b.extent.start; });
    // A declaration inside another's extent is its child.
    QList<SymbolAnswer> roots;
    std::vector<SymbolAnswer*> open;
    for (SymbolAnswer& s : flat) {
        while (!open.empty() && s.extent.start >= open.back()->extent.end)
            open.pop_back();
        QList<SymbolAnswer>& into = open.empty() ? roots : open.back()->children;
        into.append(std::move(s));
        // Pointers into a QList stay valid while nothing is added to it
        // before them; the children added later go to the last one only.
        open.push_back(&into.last());
    }
    return roots;
}

QList<FoldAnswer> TextFeatures::folds()
{
    // The editor's folds: a line whose fold level after it exceeds its
    // own opens a region, which holds the lines after it whose level
    // exceeds that line's.
    constexpr int MaxDepth = 0x0FFF - 0x400;
    QList<FoldAnswer> folds;
    struct Header {
        int line;
        int level;
        bool comment;
    };
    std::vector<Header> open;
    std::vector<std::uint8_t> styles;
    int state = a68::TextStartState;
    int depth = 0;
    const int lineCount = m->document.lineCount();
    const auto close = [&](int level, int lastLine) {
        while (!open.empty() && open.back().level >= level) {
            if (lastLine > open.back().line)
                folds.append({open.back().line, lastLine, open.back().comment});
            open.pop_back();
        }
    };
    for (int line = 0; line < lineCount; ++line) {
        const QByteArrayView text =
            m->lines.lineText(line, m->document.nextLineStart(line) - m->document.lineStart(line));
        styles.resize(size_t(text.size()));
        const a68::LineResult lexed = a68::lexLine(text, state, styles.data());
        state = lexed.endState;
        const int low = std::clamp(depth - lexed.foldCloses, 0, MaxDepth);
        const int after = std::clamp(low + lexed.foldOpens - lexed.foldClosesAfter, 0, MaxDepth);
        close(low, line - 1);
        if (after > low)
            open.push_back({line, low, a68::contextOf(lexed.endState) == a68::Context::Comment});
        depth = after;
    }
    close(0, lineCount - 1);
    std::sort(folds.begin(), folds.end(), [](const FoldAnswer& a, const FoldAnswer& b) {
        return a.startLine != b.startLine ? a.startLine < b.startLine : a.endLine > b.endLine;
    });
    return folds;
}
