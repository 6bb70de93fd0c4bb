// What the language server knows of a program beside a68g's check, where
// it works things out itself rather than asking text/: the folds are the
// editor's own (the Algol 68 highlighter's fold levels in a real editor,
// its regions from each header line to its last child), and the outline's
// declarations lie inside the declarations that hold them, their names
// (as written, blanks and all) inside them, siblings apart. Over the corpus and small texts of the
// constructs that fold.
#include "corpusrows.h"
#include "editorwindow.h"
#include "lsp/textfeatures.h"
#include "testutil.h"

#include <QTest>
#include <functional>

namespace {

QList<std::pair<int, int>> editorFolds(const QByteArray& text)
{
    Window w;
    w.editor.setHighlighting(SourceEditor::Highlighting::Algol68);
    w.setText(QByteArray(text).replace("\r\n", "\n").replace("\n", "\r\n"));
    w.editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    QList<std::pair<int, int>> folds;
    const long lines = w.editor.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    for (long line = 0; line < lines; ++line) {
        if (!(w.editor.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, line) & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG))
            continue;
        const long last = w.editor.SendScintilla(QsciScintillaBase::SCI_GETLASTCHILD, line, -1L);
        if (last > line)
            folds.append({int(line), int(last)});
    }
    std::sort(folds.begin(), folds.end());
    return folds;
}

}  // namespace

class TestLspFeatures : public QObject {
    Q_OBJECT

private slots:
    void folds_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QDir dir(QStringLiteral(ZORVIK_CORPUS_DIR));
        for (const QString& name : dir.entryList({QStringLiteral("*.a68")}, QDir::Files, QDir::Name))
            QTest::newRow(name.toUtf8().constData()) << readAll(dir.filePath(name));
        QTest::newRow("clauses in clauses") << QByteArray("BEGIN\n  IF a\n  THEN\n    CASE i\n    IN x,\n      y\n"
                                                          "    ESAC\n  ELSE FOR k TO 3\n    DO\n      SKIP\n    OD\n  FI\nEND\n");
        QTest::newRow("a comment, then its closer's line") << QByteArray("# one\n  two\n  three #\nBEGIN\n  SKIP\nEND");
        QTest::newRow("CO comments and a pragmat") << QByteArray("CO a\nb CO\nPR echo \"x\"\nPR\nBEGIN SKIP\nEND\n");
        QTest::newRow("closed and opened on one line") << QByteArray("BEGIN\n  IF a THEN\n    b\n  FI; IF c THEN\n    d\n  FI\nEND\n");
        QTest::newRow("unbalanced: no closers") << QByteArray("BEGIN\n  IF a\n  THEN\n    b\n");
        QTest::newRow("unbalanced: closers only") << QByteArray("  FI\nOD\nEND\nBEGIN\n  x\nEND\n");
        QTest::newRow("CR LF and a lone CR") << QByteArray("BEGIN\r\n  SKIP\r\nEND\rBEGIN\r\n  SKIP\r\nEND\r\n");
        QTest::newRow("empty") << QByteArray();
    }

    void folds()
    {
        QFETCH(QByteArray, text);
        // The editor splits lone CRs as the protocol does; both get the same lines.
        const LspDocument document(QStringLiteral("file:///t.a68"), 1, text);
        TextFeatures features(document);
        QList<std::pair<int, int>> served;
        for (const FoldAnswer& f : features.folds())
            served.append({f.startLine, f.endLine});
        std::sort(served.begin(), served.end());
        QCOMPARE(served, editorFolds(text));
    }

    void outline_data()
    {
        addCorpusRows();
    }

    void outline()
    {
        QFETCH(QString, path);
        const LspDocument document(QStringLiteral("file:///t.a68"), 1, readAll(path));
        TextFeatures features(document);
        QVERIFY(features.readNames());
        const NamesAnswer<QList<SymbolAnswer>> answer = features.symbols();
        QVERIFY(answer.read);
        const QList<SymbolAnswer>& symbols = answer.value;
        std::function<void(const QList<SymbolAnswer>&, const ByteSpan&)> check = [&](const QList<SymbolAnswer>& list,
                                                                                      const ByteSpan& around) {
            qsizetype end = around.start;
            for (const SymbolAnswer& s : list) {
                QVERIFY2(s.extent.start >= end, s.name.constData());  // after the sibling before it
                QVERIFY(s.extent.start >= around.start && s.extent.end <= around.end);
                QVERIFY(s.nameSpan.start >= s.extent.start && s.nameSpan.end <= s.extent.end);
                QCOMPARE(document.text().mid(s.nameSpan.start, s.nameSpan.end - s.nameSpan.start), s.name);
                end = s.extent.end;
                check(s.children, s.extent);
            }
        };
        check(symbols, ByteSpan{0, document.text().size()});
    }
};

QTEST_MAIN(TestLspFeatures)
#include "tst_lsp_features.moc"
