#include "document/document.h"

#include "core/commanderror.h"
#include "core/pathparts.h"
#include "core/progress.h"
#include "document/documentfile.h"
#include "document/loadrules.h"
#include "document/recovery.h"
#include "document/windowtitle.h"
#include "editor/documentloader.h"
#include "editor/sourceeditor.h"

#include <QDir>
#include <QFileInfo>

Document::Document(SourceEditor& editor, Dialogs& dialogs, Hooks hooks)
    : m_editor(editor), m_dialogs(dialogs), m_hooks(std::move(hooks))
{
}

Document::~Document() = default;

void Document::setRecovery(std::unique_ptr<Recovery> recovery)
{
    m_recovery = std::move(recovery);
}

void Document::discardRecoveryCopy()
{
    if (m_recovery)
        m_recovery->discard();
}

QByteArrayView Document::text() const
{
    return m_editor.bytes();
}

qsizetype Document::textLength() const
{
    return m_editor.byteLength();
}

bool Document::isReadOnly() const
{
    return m_editor.isReadOnly();
}

void Document::setReadOnly(bool readOnly)
{
    m_editor.setReadOnly(readOnly);
}

void Document::SetFileName(const QString& fileName)
{
    m_fileNameWithPath = fileName;
    m_hooks.setTitle(windowTitle(fileName));
}

void Document::ClearEditWin()
{
    m_editor.setDocumentText(QByteArrayView(), false);
    m_editor.setDocumentModified(false);
    SetFileName(QString());
}

void Document::setInitialDir(const QString& folder)
{
    m_openDir = m_saveDir = folder;
}

void Document::setFileUsedListener(std::function<void(const QString& path)> listener)
{
    m_fileUsed = std::move(listener);
}

void Document::fileUsed(const QString& path) const
{
    if (m_fileUsed)
        m_fileUsed(path);
}

std::unique_ptr<Progress> Document::progress(const QString& label) const
{
    return m_hooks.progress ? m_hooks.progress(label) : nullptr;
}

bool Document::isUntouchedNewProgram() const
{
    // The editor holds the template without the line end after its last line.
    static const QByteArray untouched = QByteArray(NewProgramTemplate).chopped(2);
    return m_editor.bytes() == untouched;
}

ModalResult Document::ConfirmFileSave(const QString& fileName, const char* msg)
{
    const QString text = QString::fromLatin1(msg).replace(QLatin1String("%s"), fileNamePart(fileName));
    return m_dialogs.MessageDlg(text, QuestionButtons::YesNoCancel);
}

bool Document::OkToCloseCurrentDoc()
{
    if (m_fileNameWithPath.isEmpty()) {
        // An unnamed document is given up without a question only when
        // nothing would be lost: an empty text or the untouched new program.
        if (!m_editor.isDocumentModified() || m_editor.byteLength() == 0 || isUntouchedNewProgram())
            return true;
        switch (ConfirmFileSave(QLatin1String(NewFileName), FileSaveMsg)) {
        case ModalResult::No: return true;
        case ModalResult::Yes: return SaveFileAs() == ModalResult::Yes;
        default: return false;
        }
    }
    if (!m_editor.isDocumentModified())
        return true;
    // No gives the changes up only once the document is replaced (the copy
    // goes then): an Open cancelled after it leaves them, and their copy.
    switch (ConfirmFileSave(m_fileNameWithPath, FileSaveMsg)) {
    case ModalResult::No: return true;
    // Yes gives the document up only when it was written; a Save As whose
    // overwrite question was answered No keeps it.
    case ModalResult::Yes: return SaveFile() == ModalResult::Yes;
    default: return false;
    }
}

ModalResult Document::SaveFile()
{
    const QString name = fileNamePart(m_fileNameWithPath);
    if (name.isEmpty() || name == QLatin1String(NewFileName))
        return SaveFileAs();
    DoSaveFile();
    return ModalResult::Yes;
}

ModalResult Document::SaveFileAs()
{
    const std::optional<QString> chosen =
        m_dialogs.FileDialog({FileDialogKind::Save, QString(), QString::fromLatin1(DocumentFilter), m_saveDir});
    if (!chosen)
        return ModalResult::Cancel;
    const QString path = *chosen;
    m_saveDir = folderPart(path);
    ModalResult answer = ModalResult::Yes;
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        answer = ConfirmFileSave(path, FileOverwriteMsg);
    if (answer == ModalResult::Yes) {
        SetFileName(path);
        DoSaveFile();
    }
    return answer;
}

void Document::DoSaveFile()
{
    if (m_fileNameWithPath.isEmpty())
        return;
    writeDocumentFile(m_fileNameWithPath, m_editor.bytes(), m_editor.hasLines(),
                      progress(QStringLiteral("Saving %1").arg(fileNamePart(m_fileNameWithPath))).get());
    m_editor.setDocumentModified(false);
    fileUsed(m_fileNameWithPath);
    discardRecoveryCopy();
}

void Document::NewProgram()
{
    if (!OkToCloseCurrentDoc())
        return;
    discardRecoveryCopy();
    SetFileName(QString());
    m_hooks.focusEditor();
    const QByteArray text(NewProgramTemplate);
    m_editor.setDocumentText(QByteArrayView(text).chopped(2), true);
    m_editor.setDocumentModified(true);
    textReplaced(Replacement::NewProgram);
}

void Document::textReplaced(Replacement how) const
{
    if (m_hooks.replaced)
        m_hooks.replaced(how);
}

void Document::Open()
{
    if (!OkToCloseCurrentDoc())
        return;
    const std::optional<QString> chosen =
        m_dialogs.FileDialog({FileDialogKind::Open, QString(), QString::fromLatin1(DocumentFilter), m_openDir});
    if (!chosen)
        return;
    openChosen(*chosen);
}

bool Document::OpenFile(const QString& path)
{
    if (!OkToCloseCurrentDoc())
        return false;
    openChosen(path);
    return true;
}

// What Open does once a file is chosen.
void Document::openChosen(const QString& path)
{
    m_openDir = folderPart(path);
    m_hooks.clearList();
    loadText(path);
    discardRecoveryCopy();  // the text it kept is given up only now
    SetFileName(path);
    fileUsed(path);
    textReplaced(Replacement::Opened);
}

// A text loaded over the document's (the pretty printer's) is a change to keep.
void Document::LoadText(const QString& path)
{
    loadText(path);
    if (m_recovery)
        m_recovery->noteChange();
}

void Document::loadText(const QString& path)
{
    requireRegularFile(path);
    loadIntoEditor(path);
    m_hooks.focusEditor();
    m_editor.setDocumentModified(true);
}

// The file goes into a document of its own, which takes the editor's place
// only once it is whole: a refusal, a failure or a Cancel at any point leaves
// the editor's document as it was.
void Document::loadIntoEditor(const QString& path)
{
    const std::unique_ptr<Progress> shown = progress(QStringLiteral("Opening %1").arg(fileNamePart(path)));
    try {
        DocumentLoader loader(m_editor);
        const bool hasLines = readDocumentFile(
            path, [&](QByteArrayView piece) { loader.append(piece); }, shown.get(),
            [&](qint64 size) { loader.reserve(size, shown.get()); }, m_loadLimits);
        loader.finish(hasLines);
    } catch (const std::bad_alloc&) {
        throw CommandError(QStringLiteral("Not enough memory to open file \"%1\"").arg(QDir::toNativeSeparators(path)));
    }
}
