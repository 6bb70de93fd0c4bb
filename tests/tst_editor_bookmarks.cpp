// Bookmarks: setting, jumping, clearing, and the digit each shows.
#include "editorwindow.h"

class TestEditorBookmarks : public QObject {
    Q_OBJECT

private slots:
    void bookmarks()
    {
        Window w;
        w.setText("line0\r\nline1\r\nline2");
        w.caret(9);  // line 1, column 2
        QTest::keyClick(&w.editor, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w.editor.SendScintilla(QsciScintillaBase::SCI_MARKERGET, 1) & (1 << 3));
        w.caret(0);
        QTest::keyClick(&w.editor, Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(w.caretPos(), 9);
        // Set again on the same line: the bookmark goes.
        QTest::keyClick(&w.editor, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.editor.SendScintilla(QsciScintillaBase::SCI_MARKERGET, 1) & (1 << 3), 0L);
    }

    // A set bookmark shows its digit in the mark column, legibly, at every
    // text size: enough ink, a different picture for another digit, and
    // nothing on a line without one.
    void bookmarksShowTheirDigit_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("smallest") << int(SourceEditor::FontMin);
        QTest::newRow("start") << int(SourceEditor::StartFontSize);
        QTest::newRow("largest") << int(SourceEditor::FontMax);
    }

    void bookmarksShowTheirDigit()
    {
        QFETCH(int, points);
        Window w;
        w.editor.setFontSize(points);
        w.setText("line0\r\nline1\r\nline2");
        w.caret(0);
        QTest::keyClick(&w.editor, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
        w.caret(8);
        QTest::keyClick(&w.editor, Qt::Key_7, Qt::ControlModifier | Qt::ShiftModifier);
        w.settle();

        const QImage view = w.editor.viewport()->grab().toImage();
        const int lineHeight = int(w.editor.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
        // The mark column of a line, its darker pixels set.
        const auto ink = [&](int line) {
            QList<bool> dark;
            int count = 0;
            for (int y = line * lineHeight; y < (line + 1) * lineHeight; ++y)
                for (int x = 0; x < SourceEditor::MarksMarginWidth; ++x) {
                    const QColor c = view.pixelColor(x, y);
                    dark << (c.red() + c.green() + c.blue() < 3 * 128);
                    count += dark.last();
                }
            return std::make_pair(count, dark);
        };
        const auto one = ink(0), seven = ink(1), none = ink(2);
        QVERIFY2(one.first >= 10, qPrintable(QString::number(one.first)));
        QVERIFY2(seven.first >= 10, qPrintable(QString::number(seven.first)));
        QVERIFY(one.second != seven.second);
        QCOMPARE(none.first, 0);
    }
};

QTEST_MAIN(TestEditorBookmarks)
#include "tst_editor_bookmarks.moc"
