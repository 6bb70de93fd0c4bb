// Go to Declaration against a68g's own binding of names: over the whole
// programs of tests/corpus, each applied name in a68g's syntax tree (an
// identifier, a label, an operator, a mode indicant, a field selected with
// OF) is looked up where it stands in the text, and where the program
// declares it is compared with where a68g's cross reference says it is
// declared (the standard prelude's when the program does not declare it).
// The figures are printed; the agreement must reach the marks below, and no
// name may be found in the program where a68g finds the prelude's.
#include "corpusrows.h"
#include "testutil.h"
#include "text/analysedtext.h"
#include "text/namebinding.h"
#include "xreflisting.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <map>

namespace {

enum class Category { Identifier, Operator, Mode, Label, Field };

const char* categoryName(Category c)
{
    switch (c) {
    case Category::Identifier: return "identifiers";
    case Category::Operator: return "operators";
    case Category::Mode: return "modes";
    case Category::Label: return "labels";
    case Category::Field: return "fields";
    }
    return "";
}

struct Tally {
    int total = 0;
    int agreed = 0;
    int notFound = 0;  // a68g finds it in the program, we do not
    int extra = 0;     // a68g finds the prelude's, we find one in the program
    int elsewhere = 0; // both in the program, on other lines
};

std::map<Category, Tally> tallies;
QStringList misses;

// a68g's listing of a program: its check with the cross reference and
// the tree, written as prog.l beside a copy of it.
QByteArray listingOf(const QByteArray& program)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("prog.a68"));
    if (!writeFile(source, program))
        return {};
    QProcess a68;
    a68.setWorkingDirectory(dir.path());
    a68.setStandardInputFile(QProcess::nullDevice());
    a68.start(a68g(), {QStringLiteral("--check"), QStringLiteral("--listing"), QStringLiteral("--xref"),
                       QStringLiteral("--tree"), QStringLiteral("prog.a68")});
    if (!a68.waitForFinished(60000) || a68.exitCode() != 0)
        return {};
    return readAll(dir.filePath(QStringLiteral("prog.l")));
}

}  // namespace

class TestDeclarationsA68g : public QObject {
    Q_OBJECT

private slots:
    void againstA68g_data() { addCorpusRows(); }

    void againstA68g()
    {
        QFETCH(QString, path);
        QVERIFY2(!a68g().isEmpty(), "a68g is not installed");
        const QByteArray program = readAll(path);
        const QByteArray listing = listingOf(program);
        QVERIFY2(!listing.isEmpty(), "a68g's check failed");
        const XrefListing xref = readXrefListing(listing);
        QVERIFY(!xref.names.empty());

        const a68::AnalysedText text(program);
        text.readNames();
        // Each name of a line in the tree is the next token of the text with
        // its letters on that line (the tree lists them in the text's order).
        std::map<std::pair<int, QByteArray>, std::vector<a68::Token>> onLine;
        for (const a68::Token& t : text.allTokens()) {
            if (t.kind != a68::TokenKind::Identifier && t.kind != a68::TokenKind::Bold
                && t.kind != a68::TokenKind::OperatorSymbol && t.kind != a68::TokenKind::Equals)
                continue;
            QByteArray name = text.textOf(t);
            // `OP +=(...)`: a68g reads the operator + and then =.
            if (t.kind == a68::TokenKind::OperatorSymbol)
                if (const std::optional<a68::Declaration> d = text.names().declaredAt(t.start);
                    d && d->name.size() < name.size()) {
                    onLine[{t.line + 1, d->name}].push_back(t);
                    name = "=";
                }
            onLine[{t.line + 1, name}].push_back(t);
        }
        std::map<std::pair<int, QByteArray>, size_t> used;
        for (const XrefName& x : xref.names) {
            const auto key = std::make_pair(x.line, x.name);
            const size_t k = used[key]++;
            if (x.defining)
                continue;
            const auto tokens = onLine.find(key);
            QVERIFY2(tokens != onLine.end() && k < tokens->second.size(),
                     qPrintable(QStringLiteral("%1 on line %2 not found in the text").arg(QString::fromUtf8(x.name)).arg(x.line)));
            const a68::Token& t = tokens->second[k];

            Category category = Category::Identifier;
            std::optional<int> want;  // a68g's line, or the prelude's (none)
            if (x.kind == XrefName::Kind::Field) {
                category = Category::Field;
                if (!x.fieldLines.isEmpty())
                    want = *x.fieldLines.begin();
            } else {
                const QByteArray kind = xref.tagKinds.value(x.tag);
                category = x.kind == XrefName::Kind::Operator ? Category::Operator
                           : x.kind == XrefName::Kind::Indicant ? Category::Mode
                           : kind == "label"                    ? Category::Label
                                                                : Category::Identifier;
                if (xref.tagLines.contains(x.tag))
                    want = xref.tagLines.value(x.tag);
            }
            const a68::Binding b = a68::bindingAt(text, t.start);
            std::optional<int> got;
            if (b.kind == a68::Binding::Kind::Program && b.declaration)
                got = b.declaration->line + 1;
            Tally& tally = tallies[category];
            ++tally.total;
            const bool agreed = want ? got && (x.fieldLines.isEmpty() ? *got == *want : x.fieldLines.contains(*got))
                                     : !got;
            if (agreed) {
                ++tally.agreed;
                continue;
            }
            if (want && !got)
                ++tally.notFound;
            else if (!want && got)
                ++tally.extra;
            else
                ++tally.elsewhere;
            misses << QStringLiteral("%1:%2 %3 %4: a68g %5, here %6 (%7)")
                          .arg(QFileInfo(path).fileName())
                          .arg(x.line)
                          .arg(QLatin1String(categoryName(category)))
                          .arg(QString::fromUtf8(x.name))
                          .arg(want ? QString::number(*want) : QStringLiteral("prelude"))
                          .arg(got ? QString::number(*got) : QStringLiteral("none"))
                          .arg(int(b.kind));
        }
    }

    // The figures over every program, and the marks they must reach.
    void cleanupTestCase()
    {
        for (const QString& m : misses)
            qInfo().noquote() << "miss:" << m;
        for (const auto& [category, t] : tallies)
            qInfo().noquote() << QStringLiteral("%1: %2 of %3 agree (%4%); not found %5, found where a68g finds the "
                                                "prelude's %6, elsewhere %7")
                                     .arg(QLatin1String(categoryName(category)))
                                     .arg(t.agreed)
                                     .arg(t.total)
                                     .arg(t.total ? 100.0 * t.agreed / t.total : 100.0, 0, 'f', 1)
                                     .arg(t.notFound)
                                     .arg(t.extra)
                                     .arg(t.elsewhere);
    }

    void marksReached()
    {
        // Run after the programs (Qt runs slots in order).
        const auto rate = [](Category c) {
            const Tally& t = tallies[c];
            return t.total ? double(t.agreed) / t.total : 1.0;
        };
        QVERIFY(tallies[Category::Identifier].total > 0);
        QVERIFY2(rate(Category::Identifier) >= 0.995, "identifiers below 99.5%");
        QVERIFY2(rate(Category::Operator) >= 0.98, "operators below 98%");
        QCOMPARE(rate(Category::Mode), 1.0);
        QCOMPARE(rate(Category::Label), 1.0);
        QVERIFY2(rate(Category::Field) >= 0.98, "fields below 98%");
        for (const auto& [category, t] : tallies)
            QVERIFY2(t.extra == 0, categoryName(category));
    }
};

QTEST_GUILESS_MAIN(TestDeclarationsA68g)
#include "tst_declarations_a68g.moc"
