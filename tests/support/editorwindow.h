// The editor tests' window: a SourceEditor shown between two other
// focusable widgets, with what the tests ask of its text, caret and styles.
#pragma once

#include "editor/sourceeditor.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

Q_DECLARE_METATYPE(SourceEditor::Highlighting)

// An editor in a shown window, between two other focusable widgets.
struct Window {
    QWidget window;
    QLineEdit before;
    SourceEditor editor;
    QLineEdit after;
    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&before);
        layout->addWidget(&editor);
        layout->addWidget(&after);
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        editor.setFocus();
    }
    void setText(const QByteArray& text) { editor.setDocumentText(text, true); }
    QByteArray text() const { return editor.bytes().toByteArray(); }
    void caret(int pos)
    {
        editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, pos);
        editor.SendScintilla(QsciScintillaBase::SCI_CHOOSECARETX);
    }
    // What the view does before it paints (change bars, trimming, brackets).
    void settle()
    {
        editor.viewport()->repaint();
        QCoreApplication::processEvents();
    }
    int caretPos() const { return int(editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)); }
    // The runs of an indicator, as "start-end start-end".
    QByteArray indicatorRanges(int indicator)
    {
        QByteArrayList runs;
        const long length = long(editor.byteLength());
        for (long pos = 0; pos < length;) {
            const long end = editor.SendScintilla(QsciScintillaBase::SCI_INDICATOREND, indicator, pos);
            if (editor.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, pos))
                runs << QByteArray::number(int(pos)) + '-' + QByteArray::number(int(end));
            if (end <= pos)
                break;
            pos = end;
        }
        return runs.join(' ');
    }
    int styleAt(int pos)
    {
        editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        return int(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos));
    }
    // QScintilla stores exact weights as negative numbers.
    bool boldAt(int pos) { return qAbs(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETWEIGHT, styleAt(pos))) > 400; }
    bool italicAt(int pos) { return editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETITALIC, styleAt(pos)) != 0; }
};
