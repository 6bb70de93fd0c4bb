// The document: naming, title, new/open/save/save as and the close question,
// with a real editor, real files and scripted answers.
#include "asuser.h"
#include "core/commanderror.h"
#include "core/progress.h"
#include "editor/lexers/javalexer.h"
#include "editor/sourceeditor.h"
#include "document/document.h"
#include "core/pathparts.h"
#include "document/windowtitle.h"
#include "fakedialogs.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Plays a user's new, open, save and close commands on a Document and checks the text, the title,
// the files on disk and the questions asked. Every test that needs a document builds its own
// Fixture, so no file, answer or editor text passes from one test to the next. Answers to message
// boxes and file dialogs are queued before the command that will use them, and the dialogs shown
// are read back afterwards from the same FakeDialogs. Most outcomes follow from three things:
// whether the document has a name, whether it is marked modified, and whether its text is worth
// asking about.
Q_DECLARE_METATYPE(PathStyle)

namespace {

// Notes every step a long read or write reports.
struct RecordingProgress : Progress {
    // Keeps a reference to the caller's list, since the object itself belongs to whoever asked for
    // the progress and may be gone when a test looks at the steps.
    explicit RecordingProgress(QList<QPair<qint64, qint64>>& steps) : steps(steps) {}
    void advance(qint64 done, qint64 total) override { steps.append({done, total}); }
    QList<QPair<qint64, qint64>>& steps;
};

// Member order matters here: doc takes references to editor and dialogs, and its hooks write to
// title, listClears and the progress lists through this. It is declared last so that these exist
// before it is built and outlive it.
struct Fixture {
    QStringList progressLabels;
    QList<QPair<qint64, qint64>> progressSteps;
    QTemporaryDir dir;
    SourceEditor editor;
    FakeDialogs dialogs;
    QString title;
    int listClears = 0;
    // The hooks turn what the document tells its window into plain values: the last title set, a
    // count of list clearings, and the label and steps of each progress report.
    Document doc{editor, dialogs,
                 Document::Hooks{[this](const QString& t) { title = t; }, [this] { ++listClears; }, [] {},
                                 [this](const QString& label) {
                                     progressLabels << label;
                                     return std::make_unique<RecordingProgress>(progressSteps);
                                 },
                                 {}}};

    // Tests start from an empty, unnamed document. Neither this call nor NewProgram adds to
    // listClears, so the counts the tests compare come from Open.
    Fixture() { doc.ClearEditWin(); }
    QString path(const QString& name) const { return dir.filePath(name); }
    void type(const QByteArray& text)
    {
        // SCI_ADDTEXT inserts at the caret, so the caret goes to the end first. The length is
        // passed along, so empty text inserts nothing and leaves the document unmodified, which
        // the untouched template row relies on.
        editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        editor.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, text.size(), text.constData());
    }
    // A named document with text, saved and then edited.
    void namedAndEdited(const QString& name)
    {
        // On return the file holds "old" and a line end while the editor holds "oldx". The save in
        // between is needed because Open itself marks the document modified. The file dialog of
        // Open stays in the record, so tests that look at the dialogs clear them first. A failed
        // check here leaves only this helper, not the calling test.
        QVERIFY(writeFile(path(name), "old\r\n"));
        dialogs.files.push_back(path(name));
        doc.Open();
        doc.DoSaveFile();
        type("x");
    }
};

}  // namespace

class TestDocument : public QObject {
    Q_OBJECT

private slots:
    void pathPieces_data()
    {
        // The style is a column of its own, so the Windows rows run on every platform and the
        // POSIX rows on Windows too.
        QTest::addColumn<QString>("path");
        QTest::addColumn<PathStyle>("style");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        const PathStyle win = PathStyle::Windows, posix = PathStyle::Posix;
        QTest::newRow("empty") << "" << win << "" << "";
        QTest::newRow("windows path") << "C:\\work\\hello.a68" << win << "hello.a68" << "C:\\work";
        QTest::newRow("no extension") << "D:\\src\\prog" << win << "prog" << "D:\\src";
        // A root keeps its separator, because "C:" and "C:\" are different folders on Windows: the
        // first is the current folder of the drive, as in the next row.
        QTest::newRow("drive root") << "C:\\x.a68" << win << "x.a68" << "C:\\";
        QTest::newRow("drive letter only") << "C:x.a68" << win << "x.a68" << "C:";
        QTest::newRow("slash on windows") << "C:/w/x.a68" << win << "x.a68" << "C:/w";
        QTest::newRow("bare name") << "hello.a68" << win << "hello.a68" << "";
        QTest::newRow("posix path") << "/home/u/my prog [2].a68" << posix << "my prog [2].a68" << "/home/u";
        QTest::newRow("posix root") << "/x.a68" << posix << "x.a68" << "/";
        QTest::newRow("backslash and colon are name characters off Windows")
            << "/home/u/a\\b:c.a68" << posix << "a\\b:c.a68" << "/home/u";
        QTest::newRow("folder with a backslash") << "/tmp/x\\/p.a68" << posix << "p.a68" << "/tmp/x\\";
    }

    void pathPieces()
    {
        QFETCH(QString, path);
        QFETCH(PathStyle, style);
        QTEST(fileNamePart(path, style), "name");
        QTEST(folderPart(path, style), "folder");
    }

    void titleShowsTheFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("unnamed") << "" << "Algol68 : []";
        // windowTitle gets no path style, so the rows are written with slashes and turned into the
        // separators of the platform the test runs on.
        QTest::newRow("named") << QDir::toNativeSeparators("/w/hello.a68") << "Algol68 : [hello.a68]";
        QTest::newRow("spaces and brackets") << QDir::toNativeSeparators("/w/my prog [2].a68")
                                             << "Algol68 : [my prog [2].a68]";
        QTest::newRow("no extension") << QDir::toNativeSeparators("/src/prog") << "Algol68 : [prog]";
    }

    void titleShowsTheFileName()
    {
        QFETCH(QString, path);
        QTEST(windowTitle(path), "title");
    }

    void startsEmptyUnnamedAndUnmodified()
    {
        // Nothing is queued in the dialogs: an empty unnamed document must be given up without any
        // of them being shown.
        Fixture f;
        QCOMPARE(f.title, QString("Algol68 : []"));
        QCOMPARE(f.editor.byteLength(), 0);
        QVERIFY(!f.editor.isDocumentModified());
        QVERIFY(f.doc.FileNameWithPath().isEmpty());
        QVERIFY(f.doc.OkToCloseCurrentDoc());
        QVERIFY(f.dialogs.shown.empty());
    }

    void newProgramWritesTheTemplate()
    {
        Fixture f;
        f.doc.NewProgram();
        QVERIFY(f.editor.isDocumentModified());
        QCOMPARE(f.title, QString("Algol68 : []"));
        // The template is two lines in the editor, with no line end after the second. Saving adds
        // that one, which is why the file has 39 bytes and the editor 37.
        QCOMPARE(f.editor.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT), 2L);
        // The untouched template is given up without a question.
        QVERIFY(f.doc.OkToCloseCurrentDoc());
        // An unnamed document asks for a file name on saving. The file does not exist yet, so no
        // answer to an overwrite question is queued.
        f.dialogs.files.push_back(f.path("t.a68"));
        QCOMPARE(f.doc.SaveFile(), ModalResult::Yes);
        QCOMPARE(readAll(f.path("t.a68")), QByteArray(NewProgramTemplate));
        QCOMPARE(readAll(f.path("t.a68")).size(), 39);
        QCOMPARE(f.title, QString("Algol68 : [t.a68]"));
        QVERIFY(!f.editor.isDocumentModified());
    }

    void newProgramAfterNamedDocumentUnnamesIt()
    {
        Fixture f;
        QVERIFY(writeFile(f.path("a.a68"), "x\n"));
        f.dialogs.files.push_back(f.path("a.a68"));
        f.doc.Open();
        // The document was only opened, never edited, yet the question comes, because Open leaves
        // it marked modified.
        f.dialogs.answers.push_back(ModalResult::No);
        f.doc.NewProgram();
        QCOMPARE(f.title, QString("Algol68 : []"));
        QVERIFY(f.doc.FileNameWithPath().isEmpty());
        QCOMPARE(f.dialogs.texts("MessageDlg"), QStringList{"Save changes to a.a68?"});
        QCOMPARE(f.listClears, 1);  // New keeps the list
    }

    void openLoadsAndMarksModified()
    {
        Fixture f;
        // One LF and one CR, and no line end after the last line: both must arrive in the editor
        // as CR LF, and nothing may be added after "c".
        QVERIFY(writeFile(f.path("hello.a68"), "a\nb\rc"));
        f.dialogs.files.push_back(f.path("hello.a68"));
        f.doc.Open();
        QCOMPARE(f.editor.bytes(), QByteArrayView("a\r\nb\r\nc"));
        QCOMPARE(f.title, QString("Algol68 : [hello.a68]"));
        QVERIFY(f.editor.isDocumentModified());
        QCOMPARE(f.listClears, 1);
        // The editor's undo does not reach back into the previous document.
        QVERIFY(!f.editor.isUndoAvailable());
        // Giving it up at once asks, because Open marks it modified.
        f.dialogs.answers.push_back(ModalResult::Cancel);
        QVERIFY(!f.doc.OkToCloseCurrentDoc());
        QCOMPARE(f.dialogs.texts("MessageDlg"), QStringList{"Save changes to hello.a68?"});
    }

    void openFailureLeavesTheDocument()
    {
        Fixture f;
        // The typed letter makes the template worth asking about, so the command takes both a No
        // and a file name before it gets as far as the missing file.
        f.doc.NewProgram();
        f.type("x");
        f.dialogs.answers.push_back(ModalResult::No);
        f.dialogs.files.push_back(f.path("missing.a68"));
        try {
            f.doc.Open();
            QFAIL("no error");
        } catch (const CommandError& e) {
            QCOMPARE(e.message(), "Unable to open file \"" + QDir::toNativeSeparators(f.path("missing.a68")) + "\"");
        }
        // Answering No gives the old text up, but it is still there when the new file cannot be
        // read: the name and the text change only with a successful load.
        QCOMPARE(f.title, QString("Algol68 : []"));
        QVERIFY(f.editor.bytes().endsWith("x"));
        QCOMPARE(f.listClears, 1);  // emptied before the failure
    }

    void openCancelledKeepsTheDocument()
    {
        Fixture f;
        f.doc.NewProgram();
        // An empty optional stands for a cancelled file dialog. The untouched template raises no
        // question, so the dialog is the only thing shown.
        f.dialogs.files.push_back(std::nullopt);
        f.doc.Open();
        // The template constant ends with the line end that only the saved file has, so its last
        // two bytes are cut off for the comparison.
        QCOMPARE(f.editor.bytes(), QByteArrayView(NewProgramTemplate).chopped(2));
        QCOMPARE(f.listClears, 0);
    }

    void dialogsStartInTheirOwnFolders()
    {
        Fixture f;
        f.doc.setInitialDir("/start");
        // Both folders must exist beforehand: one holds the file to open, and the save into the
        // other would fail without it.
        QDir(f.dir.path()).mkdir("o");
        QDir(f.dir.path()).mkdir("s");
        QVERIFY(writeFile(f.path("o/x.a68"), "x"));
        f.dialogs.files.push_back(f.path("o/x.a68"));
        f.doc.Open();
        f.dialogs.files.push_back(f.path("s/y.a68"));
        f.doc.SaveFileAs();
        f.dialogs.files.push_back(std::nullopt);
        f.doc.Open();
        f.dialogs.files.push_back(std::nullopt);
        f.doc.SaveFileAs();
        const QStringList folders = f.dialogs.texts("FileDialog");
        // Open and Save As remember their folders separately. The first Save As still starts in
        // "/start" although Open has just used "o", and the second Open starts in "o" although the
        // save went to "s".
        QCOMPARE(folders, (QStringList{"/start", "/start", f.path("o"), f.path("s")}));
        for (const auto& shown : f.dialogs.shown)
            QCOMPARE(shown.caption, QString("a68 files  (*.a68)|*.a68"));
    }

    // The close question for a named, changed document: every answer.
    void closeQuestion_data()
    {
        QTest::addColumn<QString>("name");            // the document's file name
        QTest::addColumn<int>("answer");              // to "Save changes to ...?"
        QTest::addColumn<QString>("saveAs");          // "", "cancel", "new", "existing"
        QTest::addColumn<int>("overwrite");           // answer to the overwrite question
        QTest::addColumn<bool>("givenUp");
        QTest::addColumn<QString>("written");         // file that now holds the text, or ""
        QTest::addColumn<QString>("title");

        const int yes = int(ModalResult::Yes), no = int(ModalResult::No), cancel = int(ModalResult::Cancel);
        QTest::newRow("No: given up unsaved") << "hello.a68" << no << "" << 0 << true << "" << "hello.a68";
        QTest::newRow("Cancel: kept") << "hello.a68" << cancel << "" << 0 << false << "" << "hello.a68";
        QTest::newRow("Yes: saved to its file") << "hello.a68" << yes << "" << 0 << true << "hello.a68" << "hello.a68";
        // A file that is really called "Untitled" counts as one without a name, so Yes leads to
        // the file dialog instead of writing the file it was opened from.
        QTest::newRow("Yes, Untitled, dialog cancelled: kept") << "Untitled" << yes << "cancel" << 0 << false << ""
                                                               << "Untitled";
        QTest::newRow("Yes, Untitled, new file") << "Untitled" << yes << "new" << 0 << true << "new.a68" << "new.a68";
        QTest::newRow("Yes, Untitled, existing, overwrite Yes")
            << "Untitled" << yes << "existing" << yes << true << "other.a68" << "other.a68";
        // Answering No to the overwrite question keeps the document: nothing was saved.
        QTest::newRow("Yes, Untitled, existing, overwrite No: kept")
            << "Untitled" << yes << "existing" << no << false << "" << "Untitled";
        QTest::newRow("Yes, Untitled, existing, overwrite Cancel: kept")
            << "Untitled" << yes << "existing" << cancel << false << "" << "Untitled";
        QTest::newRow("lower-case untitled is a name") << "untitled" << yes << "" << 0 << true << "untitled"
                                                       << "untitled";
    }

    void closeQuestion()
    {
        QFETCH(QString, name);
        QFETCH(int, answer);
        QFETCH(QString, saveAs);
        QFETCH(int, overwrite);
        QFETCH(QString, written);
        Fixture f;
        // Present in every row, so that the rows that never choose it also show that it is left
        // alone.
        QVERIFY(writeFile(f.path("other.a68"), "other\r\n"));
        f.namedAndEdited(name);
        // Taken before the question, while the editor holds the edited text: "oldx" and the final
        // line end. The file on disk still has "old", so the two can be told apart below.
        const QByteArray text = fileBytesFromEditorForTest(f.editor);
        f.dialogs.clear();
        f.dialogs.answers.push_back(ModalResult(answer));
        if (saveAs == "cancel")
            f.dialogs.files.push_back(std::nullopt);
        else if (saveAs == "new")
            f.dialogs.files.push_back(f.path("new.a68"));
        else if (saveAs == "existing") {
            // Choosing an existing file brings a second message box, so the overwrite answer is
            // queued behind the answer to the close question.
            f.dialogs.files.push_back(f.path("other.a68"));
            f.dialogs.answers.push_back(ModalResult(overwrite));
        }
        QTEST(f.doc.OkToCloseCurrentDoc(), "givenUp");
        // Empty queues prove that each expected dialog did come up; an answer left over would mean
        // that a question was skipped.
        QVERIFY(f.dialogs.answers.empty() && f.dialogs.files.empty());
        QCOMPARE(f.dialogs.texts("MessageDlg").value(0), "Save changes to " + name + "?");
        if (saveAs == "existing")
            QCOMPARE(f.dialogs.texts("MessageDlg").value(1), QString("other.a68 already exists. OK to overwrite?"));
        // The text may be in the expected file and in no other. In the No row, for example,
        // hello.a68 must still hold "old", so none of the three files matches.
        for (const QString& file : {name, QString("new.a68"), QString("other.a68")}) {
            const QByteArray bytes = readAll(f.path(file));
            if (file == written)
                QCOMPARE(bytes, text);
            else
                QVERIFY2(bytes != text, qPrintable(file + " was written"));
        }
        QCOMPARE(f.title, windowTitle(f.doc.FileNameWithPath()));
        QTEST(fileNamePart(f.doc.FileNameWithPath()), "title");
        // Giving a document up is only a permission: after No the text is still in the editor and
        // still marked modified. Only a save that went through clears the mark.
        QCOMPARE(f.editor.isDocumentModified(), written.isEmpty());
    }

    void unchangedNamedDocumentIsGivenUpWithoutAQuestion()
    {
        Fixture f;
        f.namedAndEdited("a.a68");
        // Saves the letter typed by the helper, so the document is named and unmodified when it is
        // given up.
        f.doc.DoSaveFile();
        f.dialogs.clear();
        QVERIFY(f.doc.OkToCloseCurrentDoc());
        QVERIFY(f.dialogs.shown.empty());
    }

    // An unnamed document is asked about unless nothing would be lost.
    void unnamedDocumentQuestion_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("givenUp");
        // The answer 0 is only a filler: in a row without a question nothing is queued.
        QTest::newRow("untouched template: no question") << QByteArray() << 0 << false << true;
        QTest::newRow("edited template, No") << QByteArray("x") << int(ModalResult::No) << true << true;
        QTest::newRow("edited template, Cancel") << QByteArray("x") << int(ModalResult::Cancel) << true << false;
        QTest::newRow("edited template, Yes, dialog cancelled") << QByteArray("x") << int(ModalResult::Yes) << true
                                                                << false;
    }

    void unnamedDocumentQuestion()
    {
        QFETCH(QByteArray, typed);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        Fixture f;
        f.doc.NewProgram();
        f.type(typed);
        if (asked)
            f.dialogs.answers.push_back(ModalResult(answer));
        // Yes on an unnamed document goes on to the file dialog, which is cancelled here. Nothing
        // was saved, so the document must be kept.
        if (answer == int(ModalResult::Yes))
            f.dialogs.files.push_back(std::nullopt);
        QTEST(f.doc.OkToCloseCurrentDoc(), "givenUp");
        QCOMPARE(f.dialogs.texts("MessageDlg"), asked ? QStringList{"Save changes to Untitled?"} : QStringList{});
    }

    void unnamedDocumentYesSavesThroughSaveAs()
    {
        Fixture f;
        f.type("BEGIN SKIP END");
        f.dialogs.answers.push_back(ModalResult::Yes);
        f.dialogs.files.push_back(f.path("kept.a68"));
        QVERIFY(f.doc.OkToCloseCurrentDoc());
        // The text is typed without a line end and the file has one: the last line gets its CR LF
        // on saving.
        QCOMPARE(readAll(f.path("kept.a68")), QByteArray("BEGIN SKIP END\r\n"));
    }

    void emptiedUnnamedDocumentIsGivenUp()
    {
        Fixture f;
        // Typing and then clearing leaves the document changed but empty. There is nothing to
        // lose, so the change alone must not bring up the question.
        f.type("x");
        f.editor.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
        QVERIFY(f.doc.OkToCloseCurrentDoc());
        QVERIFY(f.dialogs.shown.empty());
    }

    void saveRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("showsDialog");
        QTest::newRow("Untitled asks for a name") << "Untitled" << true;
        QTest::newRow("untitled is written directly") << "untitled" << false;
        QTest::newRow("a name is written directly") << "x.a68" << false;
    }

    void saveRules()
    {
        QFETCH(QString, name);
        QFETCH(bool, showsDialog);
        Fixture f;
        f.namedAndEdited(name);
        f.dialogs.clear();
        if (showsDialog)
            f.dialogs.files.push_back(std::nullopt);
        f.doc.SaveFile();
        QCOMPARE(!f.dialogs.texts("FileDialog").isEmpty(), showsDialog);
        // The bytes on disk show which way the save took: the cancelled dialog leaves "old", a
        // direct write brings the typed "x" with it.
        QCOMPARE(readAll(f.path(name)), showsDialog ? QByteArray("old\r\n") : QByteArray("oldx\r\n"));
    }

    void saveAsOntoItsOwnFileAsks()
    {
        Fixture f;
        // Save As asks before overwriting even when the chosen file is the document's own, and its
        // result hands the No back to the caller.
        f.namedAndEdited("me.a68");
        f.dialogs.clear();
        f.dialogs.files.push_back(f.path("me.a68"));
        f.dialogs.answers.push_back(ModalResult::No);
        QCOMPARE(f.doc.SaveFileAs(), ModalResult::No);
        QCOMPARE(f.dialogs.texts("MessageDlg"), QStringList{"me.a68 already exists. OK to overwrite?"});
        QCOMPARE(readAll(f.path("me.a68")), QByteArray("old\r\n"));
    }

    void saveErrors_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << "nofolder/x.a68";
        QTest::newRow("read-only file") << "ro.a68";
    }

    void saveErrors()
    {
        QFETCH(QString, target);
        // Permission bits do not stop the superuser, so the read-only row makes sense only as an
        // ordinary user.
        if (target == "ro.a68" && !asOrdinaryUser())
            return;
        Fixture f;
        f.type("text");
        if (target == "ro.a68") {
            QVERIFY(writeFile(f.path(target), "keep\r\n"));
            QFile::setPermissions(f.path(target), QFileDevice::ReadOwner);
            // The read-only file exists, so the overwrite question comes first. It is answered Yes
            // to let the command reach the write that fails.
            f.dialogs.answers.push_back(ModalResult::Yes);
        }
        f.dialogs.files.push_back(f.path(target));
        try {
            f.doc.SaveFileAs();
            QFAIL("no error");
        } catch (const CommandError& e) {
            QCOMPARE(e.message(), "Unable to create file \"" + QDir::toNativeSeparators(f.path(target)) + "\"");
        }
        // The failed save must leave the document marked modified, or the next close would drop
        // the text without asking.
        QVERIFY(f.editor.isDocumentModified());
        QCOMPARE(f.title, "Algol68 : [" + fileNamePart(target) + "]");  // named before the write
    }

    void openThenSaveKeepsEveryByte_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("invalid UTF-8") << QByteArray("\xc3\x28\xff\xfe x\n") << QByteArray("\xc3\x28\xff\xfe x\r\n");
        // The length is given because the bytes contain NUL, which would otherwise end the array
        // early. The CR and the end of the text each gain a full line end: 5 bytes become 8.
        QTest::newRow("NUL bytes") << QByteArray("a\0b\r\0", 5) << QByteArray("a\0b\r\n\0\r\n", 8);
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbfx\ry") << QByteArray("\xef\xbb\xbfx\r\ny\r\n");
        QTest::newRow("Ctrl-Z") << QByteArray("a\x1a\n") << QByteArray("a\x1a\r\n");
        QTest::newRow("one line end") << QByteArray("\n") << QByteArray("\r\n");
        // The one row that gains no line end: a file without any lines stays at zero bytes, unlike
        // the row above, which has one empty line.
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("10 MB line") << QByteArray(10 << 20, 'q') << QByteArray(10 << 20, 'q') + "\r\n";
    }

    void openThenSaveKeepsEveryByte()
    {
        QFETCH(QByteArray, file);
        Fixture f;
        QVERIFY(writeFile(f.path("in.a68"), file));
        f.dialogs.files.push_back(f.path("in.a68"));
        f.doc.Open();
        f.doc.DoSaveFile();
        QTEST(readAll(f.path("in.a68")), "saved");
    }

    // Open shows the file in a document of its own: it must behave as the
    // editor's first one did, and keep nothing of the one before.
    void openedDocumentWorksLikeTheFirst()
    {
        using Sci = QsciScintillaBase;
        Fixture f;
        f.doc.NewProgram();
        // Lines count from 0 here, so this is the second line of the template.
        f.editor.SendScintilla(Sci::SCI_GOTOLINE, 1);
        QTest::keyClick(&f.editor, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);  // bookmark 1 on line 2
        // The mask has a bit for each of Scintilla's 32 markers, so the search finds any marker at
        // all. It gives -1 when there is none, which is the check after Open.
        QVERIFY(f.editor.SendScintilla(Sci::SCI_MARKERNEXT, 0, 0xffffffffL) >= 0);
        f.type("x");
        QVERIFY(writeFile(f.path("next.a68"), "a while b\n\tc\n"));
        f.dialogs.answers.push_back(ModalResult::No);
        f.dialogs.files.push_back(f.path("next.a68"));
        f.doc.Open();

        // Nothing of the old text: no marks, no undo, no bookmark to go to.
        QCOMPARE(f.editor.SendScintilla(Sci::SCI_MARKERNEXT, 0, 0xffffffffL), -1L);
        QVERIFY(!f.editor.isUndoAvailable());
        // Position 3 is inside the first line. Going to a bookmark that survived would move the
        // caret, so a caret still at 3 shows that there is none.
        f.editor.SendScintilla(Sci::SCI_GOTOPOS, 3);
        QTest::keyClick(&f.editor, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(f.editor.SendScintilla(Sci::SCI_GETCURRENTPOS), 3L);
        // What Scintilla keeps per document came over: the code page, line
        // ends, tabs, and the lexer with its word lists.
        QCOMPARE(f.editor.SendScintilla(Sci::SCI_GETCODEPAGE), long(Sci::SC_CP_UTF8));
        QCOMPARE(f.editor.SendScintilla(Sci::SCI_GETTABWIDTH), 4L);
        QCOMPARE(f.editor.SendScintilla(Sci::SCI_GETINDENT), 2L);
        QVERIFY(!f.editor.SendScintilla(Sci::SCI_GETUSETABS));
        // Scintilla styles text as it is needed, so the whole document is styled before styles are
        // read. In "a while b", position 2 is the "w" of a keyword and position 0 is a plain name.
        f.editor.SendScintilla(Sci::SCI_COLOURISE, 0, -1);
        QVERIFY(JavaLexer::isBoldStyle(int(f.editor.SendScintilla(Sci::SCI_GETSTYLEAT, 2))));  // "while"
        QVERIFY(!JavaLexer::isBoldStyle(int(f.editor.SendScintilla(Sci::SCI_GETSTYLEAT, 0))));
        // Edits: line ends as CR LF, change bars on the line edited alone,
        // and undo back to the text as loaded.
        f.editor.SendScintilla(Sci::SCI_DOCUMENTEND);
        f.editor.SendScintilla(Sci::SCI_NEWLINE);
        // Brings the change bars up to date before they are read; the insertion was made only a
        // moment ago.
        f.editor.flushChangeBars();
        QCOMPARE(f.editor.bytes(), QByteArrayView("a while b\r\n\tc\r\n"));
        QVERIFY(!f.editor.lineHasChangeBar(0));
        QVERIFY(f.editor.lineHasChangeBar(1));
        QVERIFY(f.editor.isUndoAvailable());
        f.editor.undo();
        QCOMPARE(f.editor.bytes(), QByteArrayView("a while b\r\n\tc"));
        // Read-only stays with the editor, not with the document given up.
        f.editor.setReadOnly(true);
        // Called directly, without the question and the file dialog of Open. The load has to get
        // its text into an editor that is read-only and leave it so.
        f.doc.LoadText(f.path("next.a68"));
        QVERIFY(f.editor.isReadOnly());
    }

    void largeFilesReportProgress()
    {
        Fixture f;
        // 19,922,945 bytes in two very long lines with a single LF between them, so the sizes
        // below can be worked out exactly.
        const QByteArray big = QByteArray(10 << 20, 'x') + "\n" + QByteArray(9 << 20, 'y');
        QVERIFY(writeFile(f.path("big.a68"), big));
        f.dialogs.files.push_back(f.path("big.a68"));
        f.doc.Open();
        QCOMPARE(f.progressLabels, QStringList{"Opening big.a68"});
        QVERIFY(f.progressSteps.size() >= 4);
        QCOMPARE(f.progressSteps.last(), (QPair<qint64, qint64>(big.size(), big.size())));
        // Each step must be further on than the last, so a repeated or backward report fails.
        for (int i = 1; i < f.progressSteps.size(); ++i)
            QVERIFY(f.progressSteps[i].first > f.progressSteps[i - 1].first);

        // Opening and saving report into the same list, so it is emptied in between. The labels
        // are not, which is why the next check looks at the last one.
        f.progressSteps.clear();
        f.doc.DoSaveFile();
        QCOMPARE(f.progressLabels.last(), QString("Saving big.a68"));
        QVERIFY(f.progressSteps.size() >= 2);
        // The editor holds one byte more than the file that was opened, since LF became CR LF.
        // With the final line end the saved file is three bytes larger, and progress counts those
        // last two bytes as well.
        QCOMPARE(f.progressSteps.last().first, f.editor.byteLength() + 2);  // and the final line end
        QCOMPARE(readAll(f.path("big.a68")).size(), big.size() + 3);  // LF became CR LF, and the last line end
    }

    void saveFailureInCloseQuestionKeepsTheDocument()
    {
        Fixture f;
        f.namedAndEdited("gone.a68");
        QDir(f.dir.path()).mkdir("sub");
        f.dialogs.answers.push_back(ModalResult::Yes);
        // The file has to go before a folder can take its name.
        QFile::remove(f.path("gone.a68"));
        QVERIFY(QDir(f.dir.path()).mkdir("gone.a68"));  // a folder where the file was: the write fails
        // The failure leaves as an exception, not as a false result, so the caller never gets
        // permission to close.
        QVERIFY_THROWS_EXCEPTION(CommandError, f.doc.OkToCloseCurrentDoc());
        QVERIFY(f.editor.isDocumentModified());
    }

private:
    static QByteArray fileBytesFromEditorForTest(SourceEditor& editor)
    {
        // Copies the text, so later changes in the editor do not reach it. Only the last line end
        // is added, so the lines in the editor must already be parted by CR LF.
        return editor.bytes().toByteArray() + "\r\n";
    }
};

// The editor is a widget, so the tests need a full QApplication.
QTEST_MAIN(TestDocument)
#include "tst_document.moc"
