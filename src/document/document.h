// The one document: its path, the editor's text and modified flag, and the
// commands that name, load, save and give it up.
#pragma once

#include "core/dialogs.h"
#include "document/loadrules.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

class Progress;
class Recovery;

class SourceEditor;

inline constexpr char FileSaveMsg[] = "Save changes to %s?";
inline constexpr char FileOverwriteMsg[] = "%s already exists. OK to overwrite?";
inline constexpr char DocumentFilter[] = "a68 files  (*.a68)|*.a68";
// Two lines, each ended by CR LF: 39 bytes.
inline constexpr char NewProgramTemplate[] = "#Program:   #\r\nprint (\"hello World\");\r\n";

class Document {
public:
    // How the editor came to hold another program.
    enum class Replacement { NewProgram, Opened, Restored };

    struct Hooks {
        std::function<void(const QString&)> setTitle;
        std::function<void()> clearList;      // empties the list under the editor
        std::function<void()> focusEditor;
        // Progress for reading or writing the file; may be empty.
        std::function<std::unique_ptr<Progress>(const QString& label)> progress;
        // The text is another program's now; what was found or is under
        // way for the old one no longer applies. May be empty.
        std::function<void(Replacement)> replaced;
    };

    Document(SourceEditor& editor, Dialogs& dialogs, Hooks hooks);
    ~Document();

    const QString& FileNameWithPath() const { return m_fileNameWithPath; }
    SourceEditor& editor() const { return m_editor; }
    // The program as the editor holds it, for the commands that hand it to
    // a68g; no copy, valid until the text changes.
    QByteArrayView text() const;
    qsizetype textLength() const;
    // While a command works on the saved file, the text must stay as saved.
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

    void SetFileName(const QString& fileName);
    void ClearEditWin();

    bool OkToCloseCurrentDoc();
    ModalResult ConfirmFileSave(const QString& fileName, const char* msg);
    ModalResult SaveFile();
    ModalResult SaveFileAs();
    void DoSaveFile();

    void NewProgram();
    void Open();
    // Open without its dialog, for a file named elsewhere (the command
    // line, a drop, the recent list): the close question, then the file
    // loaded and named. False when the close question kept the document.
    bool OpenFile(const QString& path);
    // Replaces the text with a file's, loaded as Open loads one; the path stays.
    // Every way of loading a file ends here: only a regular file is loaded,
    // and only one that keeps to the size rule (loadrules.h). A refusal
    // (CommandError), a failure or a Cancel in the progress (WorkCancelled)
    // leaves the document as it was.
    void LoadText(const QString& path);
    // The size rule's limits for the loads to come; the machine's by default.
    void setLoadLimits(const LoadLimits& limits) { m_loadLimits = limits; }

    // Where the open and save dialogs start; each keeps its own folder.
    void setInitialDir(const QString& folder);
    QString openDialogDir() const { return m_openDir; }
    QString saveDialogDir() const { return m_saveDir; }

    // Hears the path of each file opened or saved, once that worked.
    void setFileUsedListener(std::function<void(const QString& path)> listener);

    // A recovery copy kept while the text has unsaved changes (recovery.h);
    // none until one is set.
    void setRecovery(std::unique_ptr<Recovery> recovery);
    Recovery* recovery() const { return m_recovery.get(); }
    // The progress shown over a long piece of work on the document (a load
    // or a save), from the hooks; none without them.
    std::unique_ptr<Progress> progress(const QString& label) const;
    // The changes were saved or given up.
    void discardRecoveryCopy();

    // Tells the hook that the editor holds another program now, for the
    // ways in (a restored copy) that do not go through the commands here.
    void textReplaced(Replacement how) const;

private:
    bool isUntouchedNewProgram() const;
    void openChosen(const QString& path);
    void fileUsed(const QString& path) const;
    void loadText(const QString& path);
    void loadIntoEditor(const QString& path);

    SourceEditor& m_editor;
    Dialogs& m_dialogs;
    Hooks m_hooks;
    std::function<void(const QString&)> m_fileUsed;
    QString m_fileNameWithPath;
    QString m_openDir;
    QString m_saveDir;
    std::unique_ptr<Recovery> m_recovery;
    LoadLimits m_loadLimits;
};
