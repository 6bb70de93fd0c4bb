#include "search/searchcontroller.h"

#include "app/commanderror.h"
#include "app/dialogs.h"
#include "app/sourceeditor.h"
#include "search/finddialog.h"
#include "search/replacedialog.h"
#include "search/searchstate.h"

#include <QCoreApplication>
#include <limits>

namespace {

const QString NotFoundText = QStringLiteral("Text was not found!");
const QString FindCaption = QStringLiteral("Find");
const QString ReplaceCaption = QStringLiteral("Replace");

}  // namespace

SearchController::SearchController(SourceEditor& editor, Dialogs& dialogs, QWidget* parent)
    : m_editor(editor),
      m_dialogs(dialogs),
      m_findDialog(new FindDialog(parent)),
      m_replaceDialog(new ReplaceDialog(parent))
{
    m_direct = reinterpret_cast<DirectFunction>(
        m_editor.SendScintillaPtrResult(QsciScintillaBase::SCI_GETDIRECTFUNCTION));
    m_directPointer = m_editor.SendScintillaPtrResult(QsciScintillaBase::SCI_GETDIRECTPOINTER);

    QObject::connect(m_findDialog, &FindDialog::find, m_findDialog,
                     [this] { guarded([this] { FindDialog1Find(); }); });
    QObject::connect(m_replaceDialog, &ReplaceDialog::find, m_replaceDialog,
                     [this] { guarded([this] { ReplaceDialog1Find(); }); });
    QObject::connect(m_replaceDialog, &ReplaceDialog::replace, m_replaceDialog,
                     [this] { guarded([this] { ReplaceDialog1Replace(); }); });
}

SearchController::~SearchController()
{
    // The parent may have deleted them already; QPointer knows.
    delete m_findDialog.data();
    delete m_replaceDialog.data();
}

void SearchController::findMenuItemClick()
{
    search::FPos = 0;
    m_findDialog->execute();
}

void SearchController::replaceMenuItemClick()
{
    search::FPos = 0;
    m_replaceDialog->execute();
}

void SearchController::FindDialog1Find()
{
    const SearchPattern pattern(m_findDialog->findText().toUtf8(), m_findDialog->caseSensitivity());
    searchStep(pattern, FindCaption, StepMode::Interactive);
}

void SearchController::ReplaceDialog1Find()
{
    const SearchPattern pattern(m_replaceDialog->findText().toUtf8(), m_replaceDialog->caseSensitivity());
    searchStep(pattern, ReplaceCaption,
               m_replaceDialog->command() == ReplaceCommand::ReplaceAll ? StepMode::Silent : StepMode::Interactive);
}

void SearchController::ReplaceDialog1Replace()
{
    const bool all = m_replaceDialog->command() == ReplaceCommand::ReplaceAll;
    const QByteArray replacement = m_replaceDialog->replaceText().toUtf8();
    // Prepared once: a replace all runs its search step once a replacement.
    const SearchPattern pattern(m_replaceDialog->findText().toUtf8(), m_replaceDialog->caseSensitivity());

    qint32 replaceCount = 0;
    if (!search::Found) {
        const StepMode mode = all ? StepMode::Replacing : StepMode::Interactive;
        if (const std::optional<TextMatch> match = searchStep(pattern, ReplaceCaption, mode)) {
            makeReplacement(*match, replacement);
            replaceCount = 1;
        }
    } else if (m_editor.selectionStartPos() != m_editor.selectionEndPos()) {
        // Whatever is selected now is the occurrence, even if the user has
        // changed the selection or the find text since.
        makeReplacement(TextMatch{m_editor.selectionStartPos(), m_editor.selectionEndPos()}, replacement);
        replaceCount = 1;
    }
    search::Found = false;
    SetSelLength(m_editor, 0);
    if (!all)
        return;

    bool replacedInLoop = false;
    while (const std::optional<TextMatch> match = searchStep(pattern, ReplaceCaption, StepMode::Replacing)) {
        makeReplacement(*match, replacement);
        replacedInLoop = true;
        if (replaceCount == std::numeric_limits<qint32>::max())
            throw CommandError(QStringLiteral("Arithmetic overflow"));
        ++replaceCount;
    }
    // Change bars of inserted lines wait for the next paint; put them in
    // place now that the text has stopped changing.
    m_editor.flushChangeBars();
    if (replacedInLoop) {
        focusEditor();
        m_editor.SendScintilla(QsciScintillaBase::SCI_SCROLLCARET);
    }
    m_dialogs.MessageBox(QString::number(replaceCount) + QStringLiteral("  replacements made."), ReplaceCaption,
                         MessageBoxFlags::Ok | MessageBoxFlags::IconInformation);
}

std::optional<TextMatch> SearchController::searchStep(const SearchPattern& pattern, const QString& caption,
                                                      StepMode mode)
{
    search::Found = false;
    const qsizetype length = m_editor.byteLength();
    const qint32 start = search::remainderStart(length, search::FPos);
    const std::optional<TextMatch> match = search::searchFrom(textFrom(start, length), start, pattern);
    if (!match) {
        if (mode == StepMode::Interactive)
            m_dialogs.MessageBox(NotFoundText, caption, MessageBoxFlags::Ok | MessageBoxFlags::IconWarning);
        search::FPos = 0;
        return std::nullopt;
    }
    // Inside a replace all the occurrence is replaced at once and nothing
    // is painted until the end, so it is not selected: selecting text makes
    // Qt offer it as the primary selection and tells accessibility, which
    // together cost twenty times the replacement itself.
    if (mode != StepMode::Replacing) {
        focusEditor();
        // The selection covers the characters matched, which ignoring case
        // may be more or fewer bytes than the find text.
        m_editor.selectBytes(int(match->start), int(match->end));
    }
    search::Found = true;
    search::FPos = qint32(match->end);
    return match;
}

// Replaces the occurrence, which is the selection unless a replace all
// skipped selecting it, as one undoable edit.
void SearchController::makeReplacement(const TextMatch& occurrence, QByteArrayView replacement)
{
    m_editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, long(occurrence.start), long(occurrence.end));
    m_editor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, replacement.size(), replacement.data());
    const long end = m_editor.SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
    m_editor.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, end);
    // The caret stands right after the inserted text: the next step starts
    // there, so the inserted text is never searched again.
    search::FPos = m_editor.selectionStartPos();
}

void SearchController::focusEditor()
{
    // The dialog stays open; the main window comes forward with the
    // editor ready for typing at the occurrence.
    m_editor.window()->activateWindow();
    m_editor.setFocus(Qt::OtherFocusReason);
}

// The editor text from start to its end, without a copy. Asking for the
// whole text would move Scintilla's gap to the end of the buffer, a move of
// everything behind the last edit; after a replacement the gap already
// stands at start, so this moves nothing and a replace all stays linear.
QByteArrayView SearchController::textFrom(qint32 start, qsizetype length) const
{
    if (start >= length)
        return {};
    if (!m_direct)
        return m_editor.bytes().sliced(start);
    const auto* text = reinterpret_cast<const char*>(
        m_direct(m_directPointer, QsciScintillaBase::SCI_GETRANGEPOINTER, uintptr_t(start), intptr_t(length - start)));
    return QByteArrayView(text, length - start);
}

// The dialogs' buttons are no menu commands, so the main window's report of
// a failed command does not reach them; report it the same way here.
void SearchController::guarded(const std::function<void()>& handler)
{
    QString message;
    try {
        handler();
        return;
    } catch (const CommandError& e) {
        message = e.message();
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    }
    if (m_dialogs.ErrorBox(errorBoxText(message)) == ModalResult::Abort)
        QCoreApplication::exit(1);
}
