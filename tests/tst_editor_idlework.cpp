// Scintilla's styling between the window's events: held while a long
// command runs, going on once it ends; and the fold levels only the
// highlighter that folds works out.
#include "editor/documentloader.h"
#include "editor/idlework.h"
#include "editorwindow.h"

class TestEditorIdleWork : public QObject {
    Q_OBJECT

    static long endStyled(SourceEditor& editor) { return editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED); }

    static void turns(int n)
    {
        for (int i = 0; i < n; ++i)
            QCoreApplication::processEvents();
    }

    // A text whose end is far from its start: Scintilla styles at most
    // 65536 lines a step, and this has about eight times that.
    static QByteArray longText()
    {
        QByteArray text;
        const QByteArray lines = "int a = 1; /* a comment */ String s = \"text\";\r\n"
                                 "for (int i = 0; i < 10; i++) { a += i; }\r\n";
        while (text.size() < (24 << 20))
            text += lines;
        return text + "/* the end */";
    }

private slots:
    // Held, the styling goes no further than the paints the window needs
    // take it, while the keys still type; it goes on one turn after the
    // last hold has gone.
    void stylingWaitsWhileHeld()
    {
        Window w;
        w.setText(longText());
        w.editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        w.settle();
        const long length = long(w.editor.byteLength());
        {
            auto outer = std::make_unique<IdleWorkHold>();
            {
                IdleWorkHold inner;
                QVERIFY(IdleWorkHold::held());
                QTest::keyClicks(&w.editor, "xyz");  // the view paints once more
                turns(30);
            }
            const long held = endStyled(w.editor);
            turns(30);
            QVERIFY(IdleWorkHold::held());  // the outer hold remains
            QCOMPARE(endStyled(w.editor), held);
            QVERIFY(held < length / 2);
            QVERIFY(w.text().endsWith("/* the end */xyz"));
            outer.reset();
            QVERIFY(IdleWorkHold::held());  // until the window's next turn
        }
        QTRY_VERIFY(!IdleWorkHold::held());
        QTRY_VERIFY_WITH_TIMEOUT(endStyled(w.editor) == long(w.editor.byteLength()), 30000);
        QVERIFY(w.italicAt(int(w.editor.byteLength()) - 5));
    }

    // Only the Algol 68 highlighter folds; the Java one works out no fold
    // levels, neither in the editor nor in a document loaded for it.
    void foldLevelsOnlyWhereTheyFold_data()
    {
        QTest::addColumn<QList<SourceEditor::Highlighting>>("choices");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("folds");
        using H = SourceEditor::Highlighting;
        QTest::newRow("Java") << QList<H>{} << false << false;
        QTest::newRow("Algol 68") << QList<H>{H::Algol68} << false << true;
        QTest::newRow("Algol 68, then Java again") << QList<H>{H::Algol68, H::Java} << false << false;
        QTest::newRow("Java, a loaded document") << QList<H>{} << true << false;
        QTest::newRow("Algol 68, a loaded document") << QList<H>{H::Algol68} << true << true;
    }

    void foldLevelsOnlyWhereTheyFold()
    {
        QFETCH(QList<SourceEditor::Highlighting>, choices);
        QFETCH(bool, loaded);
        QFETCH(bool, folds);
        Window w;
        for (SourceEditor::Highlighting h : choices)
            w.editor.setHighlighting(h);
        // Both highlighters make a fold of this: braces for Java, BEGIN for Algol 68.
        const QByteArray text = "BEGIN {\r\n  x\r\n} END\r\n";
        if (loaded) {
            DocumentLoader loader(w.editor);
            loader.append(text);
            loader.finish(true);
        } else {
            w.setText(text);
        }
        w.editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        const long level = w.editor.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, 0L);
        QCOMPARE(bool(level & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG), folds);
    }
};

QTEST_MAIN(TestEditorIdleWork)
#include "tst_editor_idlework.moc"
