// A learner's mistakes put into whole programs of our own, each at a known
// place chosen with a fixed seed, and what the hints make of them when the
// real a68g checks the copy as `zorvik --check` does (the check's runner,
// its report with the hints): whether the first error gets a hint, whether
// the hint's place is where a teacher would point, whether it offers a fix,
// and whether the fix gives back the program as it was (its very bytes, or
// a program a68g accepts that prints the same). A copy a68g accepts is not
// counted: the change made no mistake there.
//
// The places are found with the analysed text's tokens and names; a68g is
// the oracle of whether a copy is a mistake and of what a fixed one does.
#pragma once

#include "text/a68names.h"
#include "text/a68prelude.h"
#include "text/analysedtext.h"
#include "text/diagnostichints.h"
#include "text/diagnosticreport.h"
#include "text/namecandidates.h"
#include "toolchain/checkreport.h"
#include "toolchain/checkrunner.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <vector>

// Makes faulty copies of Algol 68 programs, has a68g check them and measures how good the
// resulting hints are. mutantsOf reads a text into a Program, lets one finder per kind list its
// Sites, picks some of them and turns each into a Mutant. The sites hold byte positions of the
// unchanged text, which applied and moved carry over to the copy. judge checks the copies through
// checkAll, compares the hint on the first error with the mutant's places, and checks and runs
// those fixed texts that differ from the original. Mutants, check results and outcomes are matched
// by index alone, so their order must be kept up to figuresOf, which adds them up by kind.
enum class Mistake {
    // The number behind each enumerator goes into the hash in generator and sorts the map of
    // figuresOf. Inserting or reordering kinds therefore changes which places are picked for the
    // kinds whose number shifts; a kind added at the end leaves the others as they were.
    MissingSemicolon,      // the ; between two units left out
    MisspeltName,          // a name misspelt at one use
    MissingCloser,         // a FI, OD, ESAC, END or ) left out
    OpenString,            // a string's closing quote left out
    ModeMismatch,          // a declaration's mode changed to one its value does not fit
    DeclarationSemicolon,  // the ; before a declaration left out
    LowerCaseWords,        // the reserved words, modes and prelude operators in lower case
    ForeignOperator,       // == for =, != for /=, && for AND, || for OR
    PrintOneBracket,       // print (a, b) for print ((a, b))
    AssignToConstant,      // INT x = 5 for INT x := 5, where x is assigned later
    StringPlusInt,         // "..." + n for "..." + whole (n, 0)
    SingleQuotes,          // 'abc' for "abc"
    ArgumentCount,         // a call with an argument too few or too many
};

// mutantsOf walks this list, so a kind that is in the enum but not here is not made, even if the
// switch there handles it. The order here is also the order of the mutants.
inline const std::vector<Mistake>& allMistakes()
{
    static const std::vector<Mistake> all = {
        Mistake::MissingSemicolon, Mistake::MisspeltName,     Mistake::MissingCloser,    Mistake::OpenString,
        Mistake::ModeMismatch,     Mistake::DeclarationSemicolon, Mistake::LowerCaseWords, Mistake::ForeignOperator,
        Mistake::PrintOneBracket,  Mistake::AssignToConstant, Mistake::StringPlusInt,    Mistake::SingleQuotes,
        Mistake::ArgumentCount,
    };
    return all;
}

// The switch has no default, so that a compiler with that warning on can point out a kind without
// a text; the "?" is reached only by a value outside the enum.
inline const char* mistakeName(Mistake m)
{
    switch (m) {
    case Mistake::MissingSemicolon: return "a ; between two units left out";
    case Mistake::MisspeltName: return "a name misspelt at one use";
    case Mistake::MissingCloser: return "a FI, OD, ESAC, END or ) left out";
    case Mistake::OpenString: return "a string left open on its line";
    case Mistake::ModeMismatch: return "a declaration's mode that no longer fits its value";
    case Mistake::DeclarationSemicolon: return "a ; between two declarations left out";
    case Mistake::LowerCaseWords: return "bold words in lower case";
    case Mistake::ForeignOperator: return "==, !=, && or || for =, /=, AND or OR";
    case Mistake::PrintOneBracket: return "print (a, b) with one pair of brackets";
    case Mistake::AssignToConstant: return "a constant (=) assigned to";
    case Mistake::StringPlusInt: return "STRING + INT without whole";
    case Mistake::SingleQuotes: return "a string in single quotes";
    case Mistake::ArgumentCount: return "a call with the wrong number of arguments";
    }
    return "?";
}

// A place: a line from 1 and a byte offset in it.
struct MistakePlace {
    // Lines counted by placeIn start at 1, so the default 0 stands for no real line.
    int line = 0;
    int offset = 0;
    friend bool operator==(const MistakePlace& a, const MistakePlace& b)
    {
        return a.line == b.line && a.offset == b.offset;
    }
};

struct Mutant {
    Mistake mistake = Mistake::MissingSemicolon;
    QString program;  // the file's name
    QByteArray original;
    QByteArray text;  // with the mistake
    // Where a teacher would point in `text`; any of them counts, the
    // first is the exact one.
    QList<MistakePlace> places;
    QByteArray meant;  // for a misspelt name, the name meant (without blanks)
    QString what;      // the change, for a report of the copies that fail
};

namespace mistakes {

// The position is a byte offset in the text before any edit of the same site. The edits of one
// site must not overlap, because applied and moved treat each one on its own.
struct Edit {
    qsizetype position = 0;
    qsizetype removed = 0;
    QByteArray inserted;
};

inline QByteArray applied(const QByteArray& text, std::vector<Edit> edits)
{
    // The edits go in from the back of the text to the front: a replacement changes only the
    // offsets behind it, so the positions still to come stay valid. In `print ((a, b))` the inner
    // brackets stand at 7 and 12; 12 is removed first, and 7 is still right afterwards. The vector
    // is taken by value because it is sorted here.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.position > b.position; });
    QByteArray out = text;
    for (const Edit& e : edits)
        out.replace(e.position, e.removed, e.inserted);
    return out;
}

// Where a position of the text before the edits is after them.
inline qsizetype moved(qsizetype position, const std::vector<Edit>& edits)
{
    qsizetype shift = 0;
    // Only an edit that ends at or before the position shifts it. Where `whole (n, 0)` at 0
    // becomes `n`, a + at 13 moves by 1 - 12 to 2. A place at the start of removed text stays
    // where it is, and so does one at the very point of an insertion, which then lies before the
    // new text.
    for (const Edit& e : edits)
        if (e.position + e.removed <= position && !(e.removed == 0 && e.position == position))
            shift += e.inserted.size() - e.removed;
    return position + shift;
}

inline MistakePlace placeIn(const QByteArray& text, qsizetype position)
{
    position = qBound<qsizetype>(0, position, text.size());
    const qsizetype lineStart = text.lastIndexOf('\n', position - 1) + 1;
    return {int(text.left(lineStart).count('\n')) + 1, int(position - lineStart)};
}

// A seed of its own for each program and mistake, the same on every run
// and every standard library.
inline std::mt19937 generator(const QString& program, Mistake mistake, quint32 seed)
{
    // The hash is worked out by hand in 32 bits, where overflow just wraps, and each byte goes
    // through quint8, so that it does not matter whether char is signed on the platform. Changing
    // a program's name or the seed changes its picks.
    quint32 h = 2166136261u ^ seed;
    for (const char c : program.toUtf8() + QByteArray::number(int(mistake))) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return std::mt19937(h);
}

// Up to `count` of `n` indexes, picked by the generator.
inline std::vector<int> pick(int n, int count, std::mt19937& random)
{
    std::vector<int> all(size_t(qMax(0, n)));
    for (int i = 0; i < n; ++i)
        all[size_t(i)] = i;
    std::vector<int> out;
    for (int k = 0; k < n && k < count; ++k) {
        // A shuffle that stops after `count` steps: step k swaps a random index from k to n - 1
        // into slot k, so no index comes twice. With n = 5 and count = 2 the first draw is from 0
        // to 4, the second from 1 to 4. The plain remainder is used because the results of
        // std::shuffle and the standard distributions may differ between libraries.
        const int j = k + int(random() % quint32(n - k));
        std::swap(all[size_t(k)], all[size_t(j)]);
        out.push_back(all[size_t(k)]);
    }
    // The picks go back into ascending order, so the mutants of a kind follow the order of their
    // sites. A count of n or more gives every index.
    std::sort(out.begin(), out.end());
    return out;
}

// The program read once: its code tokens, their texts and its names.
class Program {
public:
    Program(const QString& name, const QByteArray& text)
        : m_name(name), m_bytes(text), m_text(text, a68::LineBreaks::LineFeed)
    {
        // The names have to be read before the table below is walked and before a finder asks
        // names() for a declaration.
        m_text.readNames();
        for (const a68::Token& t : m_text.allTokens()) {
            m_all.push_back(t);
            if (t.isCode()) {
                // m_code and m_texts grow together, so one index serves both. The finders work on
                // these indexes: i - 1 and i + 1 are the neighbouring code tokens, whatever other
                // tokens lie between them in the text.
                m_code.push_back(t);
                m_texts.push_back(m_text.textOf(t));
            }
        }
        // The set takes in the declarations of the whole program without regard to their ranges.
        // known() is thus stricter than scope requires: a name declared in some other block counts
        // as known too.
        for (const a68::Declaration& d : m_text.names().table().declarations)
            m_declared.insert(d.name);
        for (const NameCandidate& c : preludeCandidates())
            m_prelude.insert(nameKey(c.name).toUtf8());
    }

    int size() const { return int(m_code.size()); }
    const a68::Token& token(int i) const { return m_code[size_t(i)]; }
    // Outside the program this gives an empty text, so the finders may look a few tokens back or
    // ahead without a check of their own. token() and raw() have no such guard and need a valid
    // index.
    const QByteArray& text(int i) const
    {
        static const QByteArray none;
        return i >= 0 && i < size() ? m_texts[size_t(i)] : none;
    }
    // The bytes as they stand in the file, which edits must measure and replace. text() is the
    // form that names are compared in, and it may be shorter, since an identifier can be written
    // with blanks inside.
    QByteArray raw(int i) const { return m_bytes.mid(token(i).start, token(i).length()); }
    const QByteArray& bytes() const { return m_bytes; }
    const a68::NameAnalysis& names() const { return m_text.names(); }
    bool known(const QByteArray& key) const { return m_declared.contains(key) || m_prelude.contains(key); }
    bool isPrelude(const QByteArray& key) const { return m_prelude.contains(key); }
    // Inside a format text (the strings of one, say).
    bool inFormat(const a68::Token& t) const
    {
        return m_text.contextAt(t.start) == a68::Context::Format;
    }

    // The bounds check here covers bold() and the callers that probe past either end: any question
    // about a token that does not exist is answered with false.
    bool is(int i, a68::TokenKind kind) const { return i >= 0 && i < size() && token(i).kind == kind; }
    bool bold(int i, const char* word) const { return is(i, a68::TokenKind::Bold) && text(i) == word; }
    bool styled(int i, a68::Style style) const { return i >= 0 && i < size() && token(i).style == style; }

    // Tells from a single token whether a unit can be complete there, so that a ; after it
    // separates two phrases. After `x`, `3`, `)` or `FI` it can; after an operator or a word such
    // as THEN it cannot.
    bool endsUnit(int i) const
    {
        if (i < 0 || i >= size())
            return false;
        const a68::Token& t = token(i);
        switch (t.kind) {
        case a68::TokenKind::Identifier:
        case a68::TokenKind::Number:
        case a68::TokenKind::String: return true;
        case a68::TokenKind::Close: return t.bracket == ')' || t.bracket == ']';
        case a68::TokenKind::Bold:
            return QByteArrayList{"END", "FI", "OD", "ESAC", "SKIP", "TRUE", "FALSE", "NIL", "EMPTY"}.contains(text(i));
        default: return false;
        }
    }

    bool startsDeclaration(int i) const
    {
        if (i < 0 || i >= size())
            return false;
        // At the start of a phrase a [ opens the bounds of a row declarer, as in `[1:3] INT a`.
        if (is(i, a68::TokenKind::Open))
            return token(i).bracket == '[';
        if (!is(i, a68::TokenKind::Bold))
            return false;
        // A mode followed by a bracket is a cast, as in `REAL (n)`, and so a unit rather than a
        // declaration.
        if (styled(i, a68::Style::Mode))
            return !is(i + 1, a68::TokenKind::Open);
        if (QByteArrayList{"PROC", "MODE", "OP", "PRIO", "LOC", "HEAP", "REF", "FLEX", "STRUCT", "UNION", "LONG",
                           "SHORT"}
                .contains(text(i)))
            return true;
        // A bold word that has neither a mode's style nor a place in the list is taken for a mode
        // of the program's own when a name follows it, as in `POINT p`.
        return styled(i, a68::Style::BoldWord) && is(i + 1, a68::TokenKind::Identifier);
    }

    bool startsUnit(int i) const
    {
        // Declarations are ruled out first, so a given ; belongs to at most one of the two
        // semicolon kinds and no copy is made under both.
        if (i < 0 || i >= size() || startsDeclaration(i))
            return false;
        const a68::Token& t = token(i);
        switch (t.kind) {
        case a68::TokenKind::Identifier:
        case a68::TokenKind::Number:
        case a68::TokenKind::String: return true;
        case a68::TokenKind::Open: return t.bracket == '(';
        case a68::TokenKind::Bold:
            return QByteArrayList{"BEGIN", "IF", "CASE", "FOR", "WHILE", "TO", "FROM", "BY", "DO", "SKIP", "TRUE",
                                  "FALSE", "NIL", "GOTO", "GO", "EMPTY"}
                .contains(text(i));
        default: return false;
        }
    }

    // The token that closes the bracket opened at i, or -1.
    int matching(int i) const
    {
        // The token at i must itself be an opening bracket. All kinds of bracket share one depth,
        // so the closer is found by nesting and not by its shape. In `f (a, (b))` the depth runs
        // 1, 2, 1, 0 and the last bracket is the answer.
        int depth = 0;
        for (int k = i; k < size(); ++k) {
            if (is(k, a68::TokenKind::Open))
                ++depth;
            else if (is(k, a68::TokenKind::Close) && --depth == 0)
                return k;
        }
        return -1;
    }

    // The commas inside the brackets opened at i and closed at j, at their
    // own level.
    std::vector<int> commasIn(int i, int j) const
    {
        // The depth starts at 0 just inside the brackets. In `f (a, g (b, c), d)` the commas
        // before g and before d are returned, while the one between b and c is passed over at
        // depth 1.
        std::vector<int> out;
        int depth = 0;
        for (int k = i + 1; k < j; ++k) {
            if (is(k, a68::TokenKind::Open))
                ++depth;
            else if (is(k, a68::TokenKind::Close))
                --depth;
            else if (depth == 0 && is(k, a68::TokenKind::Comma))
                out.push_back(k);
        }
        return out;
    }

    // The declaration a use at i refers to (none for a defining occurrence).
    std::optional<a68::Declaration> useOf(int i) const
    {
        // Any index may be asked: one past the end, or a token that is not an identifier, gives no
        // declaration. The position is handed on so that the name is looked up as seen from that
        // place, which keeps equal names of different blocks apart.
        if (!is(i, a68::TokenKind::Identifier) || names().declaredAt(token(i).start))
            return std::nullopt;
        return names().resolve(text(i), token(i).start, false);
    }

    const QString& name() const { return m_name; }

private:
    QString m_name;
    QByteArray m_bytes;
    a68::AnalysedText m_text;
    std::vector<a68::Token> m_all;
    std::vector<a68::Token> m_code;
    std::vector<QByteArray> m_texts;
    QSet<QByteArray> m_declared;
    QSet<QByteArray> m_prelude;
};

// One site: the edits that put the mistake in, and where a teacher points
// (positions of the text before the edits; -1 where that place is gone).
struct Site {
    std::vector<Edit> edits;
    std::vector<qsizetype> places;
    // Only misspeltSites fills this in; judge takes an empty value to mean that there is no name
    // to compare with the suggestions.
    QByteArray meant;
    QString what;
};

inline QString lineOf(const Program& p, int i)
{
    // Tokens count their lines from 0, reports from 1.
    return QStringLiteral("line ") + QString::number(p.token(i).line + 1);
}

inline std::vector<Site> semicolonSites(const Program& p, bool declarations)
{
    std::vector<Site> out;
    for (int i = 1; i + 1 < p.size(); ++i) {
        if (!p.is(i, a68::TokenKind::Semicolon) || !p.endsUnit(i - 1))
            continue;
        if (declarations ? !p.startsDeclaration(i + 1) : !p.startsUnit(i + 1))
            continue;
        // The place is the end of the token before the ;, where it would have to be put back. It
        // lies at or before the edit, so moved leaves it unchanged.
        out.push_back({{{p.token(i).start, 1, {}}}, {p.token(i - 1).end}, {}, lineOf(p, i) + ": ; left out"});
    }
    return out;
}

// The generator comes by reference and goes on to pick afterwards. Any change in the number of
// draws made here therefore also changes which of the sites are chosen.
inline std::vector<Site> misspeltSites(const Program& p, std::mt19937& random)
{
    std::vector<Site> out;
    for (int i = 0; i < p.size(); ++i) {
        // Three sorts of identifier are passed over: a field selector before OF, the defining
        // occurrence of a name, and, by the test further down, a name that neither resolves to a
        // declaration nor belongs to the prelude.
        if (!p.is(i, a68::TokenKind::Identifier) || p.bold(i + 1, "OF") || p.names().declaredAt(p.token(i).start))
            continue;
        const QByteArray key = p.text(i);
        if (!p.useOf(i) && !p.isPrelude(key))
            continue;
        const QByteArray raw = p.raw(i);
        // A slip of the keyboard that makes no other known name.
        for (int attempt = 0; attempt < 12; ++attempt) {
            QByteArray slip = raw;
            const int at = int(random() % quint32(raw.size()));
            if (raw[at] == ' ' || raw[at] == '\t')
                continue;
            // Four slips are possible: a letter dropped, swapped with the next, doubled or
            // replaced. At the second letter `total` becomes `ttal`, `ttoal`, `tootal` or, say,
            // `tital`. Inside the switch, `continue` gives up this attempt and tries a new draw,
            // while `break` goes on to the tests below.
            switch (random() % 4) {
            case 0: slip.remove(at, 1); break;
            case 1:
                if (at + 1 >= slip.size() || slip[at + 1] == ' ' || slip[at] == slip[at + 1])
                    continue;
                std::swap(slip[at], slip[at + 1]);
                break;
            case 2: slip.insert(at, slip[at]); break;
            default: {
                const char c = char('a' + random() % 26);
                if (c == slip[at])
                    continue;
                slip[at] = c;
            }
            }
            const QByteArray slipKey = a68::withoutBlanks(slip);
            // The slip must still read as an identifier and be a new one. Dropping the only letter
            // of `n` leaves nothing, dropping the x of `x1` leaves a number, and `n` turned into a
            // declared `m` could be a valid program or a different mistake. When all 12 attempts
            // fail, this use gives no site.
            if (slipKey.isEmpty() || !(slipKey[0] >= 'a' && slipKey[0] <= 'z') || slip.startsWith(' ') ||
                slip.endsWith(' ') || p.known(slipKey))
                continue;
            out.push_back({{{p.token(i).start, raw.size(), slip}},
                           {p.token(i).start},
                           key,
                           lineOf(p, i) + ": " + QString::fromUtf8(raw) + " misspelt " + QString::fromUtf8(slip)});
            break;
        }
    }
    return out;
}

inline std::vector<Site> closerSites(const Program& p)
{
    std::vector<Site> out;
    const QByteArray& bytes = p.bytes();
    // The loop starts at 1 because the place is taken from the token before the closer.
    for (int i = 1; i < p.size(); ++i) {
        const a68::Token& t = p.token(i);
        const bool word = p.is(i, a68::TokenKind::Bold) &&
                          (t.structure == a68::Structure::Fi || t.structure == a68::Structure::Od ||
                           t.structure == a68::Structure::Esac || t.structure == a68::Structure::End);
        const bool paren = p.is(i, a68::TokenKind::Close) && t.bracket == ')';
        if (!word && !paren)
            continue;
        const qsizetype lineStart = bytes.lastIndexOf('\n', t.start - 1) + 1;
        qsizetype lineEnd = bytes.indexOf('\n', t.end);
        if (lineEnd < 0)
            lineEnd = bytes.size();
        // What the line holds besides the closer. If that is only blanks, the whole line is
        // removed with its line feed, so that the copy has no empty line where the closer stood;
        // qMin covers a last line without a line feed.
        const QByteArray rest = (bytes.mid(lineStart, t.start - lineStart) + bytes.mid(t.end, lineEnd - t.end));
        Site s;
        s.what = lineOf(p, i) + ": " + QString::fromUtf8(p.text(i)) + " left out";
        s.places.push_back(p.token(i - 1).end);
        if (rest.trimmed().isEmpty()) {
            // The closer alone on its line: the line goes with it.
            s.edits.push_back({lineStart, qMin<qsizetype>(lineEnd + 1, bytes.size()) - lineStart, {}});
        } else {
            // The closer's own position counts as a second place here, because the rest of its
            // line is still there. When the whole line goes, only the end of the token before it
            // is left to point at.
            s.edits.push_back({t.start, t.length(), {}});
            s.places.push_back(t.start);
        }
        out.push_back(s);
    }
    return out;
}

inline std::vector<Site> openStringSites(const Program& p)
{
    std::vector<Site> out;
    for (int i = 0; i < p.size(); ++i) {
        const a68::Token& t = p.token(i);
        const QByteArray raw = p.raw(i);
        // The size test keeps a lone quote from passing as both the opening and the closing one.
        // Strings over several lines are left out, so the copy is open on one line and the place,
        // its opening quote, is on that same line.
        if (!p.is(i, a68::TokenKind::String) || raw.size() < 2 || !raw.startsWith('"') || !raw.endsWith('"') ||
            raw.contains('\n'))
            continue;
        out.push_back({{{t.end - 1, 1, {}}}, {t.start}, {}, lineOf(p, i) + ": the string " + raw + " left open"});
    }
    return out;
}

// The mode a denotation is of, or empty.
inline QByteArray denotationMode(const Program& p, int i)
{
    const QByteArray& text = p.text(i);
    if (p.is(i, a68::TokenKind::Number))
        return text.contains('r')                          ? QByteArray()
               : text.contains('.') || text.contains('e') ? QByteArray("REAL")
                                                          : QByteArray("INT");
    if (p.is(i, a68::TokenKind::String))
        return p.raw(i).size() == 3 ? "CHAR" : "STRING";
    if (p.bold(i, "TRUE") || p.bold(i, "FALSE"))
        return "BOOL";
    return {};
}

inline std::vector<Site> modeSites(const Program& p, std::mt19937& random)
{
    // For each mode, those that a value of it cannot be coerced to. REAL is missing from the list
    // for INT because an INT widens to REAL, so `REAL n := 3` would be no mistake.
    static const QHash<QByteArray, QByteArrayList> unfit = {
        {"INT", {"BOOL", "CHAR", "STRING"}}, {"REAL", {"INT", "BOOL"}},        {"BOOL", {"INT", "CHAR"}},
        {"CHAR", {"INT", "BOOL"}},           {"STRING", {"INT", "REAL", "BOOL"}},
    };
    std::vector<Site> out;
    for (int i = 0; i + 4 < p.size(); ++i) {
        const QByteArray& mode = p.text(i);
        if (!p.styled(i, a68::Style::Mode) || !unfit.contains(mode))
            continue;
        // The mode must open its phrase. After any other token it may be the tail of a longer
        // declarer, as in `REF INT x` or `[1:3] INT a`, where swapping the one word would be a
        // different change.
        if (i > 0 && !p.is(i - 1, a68::TokenKind::Semicolon) && !p.bold(i - 1, "BEGIN") && !p.bold(i - 1, "THEN") &&
            !p.bold(i - 1, "ELSE") && !p.bold(i - 1, "DO") && !(p.is(i - 1, a68::TokenKind::Open) && p.token(i - 1).bracket == '('))
            continue;
        if (!p.is(i + 1, a68::TokenKind::Identifier) ||
            !(p.is(i + 2, a68::TokenKind::Becomes) || p.is(i + 2, a68::TokenKind::Equals)))
            continue;
        const QByteArray value = denotationMode(p, i + 3);
        // The token after the value must end the declaration, so that the denotation is the whole
        // value. `INT n := 3 + k` is left out, since the mode of its value is not known from the
        // 3.
        const bool ends = p.is(i + 4, a68::TokenKind::Semicolon) || p.is(i + 4, a68::TokenKind::Comma) ||
                          p.is(i + 4, a68::TokenKind::Close) || p.bold(i + 4, "END");
        // The value has to be of the declared mode itself, with one exception: a CHAR for a
        // STRING, as in `STRING s := "a"`. `REAL x := 1` is skipped, because changing it to INT
        // would make it fit.
        if (!ends || !(value == mode || (mode == "STRING" && value == "CHAR")))
            continue;
        QByteArrayList to = unfit.value(mode);
        if (value == "CHAR")
            to.removeAll("CHAR");
        const QByteArray other = to[int(random() % quint32(to.size()))];
        out.push_back({{{p.token(i).start, mode.size(), other}},
                       {p.token(i).start},
                       {},
                       lineOf(p, i) + ": " + QString::fromUtf8(mode) + " made " + QString::fromUtf8(other)});
    }
    return out;
}

inline std::vector<Site> lowerCaseSites(const Program& p)
{
    // All the words together make one site, so a program gives at most one copy of this kind. The
    // lengths do not change, so every position holds in the copy, and the place is the first word
    // changed. Bold words of the program's own keep their capitals.
    Site s;
    for (int i = 0; i < p.size(); ++i) {
        if (!p.is(i, a68::TokenKind::Bold) ||
            !(p.styled(i, a68::Style::Keyword) || p.styled(i, a68::Style::Mode) ||
              p.styled(i, a68::Style::PreludeOperator)))
            continue;
        s.edits.push_back({p.token(i).start, p.token(i).length(), p.raw(i).toLower()});
        if (s.places.empty())
            s.places.push_back(p.token(i).start);
    }
    if (s.edits.empty())
        return {};
    s.what = QStringLiteral("%1 bold words in lower case").arg(s.edits.size());
    return {s};
}

inline std::vector<Site> foreignOperatorSites(const Program& p)
{
    std::vector<Site> out;
    for (int i = 1; i + 1 < p.size(); ++i) {
        QByteArray other;
        // Only an = that compares is wanted. The one in `INT x = 5` follows the defining
        // occurrence of x, and the one in `MODE POINT = ...` follows a bold word that ends no
        // unit, so both are left alone.
        if (p.is(i, a68::TokenKind::Equals) && p.endsUnit(i - 1) &&
            !(p.is(i - 1, a68::TokenKind::Identifier) && p.names().declaredAt(p.token(i - 1).start)))
            other = "==";
        else if (p.is(i, a68::TokenKind::OperatorSymbol) && p.text(i) == "/=")
            other = "!=";
        else if (p.bold(i, "AND"))
            other = "&&";
        else if (p.bold(i, "OR"))
            other = "||";
        if (other.isEmpty())
            continue;
        out.push_back({{{p.token(i).start, p.token(i).length(), other}},
                       {p.token(i).start},
                       {},
                       lineOf(p, i) + ": " + QString::fromUtf8(p.text(i)) + " written " + QString::fromUtf8(other)});
    }
    return out;
}

inline std::vector<Site> printSites(const Program& p)
{
    std::vector<Site> out;
    for (int i = 0; i + 2 < p.size(); ++i) {
        if (!p.is(i, a68::TokenKind::Identifier) || (p.text(i) != "print" && p.text(i) != "write") ||
            !p.is(i + 1, a68::TokenKind::Open) || !p.is(i + 2, a68::TokenKind::Open) || p.token(i + 2).bracket != '(')
            continue;
        // The inner brackets must be the whole argument: `print ((a, b) + c)` fails because the
        // outer bracket does not close right after the inner one. A comma is needed as well, since
        // `print ((a))` stays correct with one pair.
        const int inner = p.matching(i + 2);
        if (inner < 0 || p.matching(i + 1) != inner + 1 || p.commasIn(i + 2, inner).empty())
            continue;
        out.push_back({{{p.token(i + 2).start, 1, {}}, {p.token(inner).start, 1, {}}},
                       {p.token(i).start, p.token(i + 1).start},
                       {},
                       lineOf(p, i) + ": print with one pair of brackets"});
    }
    return out;
}

inline std::vector<Site> constantSites(const Program& p)
{
    std::vector<Site> out;
    for (int i = 1; i + 1 < p.size(); ++i) {
        if (!p.is(i, a68::TokenKind::Identifier) || !p.is(i + 1, a68::TokenKind::Becomes))
            continue;
        // declaredAt finds a declaration only at the defining occurrence, so a plain assignment to
        // x does not come through as a site.
        const std::optional<a68::Declaration> d = p.names().declaredAt(p.token(i).start);
        if (!d || d->kind != a68::NameKind::Variable)
            continue;
        // A plain declarer before the name: INT x := ..., POINT p := ...
        if (!(p.styled(i - 1, a68::Style::Mode) || p.styled(i - 1, a68::Style::BoldWord)) ||
            p.is(i - 2, a68::TokenKind::Close) || p.bold(i - 2, "REF") || p.bold(i - 2, "LONG") ||
            p.bold(i - 2, "FLEX") || p.bold(i - 2, "LOC") || p.bold(i - 2, "HEAP") || p.bold(i - 2, "SHORT"))
            continue;
        // Assigned later, as a whole.
        bool assigned = false;
        // A later use counts only if it refers to this very declaration, compared by position, so
        // an inner x that hides it does not. The name must stand directly before := or an operator
        // such as +:=. `a[1] := 0` does not count, because a bracket follows the name.
        for (int k = i + 2; k + 1 < p.size() && !assigned; ++k) {
            const std::optional<a68::Declaration> use = p.useOf(k);
            if (!use || use->position != d->position)
                continue;
            assigned = p.is(k + 1, a68::TokenKind::Becomes) ||
                       (p.is(k + 1, a68::TokenKind::OperatorSymbol) && p.text(k + 1).endsWith(":="));
        }
        if (!assigned)
            continue;
        out.push_back({{{p.token(i + 1).start, 2, "="}},
                       {p.token(i + 1).start},
                       {},
                       lineOf(p, i) + ": " + QString::fromUtf8(p.raw(i)) + " declared with ="});
    }
    return out;
}

inline std::vector<Site> stringPlusIntSites(const Program& p)
{
    std::vector<Site> out;
    for (int i = 1; i + 5 < p.size(); ++i) {
        // The six tokens must be exactly `whole ( n , 0 )`, so the argument is a single token. A
        // longer one such as `n * 2` is passed over, for without its brackets it could bind
        // differently to the + beside it.
        if (!p.is(i, a68::TokenKind::Identifier) || p.text(i) != "whole" || !p.is(i + 1, a68::TokenKind::Open) ||
            !p.is(i + 3, a68::TokenKind::Comma) || p.text(i + 4) != "0" || !p.is(i + 5, a68::TokenKind::Close))
            continue;
        const bool plus = (p.is(i - 1, a68::TokenKind::OperatorSymbol) && p.text(i - 1) == "+") ||
                          (p.is(i + 6, a68::TokenKind::OperatorSymbol) && p.text(i + 6) == "+");
        if (!plus)
            continue;
        // Without whole the value must be an INT for the copy to be STRING + INT. That holds for
        // an integer denotation and for a name declared with mode INT, or REF INT for a variable.
        bool isInt = p.is(i + 2, a68::TokenKind::Number) && denotationMode(p, i + 2) == "INT";
        if (const std::optional<a68::Declaration> d = p.useOf(i + 2))
            isInt = d->mode == "INT" || d->mode == "REF INT";
        if (!isInt)
            continue;
        const qsizetype start = p.token(i).start;
        // Both operands' meeting points count as right: the start of the bare number and the +
        // sign. The + before the call is taken if an operator stands there; otherwise the `plus`
        // test has already shown that there is one at i + 6.
        out.push_back({{{start, p.token(i + 5).end - start, p.raw(i + 2)}},
                       {start, p.is(i - 1, a68::TokenKind::OperatorSymbol) ? p.token(i - 1).start : p.token(i + 6).start},
                       {},
                       lineOf(p, i) + ": whole (" + QString::fromUtf8(p.raw(i + 2)) + ", 0) left out"});
    }
    return out;
}

inline std::vector<Site> singleQuoteSites(const Program& p)
{
    std::vector<Site> out;
    for (int i = 0; i < p.size(); ++i) {
        const a68::Token& t = p.token(i);
        const QByteArray raw = p.raw(i);
        // A string with a quote inside is skipped, and so is one with an apostrophe, which would
        // end the single-quoted text too early. Both edits replace one byte by one, so no position
        // moves.
        if (!p.is(i, a68::TokenKind::String) || raw.size() < 2 || !raw.startsWith('"') || !raw.endsWith('"') ||
            raw.mid(1, raw.size() - 2).contains('"') || raw.contains('\'') || raw.contains('\n') || p.inFormat(t))
            continue;
        out.push_back({{{t.start, 1, "'"}, {t.end - 1, 1, "'"}},
                       {t.start},
                       {},
                       lineOf(p, i) + ": " + QString::fromUtf8(raw) + " in single quotes"});
    }
    return out;
}

inline std::vector<Site> argumentSites(const Program& p, std::mt19937& random)
{
    std::vector<Site> out;
    for (int i = 0; i + 1 < p.size(); ++i) {
        const std::optional<a68::Declaration> d = p.useOf(i);
        if (!d || d->kind != a68::NameKind::Procedure || !p.is(i + 1, a68::TokenKind::Open) ||
            p.token(i + 1).bracket != '(')
            continue;
        const int close = p.matching(i + 1);
        // Empty brackets have no argument to drop or to repeat.
        if (close < 0 || close == i + 2)
            continue;
        const std::vector<int> commas = p.commasIn(i + 1, close);
        Site s;
        s.places.push_back(p.token(i).start);
        // The coin is tossed only when there is a comma; with a single argument the branch is
        // fixed and no number is drawn. Dropping runs from the last comma up to the bracket, so `f
        // (a, b)` becomes `f (a)`.
        if (!commas.empty() && random() % 2 == 0) {
            const qsizetype from = p.token(commas.back()).start;
            s.edits.push_back({from, p.token(close).start - from, {}});
            s.what = lineOf(p, i) + ": an argument of " + QString::fromUtf8(p.text(i)) + " left out";
        } else {
            // The last argument is repeated, which gives an extra one that is sure to be a valid
            // expression there: `f (a)` becomes `f (a, a)`.
            const qsizetype from = commas.empty() ? p.token(i + 1).end : p.token(commas.back()).end;
            const QByteArray last = p.bytes().mid(from, p.token(close).start - from).trimmed();
            s.edits.push_back({p.token(close).start, 0, ", " + last});
            s.what = lineOf(p, i) + ": an argument of " + QString::fromUtf8(p.text(i)) + " too many";
        }
        out.push_back(s);
    }
    return out;
}

}  // namespace mistakes

// The copies of one program with each kind of mistake, at most `perKind`
// places of each, picked with `seed`.
inline QList<Mutant> mutantsOf(const QString& name, const QByteArray& text, int perKind, quint32 seed = 1968)
{
    using namespace mistakes;
    const Program program(name, text);
    QList<Mutant> out;
    for (const Mistake m : allMistakes()) {
        // Each kind starts a generator of its own, so the picks of one kind do not depend on how
        // many numbers the kinds before it drew.
        std::mt19937 random = generator(name, m, seed);
        std::vector<Site> sites;
        switch (m) {
        case Mistake::MissingSemicolon: sites = semicolonSites(program, false); break;
        case Mistake::DeclarationSemicolon: sites = semicolonSites(program, true); break;
        case Mistake::MisspeltName: sites = misspeltSites(program, random); break;
        case Mistake::MissingCloser: sites = closerSites(program); break;
        case Mistake::OpenString: sites = openStringSites(program); break;
        case Mistake::ModeMismatch: sites = modeSites(program, random); break;
        case Mistake::LowerCaseWords: sites = lowerCaseSites(program); break;
        case Mistake::ForeignOperator: sites = foreignOperatorSites(program); break;
        case Mistake::PrintOneBracket: sites = printSites(program); break;
        case Mistake::AssignToConstant: sites = constantSites(program); break;
        case Mistake::StringPlusInt: sites = stringPlusIntSites(program); break;
        case Mistake::SingleQuotes: sites = singleQuoteSites(program); break;
        case Mistake::ArgumentCount: sites = argumentSites(program, random); break;
        }
        // The same generator that a finder may have used goes on here. A kind with no more than
        // `perKind` sites gives a copy of each of them.
        for (const int k : pick(int(sites.size()), perKind, random)) {
            const Site& s = sites[size_t(k)];
            Mutant mutant;
            mutant.mistake = m;
            mutant.program = name;
            mutant.original = text;
            mutant.text = applied(text, s.edits);
            for (const qsizetype place : s.places)
                mutant.places << placeIn(mutant.text, moved(place, s.edits));
            mutant.meant = s.meant;
            mutant.what = s.what;
            out << mutant;
        }
    }
    return out;
}

// The programs of some folders, by name.
inline QList<std::pair<QString, QByteArray>> programsIn(const QStringList& folders)
{
    QList<std::pair<QString, QByteArray>> out;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList({QStringLiteral("*.a68")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            // A file that cannot be opened is left out without a word. The folder's name goes in
            // front of the file's, which keeps equal file names of different folders apart, both
            // in the seed and in the outputs judge stores by program.
            if (f.open(QIODevice::ReadOnly))
                out.push_back({dir.dirName() + QLatin1Char('/') + name, f.readAll()});
        }
    }
    return out;
}

// Checks many texts with a few of the check's runners at once.
inline QList<CheckResult> checkAll(const QString& a68g, const QList<QByteArray>& texts, int atOnce = 6)
{
    // The list has its full size from the start because checks end in any order; each result is
    // written at the index of its text.
    QList<CheckResult> results(texts.size());
    // With no texts no runner would be started, nothing would end the loop below, and exec would
    // not return.
    if (texts.isEmpty())
        return results;
    std::vector<std::unique_ptr<CheckRunner>> runners;
    std::map<CheckRunner*, int> running;
    int next = 0;
    int done = 0;
    QEventLoop loop;
    // Hands the runner the next text not yet taken. When none is left the runner stays idle while
    // the others finish.
    const auto startNext = [&](CheckRunner* runner) {
        if (next >= texts.size())
            return;
        running[runner] = next;
        runner->start(a68g, texts[next], QString());
        ++next;
    };
    // `atOnce` must be at least 1, or no check starts and the loop waits without end. No more
    // runners are made than there are texts.
    for (int k = 0; k < atOnce && k < texts.size(); ++k) {
        runners.push_back(std::make_unique<CheckRunner>());
        CheckRunner* runner = runners.back().get();
        QObject::connect(runner, &CheckRunner::finished, &loop, [&, runner](const CheckResult& r) {
            // The result must be stored before startNext, which overwrites the index that
            // `running` holds for this runner. The count of finished checks, not of started ones,
            // ends the loop, so the last results are in when it quits.
            results[running[runner]] = r;
            if (++done == texts.size())
                loop.quit();
            else
                startNext(runner);
        });
        startNext(runner);
    }
    loop.exec();
    return results;
}

// What a program prints when a68g runs it with no input, and how it ends.
inline QByteArray runOutput(const QString& a68g, const QByteArray& text)
{
    // A new folder for each run, removed with its contents on return, so that no run finds files
    // left by another.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.a68"));
    QFile f(path);
    // A short write counts as a failure too, as a68g would otherwise run a cut-off program.
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return "<not written>";
    f.close();
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    // a68g leaves a .Random.seed where it runs.
    p.setWorkingDirectory(dir.path());
    // Its warnings name lines, which a fix that adds one moves: only what
    // the program prints is compared.
    p.start(a68g, {QStringLiteral("--quiet"), path});
    // waitForFinished also returns false when the process could not be started, so that case gives
    // the same marker as a run of more than 20 seconds.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return "<timed out>";
    }
    // The exit code is part of the result, so two runs that print the same but end differently do
    // not compare as equal.
    return p.readAllStandardOutput() + "\n<exit " + QByteArray::number(p.exitCode()) + ">";
}

// judge fills this step by step and stops at the first step that fails, so what comes after it
// keeps its default: without a hint there is no place and no fix, and an accepted copy stays false
// throughout.
struct MutantOutcome {
    bool counted = false;  // a68g refused the copy
    bool hint = false;     // its first error has a hint
    bool atLine = false;   // the hint's place is on a line a teacher points at
    bool atPlace = false;  // ... at the very place
    bool fix = false;
    bool fixExact = false;     // the fix gives back the program's bytes
    bool fixSame = false;      // ... or one a68g accepts that prints the same
    bool rightName = false;    // a misspelt name: the name meant is offered first
    QString message;           // a68g's first error
    QString hintText;
    QString fixLabel;
};

// The first error of a report, if any.
inline const A68gDiagnostic* firstError(const DiagnosticReport& report, int* index = nullptr)
{
    // First means first in the report's order, not the lowest line; warnings and other lesser
    // severities are skipped. The pointer leads into the report, which must outlive it, and
    // `index` is left untouched when there is no error.
    for (qsizetype i = 0; i < report.diagnostics.size(); ++i) {
        const A68gDiagnostic& d = report.diagnostics[i];
        if (d.severity == A68gSeverity::Error || d.severity == A68gSeverity::RuntimeError ||
            d.severity == A68gSeverity::Fatal) {
            if (index)
                *index = int(i);
            return &d;
        }
    }
    return nullptr;
}

// Each copy checked as `zorvik --check` does, and judged.
inline QList<MutantOutcome> judge(const QString& a68g, const QList<Mutant>& mutants)
{
    QList<QByteArray> texts;
    for (const Mutant& m : mutants)
        texts << m.text;
    const QList<CheckResult> results = checkAll(a68g, texts);
    QList<MutantOutcome> out(mutants.size());
    QList<QByteArray> fixedTexts;
    QList<int> fixedOf;
    for (qsizetype k = 0; k < mutants.size(); ++k) {
        const Mutant& m = mutants[k];
        MutantOutcome& o = out[k];
        const CheckResult& r = results[k];
        const DiagnosticReport report = checkReport(r, a68g, CheckRunner::DefaultTimeout, m.text);
        // A check that did not run to its end counts as well, not only a refusal: any status other
        // than Checked, a non-zero exit code or an error in the report is enough.
        o.counted = r.status != CheckStatus::Checked || r.exitCode != 0 || hasError(report.diagnostics);
        if (!o.counted)
            continue;
        int index = -1;
        // A counted copy without an error in its report stays in the total with no hint, and so
        // lowers the percentages.
        const A68gDiagnostic* d = firstError(report, &index);
        if (!d)
            continue;
        o.message = QStringLiteral("%1:%2: ").arg(d->line).arg(d->column) + d->message;
        // The hints lie parallel to the diagnostics, but the list may be shorter and an entry may
        // be empty; both mean that this error has no hint.
        if (index >= report.hints.size() || !report.hints[index])
            continue;
        const DiagnosticHint& h = *report.hints[index];
        o.hintText = hintLine(h);
        o.hint = true;
        const TextPlace place = hintPlace(*d, h);
        o.hintText = QStringLiteral("%1:%2: ").arg(place.line).arg(place.column) + o.hintText;
        for (const MistakePlace& p : m.places) {
            o.atLine = o.atLine || p.line == place.line;
            // Line and offset must both match the same place. A hint on the line of one place with
            // the offset of another counts for the line only.
            o.atPlace = o.atPlace || (p.line == place.line && p.offset == place.byteOffset);
        }
        if (!m.meant.isEmpty() && !h.suggestions.isEmpty())
            o.rightName = nameKey(h.suggestions.first().name).toUtf8() == m.meant;
        if (!h.fix)
            continue;
        o.fix = true;
        o.fixLabel = h.fix->label;
        QByteArray fixed = m.text;
        // The fix is one replacement in the bytes of the copy. If it gives back the original text,
        // nothing has to be run; any other text is put aside, with its mutant's index in
        // `fixedOf`, for one more round of checks.
        fixed.replace(h.fix->position, h.fix->removed, h.fix->inserted);
        o.fixExact = fixed == m.original;
        o.fixSame = o.fixExact;
        if (!o.fixExact) {
            fixedTexts << fixed;
            fixedOf << int(k);
        }
    }
    // A fix that gives another text: a68g must accept it and it must print
    // what the program printed.
    const QList<CheckResult> fixedResults = checkAll(a68g, fixedTexts);
    QHash<QString, QByteArray> printed;
    for (qsizetype j = 0; j < fixedTexts.size(); ++j) {
        const CheckResult& r = fixedResults[j];
        // A fixed text that a68g refuses keeps fixSame at false and is not run.
        if (r.status != CheckStatus::Checked || r.exitCode != 0 || hasError(r.diagnostics))
            continue;
        const Mutant& m = mutants[fixedOf[j]];
        // Many copies share one program, so the original is run once and its output kept under the
        // program's name.
        if (!printed.contains(m.program))
            printed[m.program] = runOutput(a68g, m.original);
        out[fixedOf[j]].fixSame = runOutput(a68g, fixedTexts[j]) == printed[m.program];
    }
    return out;
}

// The figures of one kind of mistake.
struct MistakeFigures {
    int copies = 0;    // all copies made
    int counted = 0;   // those a68g refused
    int hints = 0, atLine = 0, atPlace = 0, fixes = 0, fixesSame = 0, fixesExact = 0, rightNames = 0;
    // With nothing counted the result is 0 rather than a division by zero. The 100.0 makes the sum
    // a floating-point one: 1 of 3 gives 33.3 and not 33.
    double percent(int n, int of) const { return of == 0 ? 0.0 : 100.0 * n / of; }
};

// Both lists must have the same length and order, as judge returns them. A kind without any copy
// gets no entry in the map.
inline std::map<Mistake, MistakeFigures> figuresOf(const QList<Mutant>& mutants, const QList<MutantOutcome>& outcomes)
{
    std::map<Mistake, MistakeFigures> out;
    for (qsizetype k = 0; k < mutants.size(); ++k) {
        MistakeFigures& f = out[mutants[k].mistake];
        const MutantOutcome& o = outcomes[k];
        ++f.copies;
        // A copy that a68g accepted appears in `copies` alone, so percentages of `counted` are not
        // lowered by changes that made no mistake.
        if (!o.counted)
            continue;
        ++f.counted;
        f.hints += o.hint;
        f.atLine += o.atLine;
        f.atPlace += o.atPlace;
        f.fixes += o.fix;
        // Each bool adds 0 or 1. An exact fix is also marked as the same in judge, so fixesSame is
        // at least fixesExact.
        f.fixesSame += o.fix && o.fixSame;
        f.fixesExact += o.fix && o.fixExact;
        f.rightNames += o.rightName;
    }
    return out;
}
