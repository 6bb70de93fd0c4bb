// The find and replace commands against a real editor and real dialogs:
// every press goes through the dialog's button, message boxes go to the
// scripted fake. Selections are written with 1-based positions counting
// each line break as two: "2-3" selects characters 2 and 3, "|4" is an
// empty selection with the caret before character 4.
#include "editor/sourceeditor.h"
#include "fakedialogs.h"
#include "search/finddialog.h"
#include "search/replacedialog.h"
#include "search/searchcontroller.h"
#include "search/searchstate.h"
#include "core/progress.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// An editor with the search commands in a shown window; the search state
// starts afresh with each.
struct SearchFixture {
    // Members are destroyed in reverse order: search first, then dialogs, then window, which
    // deletes the editor as its child. The controller holds on to both the editor and the fake, so
    // it has to stay declared after them.
    QWidget window;
    SourceEditor* editor;
    FakeDialogs dialogs;
    SearchController search;

    // The initializers run in declaration order, so the window exists before it becomes the
    // editor's parent, and the editor and the fake dialogs exist before the controller is given
    // them. Moving a member up or down changes this order, whatever the list here says.
    explicit SearchFixture(const QByteArray& text)
        : editor(new SourceEditor(&window)), search(*editor, dialogs, &window)
    {
        (new QVBoxLayout(&window))->addWidget(editor);
        editor->setDocumentText(text, true);
        // The focus tests compare the active window and the focus widget, which only mean
        // something once this window is shown and has been activated.
        window.show();
        window.activateWindow();
    }

    // Turns the editor's zero-based start and exclusive end into the inclusive notation of the
    // tables. Bytes 1 to 3 become "2-3" because only the start gets one added, and a single byte
    // at 2 becomes "3-3". The unit is the byte, so é counts two and an emoji four.
    QString selection() const
    {
        const int start = editor->selectionStartPos(), end = editor->selectionEndPos();
        if (start == end)
            return QStringLiteral("|%1").arg(start + 1);
        return QStringLiteral("%1-%2").arg(start + 1).arg(end);
    }
    QByteArray text() const { return editor->bytes().toByteArray(); }
    // The messages shown since the last call, then forgotten.
    QString takeMessages()
    {
        // Every message is written with a leading space, so the result can be appended straight to
        // a selection string, and several messages simply follow each other in the order shown.
        // The flags come out as at least two hexadecimal digits. Because the list is cleared, a
        // message is reported for one press and not again for the next.
        QString out;
        for (const FakeDialogs::Shown& s : dialogs.shown)
            out += QStringLiteral(" [%1 0x%2: %3]").arg(s.caption).arg(s.flags, 2, 16, QLatin1Char('0')).arg(s.text);
        dialogs.clear();
        return out;
    }
};

// Lines given with "/" between them, as the editor holds them.
QByteArray lines(const char* text)
{
    // Every slash becomes a break of two bytes, so "abc/def" is 8 bytes long and "def" covers
    // positions 6 to 8. A text that needs a real slash can't be written this way.
    return QByteArray(text).replace('/', "\r\n");
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name. The tests build their own SearchFixture, so FPos, Found and the dialog
// texts of one can't leak into the next.
class TestSearch : public QObject {
    Q_OBJECT

private slots:
    void find_data();
    void find();
    void shortenedTextIsSearchedFromTheTop();
    void findMenuCommandRestartsAtTheTop();
    void dialogsShareTheSearchPosition();
    void emptyFindText();
    void findFocusesEditorAndKeepsDialogOpen();
    void findDialogControls();
    void longTextIsSearchedInPieces_data();
    void longTextIsSearchedInPieces();
    void dialogsKeepTextsAndOptions();

    void replace_data();
    void replace();
    void replaceTakesSelectionFoundByFindDialog();
    void replaceWithEmptySelectionReplacesNothing();
    void replaceAllRestartsAtTopWhenFirstSearchFails();
    void replaceAllWithEmptyFindText();
    void replacementsUndoOneByOne();
    void replaceAllLeavesChangeBars();
    void replaceAllFocusesTheEditorWhenItReplaced_data();
    void replaceAllFocusesTheEditorWhenItReplaced();
    void replaceDialogControls();
    void foldedTextIsShownWhereTheSearchLands_data();
    void foldedTextIsShownWhereTheSearchLands();
};

void TestSearch::find_data()
{
    // Each row is one session: the texts and the option are set once, then the button is pressed
    // as many times as there are entries in "presses".
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<bool>("matchCase");
    // Per press: "!" when "Text was not found!" was shown, the selection,
    // and FPos afterwards.
    QTest::addColumn<QStringList>("presses");

    // The third press searches from byte 5, the end of the text, so it fails, leaves the old
    // selection standing and sets FPos to 0. That reset is what lets the fourth press find the
    // first occurrence again.
    QTest::newRow("x[ab]ab, then xab[ab], then not found, then x[ab]ab")
        << QByteArray("xabab") << "ab" << false
        << QStringList{"2-3 FPos=3", "4-5 FPos=5", "! 4-5 FPos=0", "2-3 FPos=3"};
    QTest::newRow("AB case ignored: x[ab]ab") << QByteArray("xabab") << "AB" << false << QStringList{"2-3 FPos=3"};
    QTest::newRow("AB case sensitive: not found") << QByteArray("xabab") << "AB" << true << QStringList{"! |1 FPos=0"};
    // A step goes on from the end of the last match, so occurrences never overlap: after bytes 0
    // to 2 the next is 2 to 4, and the one starting at byte 1 is passed over.
    QTest::newRow("[aa]aa, aa[aa], not found")
        << QByteArray("aaaa") << "aa" << false << QStringList{"1-2 FPos=2", "3-4 FPos=4", "! 3-4 FPos=0"};
    QTest::newRow("abc/[def]: line break counts two") << lines("abc/def") << "def" << false << QStringList{"6-8 FPos=8"};
    QTest::newRow("ab[c]/def, then not found")
        << lines("abc/def") << "c" << false << QStringList{"3-3 FPos=3", "! 3-3 FPos=0"};

    // Ignoring case selects exactly the characters matched, whatever the
    // byte lengths of their other cases.
    QTest::newRow("café ignored: x[CAFÉ]y") << QByteArray("xCAFÉy") << "café" << false << QStringList{"2-6 FPos=6"};
    // The x, the five bytes of "café" and the y fill positions 1 to 7, so the capital word starts
    // at 8 and its five bytes end at 12.
    QTest::newRow("CAFÉ matched: xcaféy[CAFÉ]")
        << QByteArray("xcaféyCAFÉ") << "CAFÉ" << true << QStringList{"8-12 FPos=12"};
    // The find text is 8 bytes because ẞ takes three, while the match is 7 because ß takes two.
    // The selection must therefore come from the text matched and not from the length of the find
    // text.
    QTest::newRow("STRAẞE ignored: [straße], not STRASSE")
        << QByteArray("STRASSE straße") << "STRAẞE" << false << QStringList{"9-15 FPos=15", "! 9-15 FPos=0"};
    QTest::newRow("straße matched: not STRAßE") << QByteArray("STRAßE straße") << "straße" << true
                                                 << QStringList{"9-15 FPos=15"};
    // One byte is searched for and two are selected, as ı takes two bytes in UTF-8. Selecting by
    // the length of "I" would cut the character in half.
    QTest::newRow("I ignored: x[ı]y, both bytes") << QByteArray("xıy") << "I" << false << QStringList{"2-3 FPos=3"};
    QTest::newRow("ı ignored: [I], then [i]") << QByteArray("Ii") << "ı" << false
                                               << QStringList{"1-1 FPos=1", "2-2 FPos=2"};
    QTest::newRow("ı matched: Ii[ı]") << QByteArray("Iiı") << "ı" << true << QStringList{"3-4 FPos=4"};
    QTest::newRow("😀B ignored: a[😀b]😀B") << QByteArray("a😀b😀B") << "😀B" << false << QStringList{"2-6 FPos=6"};
    QTest::newRow("😀B matched: a😀b[😀B]") << QByteArray("a😀b😀B") << "😀B" << true << QStringList{"7-11 FPos=11"};
    // The literal is split after \xFF because B is a hexadecimal digit and would otherwise be read
    // as part of the escape. The stray bytes count one position each, which puts B at 3.
    QTest::newRow("invalid bytes: x\\xFF[B]\\xC3") << QByteArray("x\xFF" "B\xC3") << "b" << false
                                                   << QStringList{"3-3 FPos=3", "! 3-3 FPos=0"};
}

void TestSearch::find()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, findText);
    QFETCH(bool, matchCase);
    QFETCH(QStringList, presses);

    // One fixture serves all the presses of a row, since each outcome depends on the FPos and the
    // selection left by the press before.
    SearchFixture ide(text);
    ide.search.findMenuItemClick();
    FindDialog& dialog = ide.search.findDialog();
    dialog.findEdit()->setText(findText);
    dialog.caseCheckBox()->setChecked(matchCase);
    QStringList outcomes;
    for (int i = 0; i < presses.size(); ++i) {
        dialog.findButton()->click();
        const QString messages = ide.takeMessages();
        // Any other message, or two at once, fails here. After that the short "!" in the outcome
        // can stand for exactly this text.
        QVERIFY(messages.isEmpty() || messages == " [Find 0x30: Text was not found!]");
        // The selection is read as well after a failed press, which pins down that failing doesn't
        // clear or move it.
        outcomes << QStringLiteral("%1%2 FPos=%3").arg(messages.isEmpty() ? "" : "! ", ide.selection()).arg(ide.search.state().FPos);
    }
    // All presses are compared as one list, so a failure names the first entry that differs
    // instead of stopping at the press where it happened.
    QCOMPARE(outcomes, presses);
    QCOMPARE(ide.text(), text);
}

void TestSearch::shortenedTextIsSearchedFromTheTop()
{
    SearchFixture ide(lines("abc/def"));
    ide.search.findMenuItemClick();
    ide.search.findDialog().setFindText("def");
    ide.search.findDialog().findButton()->click();
    QCOMPARE(ide.search.state().FPos, 8);

    // The user deletes until five bytes remain.
    ide.editor->selectBytes(0, 8);
    // Five bytes are left while FPos is still 8. The next press starts beyond the end and reports
    // nothing found although "def" is at the very top; failing sets FPos to 0, and the press after
    // that selects it as "1-3".
    ide.editor->replaceSelectionBytes("defab");
    ide.search.findDialog().findButton()->click();
    QCOMPARE(ide.takeMessages(), " [Find 0x30: Text was not found!]");
    QCOMPARE(ide.search.state().FPos, 0);
    ide.search.findDialog().findButton()->click();
    QCOMPARE(ide.takeMessages(), "");
    QCOMPARE(ide.selection(), "1-3");
}

void TestSearch::findMenuCommandRestartsAtTheTop()
{
    SearchFixture ide("xabab");
    ide.search.findMenuItemClick();
    ide.search.findDialog().setFindText("ab");
    ide.search.findDialog().findButton()->click();
    QCOMPARE(ide.selection(), "2-3");
    // FPos is 3 at this point, so without the restart the next press would select the second
    // occurrence, "4-5". Getting "2-3" again shows that the command went back to the top.
    ide.search.findMenuItemClick();
    QVERIFY(ide.search.state().Found);  // the menu command leaves Found alone
    ide.search.findDialog().findButton()->click();
    QCOMPARE(ide.selection(), "2-3");
    QVERIFY(ide.search.findDialog().isVisible());
}

void TestSearch::dialogsShareTheSearchPosition()
{
    SearchFixture ide("ab ab ab ab");
    ide.search.findMenuItemClick();
    ide.search.replaceMenuItemClick();
    ide.search.findDialog().setFindText("ab");
    // The two dialogs keep their own find texts but search on from one FPos, which goes 2, 5, 8,
    // 11 as the presses alternate. Both texts match "ab" because neither dialog is set to be case
    // sensitive.
    ide.search.replaceDialog().setFindText("AB");

    ide.search.findDialog().findButton()->click();
    QCOMPARE(ide.selection(), "1-2");
    ide.search.replaceDialog().findMoreButton()->click();
    QCOMPARE(ide.selection(), "4-5");
    ide.search.findDialog().findButton()->click();
    QCOMPARE(ide.selection(), "7-8");
    ide.search.replaceDialog().findMoreButton()->click();
    QCOMPARE(ide.selection(), "10-11");
    // FPos is 11, the length of the text, so this step fails. The caption names the dialog whose
    // button was pressed, and the reset of FPos and Found applies to both.
    ide.search.replaceDialog().findMoreButton()->click();
    QCOMPARE(ide.takeMessages(), " [Replace 0x30: Text was not found!]");
    QCOMPARE(ide.search.state().FPos, 0);
    QVERIFY(!ide.search.state().Found);
}

// The dialogs keep their buttons disabled while the find text is empty, so
// only a direct call can search for nothing.
void TestSearch::emptyFindText()
{
    SearchFixture ide("abc");
    ide.search.findMenuItemClick();
    QVERIFY(!ide.search.findDialog().findButton()->isEnabled());
    // Both variables get values that differ from the expected ones, so the checks below prove that
    // the failed search resets them and don't merely see their initial state.
    ide.search.state().FPos = 1;
    ide.search.state().Found = true;
    ide.search.FindDialog1Find();
    QCOMPARE(ide.takeMessages(), " [Find 0x30: Text was not found!]");
    QCOMPARE(ide.search.state().FPos, 0);
    QVERIFY(!ide.search.state().Found);
}

void TestSearch::findFocusesEditorAndKeepsDialogOpen()
{
    SearchFixture ide("one two");
    ide.search.findMenuItemClick();
    FindDialog& dialog = ide.search.findDialog();
    dialog.setFindText("zzz");
    dialog.activateWindow();
    dialog.findEdit()->setFocus();
    // Activation and focus changes arrive through the event loop. Without running it here and
    // after each press the checks would see the state from before.
    QCoreApplication::processEvents();
    // Confirms that the dialog really is in front. If it weren't, the check after the failed
    // search would prove nothing about the focus staying.
    QCOMPARE(QApplication::activeWindow(), &dialog);

    dialog.findButton()->click();  // not found: the focus stays
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), &dialog);
    QVERIFY(!ide.editor->hasFocus());

    dialog.setFindText("two");
    dialog.findButton()->click();
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), &ide.window);
    QCOMPARE(QApplication::focusWidget(), ide.editor);
    QVERIFY(dialog.isVisible());
}

namespace {

// Hears the pieces of a long search step; presses Cancel at the piece given.
class PieceCounter : public Progress {
public:
    // The list belongs to the test and is held by reference, so what was heard can be read after
    // the search has ended and its counter is gone.
    PieceCounter(QStringList& heard, qint64 cancelAt) : m_heard(heard), m_cancelAt(cancelAt) {}
    void advance(qint64 done, qint64 total) override
    {
        // Cancelled is worked out anew at each call and so tells only about the latest piece. The
        // count reported starts at 1, which is why a cancelAt of 0 never matches and means no
        // cancelling.
        m_heard << QStringLiteral("%1/%2").arg(done).arg(total);
        m_cancelled = done == m_cancelAt;
    }
    bool cancelled() const override { return m_cancelled; }

private:
    QStringList& m_heard;
    qint64 m_cancelAt;
    bool m_cancelled = false;
};

}  // namespace

void TestSearch::longTextIsSearchedInPieces_data()
{
    QTest::addColumn<int>("cancelAt");  // 0: never
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("messages");

    // The 1-based position of the first byte of "needle", behind 9437184 bytes of x. The word has
    // six bytes, so the selection runs from 9437185 to 9437190.
    const int end = (9 << 20) + 1;
    QTest::newRow("found in the third piece") << 0 << QStringLiteral("%1-%2").arg(end).arg(end + 5) << QString();
    QTest::newRow("Cancel after the first piece") << 1 << QStringLiteral("|1") << QString();
}

// A step over a long text goes in pieces, with progress between them;
// Cancel ends it without a message, with nothing found and the next step
// starting where this one did.
void TestSearch::longTextIsSearchedInPieces()
{
    QFETCH(int, cancelAt);
    QFETCH(QString, selection);
    QFETCH(QString, messages);

    SearchFixture ide(QByteArray(9 << 20, 'x') + "needle" + QByteArray(100, 'x'));
    QStringList heard;
    // The search step gets a new counter from this function and they all write to the same list.
    // The lambda captures by reference, so heard and cancelAt have to outlive the search that
    // calls it.
    ide.search.setProgress([&](const QString&) { return std::make_unique<PieceCounter>(heard, cancelAt); });
    ide.search.findMenuItemClick();
    ide.search.findDialog().findEdit()->setText(QStringLiteral("NEEDLE"));
    ide.search.findDialog().findButton()->click();
    QCOMPARE(ide.selection(), selection);
    QCOMPARE(ide.takeMessages(), messages);
    QCOMPARE(heard.first(), QStringLiteral("1/3"));
    // Progress is told after a piece that leaves the search going: twice when the word turns up in
    // the third piece, once when the first report is answered with Cancel.
    QCOMPARE(heard.size(), cancelAt ? 1 : 2);
    // After a find FPos is the end of the word, 9437184 + 6. After Cancel it is still 0, because
    // that is where this step started.
    QCOMPARE(ide.search.state().FPos, cancelAt ? 0 : (9 << 20) + 6);
    QCOMPARE(ide.search.state().Found, !cancelAt);
}

void TestSearch::findDialogControls()
{
    SearchFixture ide("");
    ide.search.findMenuItemClick();
    FindDialog& dialog = ide.search.findDialog();
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.isModal());
    QCOMPARE(dialog.findButton()->text(), "Find");
    QCOMPARE(dialog.caseCheckBox()->text(), "Case sensitive");
    QVERIFY(!dialog.caseCheckBox()->isChecked());
    QVERIFY(dialog.wholeWordCheckBox()->isVisible());
    // Whole word and the two directions are visible but disabled, with "down" checked. Code that
    // reads these controls can't count on the user having been able to change them.
    QVERIFY(!dialog.wholeWordCheckBox()->isEnabled());
    QVERIFY(!dialog.upButton()->isEnabled());
    QVERIFY(!dialog.downButton()->isEnabled());
    QVERIFY(dialog.downButton()->isChecked());
    dialog.findEdit()->setText("x");
    QVERIFY(dialog.findButton()->isEnabled());
}

void TestSearch::dialogsKeepTextsAndOptions()
{
    SearchFixture ide("abc");
    ide.search.findMenuItemClick();
    ide.search.findDialog().findEdit()->setText("b");
    ide.search.findDialog().caseCheckBox()->setChecked(true);
    ide.search.findDialog().findButton()->click();
    ide.search.replaceMenuItemClick();
    ide.search.replaceDialog().findEdit()->setText("c");
    ide.search.replaceDialog().replaceEdit()->setText("d");
    ide.search.replaceDialog().caseCheckBox()->setChecked(true);
    ide.search.replaceDialog().findMoreButton()->click();
    QCOMPARE(ide.search.state().FPos, 3);

    // The two dialogs are closed in different ways, one by the Escape key and the other by
    // reject(), and both have to leave the search state and the dialog contents as they were.
    QTest::keyClick(&ide.search.findDialog(), Qt::Key_Escape);
    ide.search.replaceDialog().reject();
    QVERIFY(!ide.search.findDialog().isVisible());
    QVERIFY(!ide.search.replaceDialog().isVisible());
    QCOMPARE(ide.search.state().FPos, 3);  // closing changes neither variable
    QVERIFY(ide.search.state().Found);

    // FPos has to be checked before this line, since the Find menu command sends the search back
    // to the top. From here on only the texts and options are compared.
    ide.search.findMenuItemClick();
    ide.search.replaceMenuItemClick();
    QVERIFY(ide.search.findDialog().isVisible());
    QVERIFY(ide.search.replaceDialog().isVisible());
    QCOMPARE(ide.search.findDialog().findText(), "b");
    QCOMPARE(ide.search.findDialog().caseSensitivity(), CaseSensitivity::Match);
    QCOMPARE(ide.search.replaceDialog().findText(), "c");
    QCOMPARE(ide.search.replaceDialog().replaceText(), "d");
    QCOMPARE(ide.search.replaceDialog().caseSensitivity(), CaseSensitivity::Match);
}

void TestSearch::replace_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<QString>("replaceText");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("commands");  // m: Find more, r: Replace, a: Replace all
    // Per command: the text, the selection, and the messages it showed.
    QTest::addColumn<QStringList>("outcomes");

    // The two spaces before "replacements" are part of the expected message, and the comparison is
    // exact. %1 is filled in by each row, so a count can differ while the wording stays in one
    // place.
    const QString count = QStringLiteral(" [Replace 0x40: %1  replacements made.]");
    const QString notFound = QStringLiteral(" [Replace 0x30: Text was not found!]");
    QTest::newRow("a a a, a by b, all") << QByteArray("a a a") << "a" << "b" << false << "a"
                                        << QStringList{"'b b b' |6" + count.arg(3)};
    // Bytes 0 to 2 become "b" and the search goes on at byte 1 of the shortened text, where the
    // remaining "aa" is found. The position must follow the new length: going on at byte 2 would
    // miss it.
    QTest::newRow("aaaa, aa by b, all") << QByteArray("aaaa") << "aa" << "b" << false << "a"
                                        << QStringList{"'bb' |3" + count.arg(2)};
    // The search goes on behind the inserted text. If it looked at "aa" again it would find an "a"
    // each time and never end.
    QTest::newRow("a, a by aa, all: inserted text not searched")
        << QByteArray("a") << "a" << "aa" << false << "a" << QStringList{"'aa' |3" + count.arg(1)};
    QTest::newRow("abab, ab by abab, all") << QByteArray("abab") << "ab" << "abab" << false << "a"
                                           << QStringList{"'abababab' |9" + count.arg(2)};
    QTest::newRow("xAx, a by b, all") << QByteArray("xAx") << "a" << "b" << false << "a"
                                      << QStringList{"'xbx' |3" + count.arg(1)};
    QTest::newRow("xAx, a by b, all, case sensitive")
        << QByteArray("xAx") << "a" << "b" << true << "a" << QStringList{"'xAx' |1" + count.arg(0)};
    // With nothing found beforehand, one press of Replace both searches and replaces. The third
    // press fails and sets FPos to 0, and the fourth fails too because a search from the top finds
    // no "cat" either.
    QTest::newRow("cat cat, cat by dog, four replaces")
        << QByteArray("cat cat") << "cat" << "dog" << false << "rrrr"
        << QStringList{"'dog cat' |4", "'dog dog' |8", "'dog dog' |8" + notFound, "'dog dog' |8" + notFound};
    // Removing the first word leaves the position at 0, and the second is then found at byte 1.
    // The caret ends behind the one space left, written "|2".
    QTest::newRow("cat cat, cat by nothing, all") << QByteArray("cat cat") << "cat" << "" << false << "a"
                                                  << QStringList{"' ' |2" + count.arg(2)};
    // The second Find more leaves 9-11 selected and found. Replace all starts with that selection,
    // finds nothing after it and stops with a count of 1; it doesn't go round to the first "one".
    QTest::newRow("one two one: more, more, all leaves the first")
        << QByteArray("one two one") << "one" << "1" << false << "mma"
        << QStringList{"'one two one' 1-3", "'one two one' 9-11", "'one two 1' |10" + count.arg(1)};
    // Replace takes the occurrence already found and leaves FPos at 1, behind the new text. The
    // next "one" has moved up by two bytes, from 9-11 to 7-9, and is found there.
    QTest::newRow("one two one: more, replace, more")
        << QByteArray("one two one") << "one" << "1" << false << "mrm"
        << QStringList{"'one two one' 1-3", "'1 two one' |2", "'1 two one' 7-9"};
    // The failed third press keeps 5-7 selected but clears Found and sets FPos to 0. Replace all
    // therefore doesn't treat the selection as found and works from the top, giving a count of 2.
    QTest::newRow("cat cat: more, more, more not found, all from the top")
        << QByteArray("cat cat") << "cat" << "x" << false << "mmma"
        << QStringList{"'cat cat' 1-3", "'cat cat' 5-7", "'cat cat' 5-7" + notFound, "'x x' |4" + count.arg(2)};
    QTest::newRow("lines: replacements on both lines")
        << lines("cat/cat") << "cat" << "dog" << false << "a"
        << QStringList{"'dog\r\ndog' |9" + count.arg(2)};

    // Exactly the matched characters are replaced.
    QTest::newRow("STRAẞE ignored: straße (7 bytes) replaced, STRASSE kept")
        << QByteArray("straße STRASSE") << "STRAẞE" << "X" << false << "a"
        << QStringList{"'X STRASSE' |2" + count.arg(1)};
    QTest::newRow("i ignored: ı, I and i all replaced")
        << QByteArray("xıIiy") << "i" << "-" << false << "a" << QStringList{"'x---y' |5" + count.arg(3)};
    QTest::newRow("ı matched: only ı replaced")
        << QByteArray("xıIiy") << "ı" << "-" << true << "a" << QStringList{"'x-Iiy' |3" + count.arg(1)};
    QTest::newRow("É ignored: é and É")
        << QByteArray("café CAFÉ") << "É" << "e" << false << "a" << QStringList{"'cafe CAFe' |10" + count.arg(2)};
    QTest::newRow("😀B ignored: both deleted")
        << QByteArray("a😀b😀B") << "😀B" << "" << false << "a" << QStringList{"'a' |2" + count.arg(2)};
    QTest::newRow("😀B matched: the second deleted")
        << QByteArray("a😀b😀B") << "😀B" << "" << true << "a" << QStringList{"'a😀b' |7" + count.arg(1)};
}

void TestSearch::replace()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, findText);
    QFETCH(QString, replaceText);
    QFETCH(bool, matchCase);
    QFETCH(QString, commands);
    QFETCH(QStringList, outcomes);

    SearchFixture ide(text);
    ide.search.replaceMenuItemClick();
    ReplaceDialog& dialog = ide.search.replaceDialog();
    dialog.findEdit()->setText(findText);
    dialog.replaceEdit()->setText(replaceText);
    dialog.caseCheckBox()->setChecked(matchCase);
    QStringList actual;
    for (const QChar command : commands) {
        // Any letter other than m and r presses Replace all, so a mistyped command in the table
        // doesn't fail by itself.
        QPushButton* button = command == 'm'   ? dialog.findMoreButton()
                              : command == 'r' ? dialog.replaceButton()
                                               : dialog.replaceAllButton();
        button->click();
        actual << "'" + QString::fromUtf8(ide.text()) + "' " + ide.selection() + ide.takeMessages();
        // Found must be false after Replace and Replace all, whether or not they replaced
        // anything. If it stayed true, the next Replace would overwrite whatever is selected then.
        if (command != 'm')
            QVERIFY(!ide.search.state().Found);
        // Replace all ends at the top, ready for a new search, even though the caret stays behind
        // its last replacement.
        if (command == 'a')
            QCOMPARE(ide.search.state().FPos, 0);
    }
    QCOMPARE(actual, outcomes);
    // Holds in both directions: a run with no match, such as the case-sensitive xAx row, must not
    // mark the document as modified.
    QCOMPARE(ide.editor->isDocumentModified(), ide.text() != text);
    QVERIFY(dialog.isVisible());
}

void TestSearch::replaceTakesSelectionFoundByFindDialog()
{
    SearchFixture ide("one two three");
    ide.search.findMenuItemClick();
    ide.search.findDialog().setFindText("TWO");
    ide.search.findDialog().findButton()->click();
    ide.search.replaceMenuItemClick();
    ide.search.replaceDialog().setFindText("three");
    ide.search.replaceDialog().setReplaceText("2");
    // Replace acts on the selection because Found is set and doesn't compare it with its own find
    // text. So "two" goes although this dialog asks for "three".
    ide.search.replaceDialog().replaceButton()->click();
    QCOMPARE(ide.text(), "one 2 three");
    QCOMPARE(ide.takeMessages(), "");
    // The end of "one 2", which is where the next search starts.
    QCOMPARE(ide.search.state().FPos, 5);
    QVERIFY(!ide.search.state().Found);
}

// Found, but the user has collapsed the selection: "Replace" replaces
// nothing and leaves FPos; the next "Replace" searches on from it.
void TestSearch::replaceWithEmptySelectionReplacesNothing()
{
    SearchFixture ide("cat cat");
    ide.search.replaceMenuItemClick();
    ReplaceDialog& dialog = ide.search.replaceDialog();
    dialog.setFindText("cat");
    dialog.setReplaceText("dog");
    dialog.findMoreButton()->click();
    ide.editor->selectBytes(1, 1);
    // This press only uses up Found. FPos is still 3 from Find more, so the second press finds the
    // other "cat" at bytes 4 to 7 and replaces that one.
    dialog.replaceButton()->click();
    QCOMPARE(ide.text(), "cat cat");
    QCOMPARE(ide.search.state().FPos, 3);
    QVERIFY(!ide.search.state().Found);
    dialog.replaceButton()->click();
    QCOMPARE(ide.text(), "cat dog");
    QCOMPARE(ide.takeMessages(), "");
}

void TestSearch::replaceAllRestartsAtTopWhenFirstSearchFails()
{
    SearchFixture ide("cat cat");
    ide.search.replaceMenuItemClick();
    ReplaceDialog& dialog = ide.search.replaceDialog();
    dialog.setFindText("cat");
    dialog.setReplaceText("dog");
    dialog.replaceButton()->click();
    QCOMPARE(ide.text(), "dog cat");
    QCOMPARE(ide.search.state().FPos, 3);
    dialog.setFindText("dog");
    dialog.setReplaceText("X");
    // FPos is 3, behind the only "dog", so the first search of this run finds nothing. Replace all
    // then tries once more from the top before it gives up, and finds the word at byte 0.
    dialog.replaceAllButton()->click();
    QCOMPARE(ide.text(), "X cat");
    QCOMPARE(ide.takeMessages(), " [Replace 0x40: 1  replacements made.]");
}

void TestSearch::replaceAllWithEmptyFindText()
{
    SearchFixture ide("abc");
    ide.search.replaceMenuItemClick();
    QVERIFY(!ide.search.replaceDialog().replaceAllButton()->isEnabled());
    // An empty find text keeps the button disabled, and a click on a disabled button does nothing.
    // Enabling it by hand is the way to reach the command, which must end at once with a count of
    // 0.
    ide.search.replaceDialog().replaceAllButton()->setEnabled(true);
    ide.search.replaceDialog().replaceAllButton()->click();
    QCOMPARE(ide.text(), "abc");
    QCOMPARE(ide.takeMessages(), " [Replace 0x40: 0  replacements made.]");
}

void TestSearch::replacementsUndoOneByOne()
{
    SearchFixture ide("a a a");
    ide.search.replaceMenuItemClick();
    ide.search.replaceDialog().setFindText("a");
    ide.search.replaceDialog().setReplaceText("bb");
    ide.search.replaceDialog().replaceAllButton()->click();
    QCOMPARE(ide.text(), "bb bb bb");
    QStringList undone;
    // Undoes until nothing is left, so the list also shows that loading the text isn't itself a
    // step that can be undone.
    while (ide.editor->isUndoAvailable()) {
        ide.editor->undo();
        undone << QString::fromUtf8(ide.text());
    }
    // The extra parentheses are needed because the preprocessor would take the commas inside the
    // braces as separating macro arguments.
    QCOMPARE(undone, (QStringList{"bb bb a", "bb a a", "a a a"}));
}

void TestSearch::replaceAllFocusesTheEditorWhenItReplaced_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("commands");  // m: Find more, then a: Replace all
    QTest::addColumn<bool>("editorFocused");
    QTest::newRow("one occurrence, replaced by the first step") << QByteArray("a cat") << "a" << true;
    // Find more has already brought the editor forward here. The loop in the test puts the dialog
    // in front again before the second press, so the focus seen at the end comes from Replace all.
    QTest::newRow("one occurrence, found by Find more first") << QByteArray("a cat") << "ma" << true;
    QTest::newRow("two occurrences") << QByteArray("cat cat") << "a" << true;
    QTest::newRow("none") << QByteArray("a dog") << "a" << false;
}

// The user works in the dialog; a replace all that replaced anything
// brings the editor forward, as a found occurrence does.
void TestSearch::replaceAllFocusesTheEditorWhenItReplaced()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, commands);
    SearchFixture ide(text);
    ide.search.replaceMenuItemClick();
    ReplaceDialog& dialog = ide.search.replaceDialog();
    dialog.setFindText("cat");
    dialog.setReplaceText("dog");
    for (const QChar command : commands) {
        dialog.activateWindow();
        dialog.findEdit()->setFocus();
        // Waits until the window system has really activated the dialog, since that can take
        // longer than one round of events.
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
        (command == 'm' ? dialog.findMoreButton() : dialog.replaceAllButton())->click();
        QCoreApplication::processEvents();
    }
    // Makes sure that each row did its work before the focus is judged. The row without an
    // occurrence passes this trivially.
    QVERIFY(!ide.text().contains("cat"));
    QFETCH(bool, editorFocused);
    QCOMPARE(QApplication::activeWindow(), editorFocused ? &ide.window : static_cast<QWidget*>(&dialog));
    QCOMPARE(QApplication::focusWidget() == ide.editor, editorFocused);
    QVERIFY(dialog.isVisible());
}

void TestSearch::replaceAllLeavesChangeBars()
{
    SearchFixture ide(lines("cat/dog/cat/dog"));
    ide.search.replaceMenuItemClick();
    ide.search.replaceDialog().setFindText("cat");
    ide.search.replaceDialog().setReplaceText("cow");
    ide.search.replaceDialog().replaceAllButton()->click();
    QCOMPARE(ide.text(), lines("cow/dog/cow/dog"));
    QList<bool> bars;
    for (int line = 0; line < 4; ++line)
        bars << ide.editor->lineHasChangeBar(line);
    QCOMPARE(bars, (QList<bool>{true, false, true, false}));
}

void TestSearch::replaceDialogControls()
{
    SearchFixture ide("");
    ide.search.replaceMenuItemClick();
    ReplaceDialog& dialog = ide.search.replaceDialog();
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.isModal());
    QCOMPARE(dialog.findMoreButton()->text(), "Find more");
    QCOMPARE(dialog.replaceButton()->text(), "Replace");
    QCOMPARE(dialog.replaceAllButton()->text(), "Replace all");
    QCOMPARE(dialog.caseCheckBox()->text(), "Case sensitive");
    QVERIFY(!dialog.caseCheckBox()->isChecked());
    // No whole-word or direction controls on this dialog.
    QVERIFY(dialog.findChildren<QRadioButton*>().isEmpty());
    // The one check box is the case option. A further option added to this dialog fails here until
    // the test is changed with it.
    QCOMPARE(dialog.findChildren<QCheckBox*>().size(), 1);
}

void TestSearch::foldedTextIsShownWhereTheSearchLands_data()
{
    QTest::addColumn<QChar>("command");  // f: Find, m: Find more, r: Replace, a: Replace all
    QTest::addColumn<int>("line");       // where the caret lands
    QTest::addColumn<int>("column");
    // Finding puts the caret at the start of the selection: in "  INT abc := 1;" the word begins
    // at column 6, not at 9 where it ends.
    QTest::newRow("Find") << QChar('f') << 1 << 6;
    QTest::newRow("Find more") << QChar('m') << 1 << 6;
    // Replacing leaves the caret behind the new text, so the single x written at column 6 gives
    // column 7.
    QTest::newRow("Replace") << QChar('r') << 1 << 7;
    // In "  abc := 2;" the word starts at column 2, and behind the x that replaces it comes column
    // 3.
    QTest::newRow("Replace all, its last replacement") << QChar('a') << 2 << 3;
}

// With the clause folded, what a search finds or replaces comes into view,
// and Up and Down go on from where it landed.
void TestSearch::foldedTextIsShownWhereTheSearchLands()
{
    QFETCH(QChar, command);
    // Each line under a landing place is long enough to hold the caret's column. On a shorter one
    // the Down key would stop at its end and the column check would fail.
    SearchFixture ide(lines("BEGIN/  INT abc := 1;/  abc := 2;/  SKIP; SKIP; SKIP/END"));
    ide.editor->setHighlighting(SourceEditor::Highlighting::Algol68);
    QTest::keyClick(ide.editor, Qt::Key_1, Qt::AltModifier | Qt::ShiftModifier);
    QVERIFY(!ide.editor->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 1));
    if (command == 'f') {
        ide.search.findMenuItemClick();
        ide.search.findDialog().setFindText("abc");
        ide.search.findDialog().findButton()->click();
    } else {
        ide.search.replaceMenuItemClick();
        ReplaceDialog& dialog = ide.search.replaceDialog();
        dialog.setFindText("abc");
        dialog.setReplaceText("x");
        (command == 'm' ? dialog.findMoreButton() : command == 'r' ? dialog.replaceButton() : dialog.replaceAllButton())
            ->click();
    }
    int line = 0, column = 0;
    ide.editor->getCursorPosition(&line, &column);
    // QTEST compares the variable with the column of that name in the current row, so the landing
    // place needs no fetching.
    QTEST(line, "line");
    QTEST(column, "column");
    QVERIFY(ide.editor->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, line));
    // Down moves by visible lines, so reaching the very next line shows that the text around the
    // landing place is unfolded as well, and the kept column shows that the caret's remembered
    // horizontal place was updated.
    QTest::keyClick(ide.editor, Qt::Key_Down);
    int lineBelow = 0, columnBelow = 0;
    ide.editor->getCursorPosition(&lineBelow, &columnBelow);
    QCOMPARE(lineBelow, line + 1);
    QCOMPARE(columnBelow, column);
}

// Creates the QApplication that the windows and dialogs need. The generated moc file has to be
// included in this file because the Q_OBJECT class is declared here and not in a header.
QTEST_MAIN(TestSearch)
#include "tst_search.moc"
