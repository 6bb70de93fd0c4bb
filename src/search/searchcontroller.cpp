#include "search/searchcontroller.h"

#include "core/commanderror.h"
#include "core/dialogs.h"
#include "core/progress.h"
#include "editor/sourceeditor.h"
#include "search/finddialog.h"
#include "search/replacedialog.h"
#include "search/searchstate.h"

#include <limits>

namespace {

const QString NotFoundText = QStringLiteral("Text was not found!");
const QString FindCaption = QStringLiteral("Find");
const QString ReplaceCaption = QStringLiteral("Replace");

// A search over the whole of a very large text in one go would hold the
// window for a tenth of a second and more; a piece takes a few milliseconds.
constexpr qsizetype SearchPiece = 4 << 20;

}  // namespace

SearchController::SearchController(SourceEditor& editor, Dialogs& dialogs, QWidget* parent)
    : m_editor(editor), m_dialogs(dialogs), m_parent(parent)
{
}

FindDialog& SearchController::findDialog()
{
    if (!m_findDialog) {
        m_findDialog = new FindDialog(m_parent);
        QObject::connect(m_findDialog, &FindDialog::find, m_findDialog,
                         [this] { guarded([this] { FindDialog1Find(); }); });
    }
    return *m_findDialog;
}

ReplaceDialog& SearchController::replaceDialog()
{
    if (!m_replaceDialog) {
        m_replaceDialog = new ReplaceDialog(m_parent);
        QObject::connect(m_replaceDialog, &ReplaceDialog::find, m_replaceDialog,
                         [this] { guarded([this] { ReplaceDialog1Find(); }); });
        QObject::connect(m_replaceDialog, &ReplaceDialog::replace, m_replaceDialog,
                         [this] { guarded([this] { ReplaceDialog1Replace(); }); });
    }
    return *m_replaceDialog;
}

SearchController::~SearchController()
{
    // The parent may have deleted them already; QPointer knows.
    delete m_findDialog.data();
    delete m_replaceDialog.data();
}

void SearchController::findMenuItemClick()
{
    m_state.FPos = 0;
    findDialog().execute();
}

void SearchController::replaceMenuItemClick()
{
    m_state.FPos = 0;
    replaceDialog().execute();
}

void SearchController::FindDialog1Find()
{
    const SearchPattern pattern(findDialog().findText().toUtf8(), findDialog().caseSensitivity());
    searchStep(pattern, FindCaption, StepMode::Interactive);
}

void SearchController::ReplaceDialog1Find()
{
    const SearchPattern pattern(replaceDialog().findText().toUtf8(), replaceDialog().caseSensitivity());
    searchStep(pattern, ReplaceCaption,
               replaceDialog().command() == ReplaceCommand::ReplaceAll ? StepMode::Silent : StepMode::Interactive);
}

void SearchController::ReplaceDialog1Replace()
{
    // A read-only editor (the pretty printer's wait) takes no replacement,
    // and a loop of replacements that never land would never end.
    if (m_editor.isReadOnly())
        return;
    const bool all = replaceDialog().command() == ReplaceCommand::ReplaceAll;
    const QByteArray replacement = replaceDialog().replaceText().toUtf8();
    // Prepared once: a replace all runs its search step once a replacement.
    const SearchPattern pattern(replaceDialog().findText().toUtf8(), replaceDialog().caseSensitivity());

    qint32 replaceCount = 0;
    if (!m_state.Found) {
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
    m_state.Found = false;
    SetSelLength(m_editor, 0);
    if (!all)
        return;

    while (const std::optional<TextMatch> match = searchStep(pattern, ReplaceCaption, StepMode::Replacing)) {
        makeReplacement(*match, replacement);
        if (replaceCount == std::numeric_limits<qint32>::max())
            throw CommandError(QStringLiteral("Arithmetic overflow"));
        ++replaceCount;
    }
    // Change bars of inserted lines wait for the next paint; put them in
    // place now that the text has stopped changing.
    m_editor.flushChangeBars();
    // Whether the first replacement came before the loop or in it, the
    // editor takes the focus once anything was replaced.
    if (replaceCount > 0) {
        focusEditor();
        m_editor.jumpTo(m_editor.caretPosition());
    }
    m_dialogs.MessageBox(QString::number(replaceCount) + QStringLiteral("  replacements made."), ReplaceCaption,
                         MessageBoxFlags::Ok | MessageBoxFlags::IconInformation);
}

std::optional<TextMatch> SearchController::searchStep(const SearchPattern& pattern, const QString& caption,
                                                      StepMode mode)
{
    m_state.Found = false;
    const qsizetype length = m_editor.byteLength();
    const qint32 start = search::remainderStart(length, m_state.FPos);
    const std::optional<TextMatch> match = findFrom(start, pattern);
    if (!match) {
        if (mode == StepMode::Interactive)
            m_dialogs.MessageBox(NotFoundText, caption, MessageBoxFlags::Ok | MessageBoxFlags::IconWarning);
        m_state.FPos = 0;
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
    m_state.Found = true;
    m_state.FPos = qint32(match->end);
    return match;
}

std::optional<TextMatch> SearchController::findFrom(qint32 start, const SearchPattern& pattern)
{
    const qsizetype length = m_editor.byteLength() - start;
    if (length <= SearchPiece)
        return search::searchFrom(m_editor.bytesFrom(start), start, pattern);
    const std::unique_ptr<Progress> progress = m_progress ? m_progress(QStringLiteral("Searching")) : nullptr;
    const qsizetype pieces = (length + SearchPiece - 1) / SearchPiece;
    for (qsizetype piece = 0; piece < pieces; ++piece) {
        // Asked again for each piece: what ran between two pieces may have
        // moved Scintilla's gap, and the text with it.
        if (std::optional<TextMatch> match =
                search::searchPiece(m_editor.bytesFrom(start), start, piece * SearchPiece, SearchPiece, pattern))
            return match;
        // Counted in pieces, not bytes: a large text is searched well within
        // the progress dialog's delay, which a count of bytes would skip.
        reportProgress(progress.get(), piece + 1, pieces);
    }
    return std::nullopt;
}

// Replaces the occurrence, which is the selection unless a replace all
// skipped selecting it, as one undoable edit.
void SearchController::makeReplacement(const TextMatch& occurrence, QByteArrayView replacement)
{
    m_editor.replaceRange(int(occurrence.start), int(occurrence.end), replacement);
    // The caret stands right after the inserted text: the next step starts
    // there, so the inserted text is never searched again.
    m_state.FPos = m_editor.selectionStartPos();
}

void SearchController::focusEditor()
{
    // The dialog stays open; the main window comes forward with the
    // editor ready for typing at the occurrence.
    m_editor.window()->activateWindow();
    m_editor.setFocus(Qt::OtherFocusReason);
}

// The dialogs' buttons are no menu commands, so the main window's report of
// a failed command does not reach them; report it the same way here.
void SearchController::guarded(const std::function<void()>& handler)
{
    runReported(m_dialogs, handler);
}
