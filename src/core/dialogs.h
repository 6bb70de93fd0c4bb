// The modal questions, messages and file dialogs the IDE shows. The window
// asks through this interface only, so that tests can answer for the user.
#pragma once

#include <QString>
#include <optional>

// The platform's modal results, with their classic values.
enum class ModalResult { Ok = 1, Cancel = 2, Abort = 3, Yes = 6, No = 7 };

enum class QuestionButtons { YesNo, YesNoCancel };

// Message-box flags as the search messages use them.
namespace MessageBoxFlags {
constexpr int Ok = 0x00;
constexpr int IconWarning = 0x30;
constexpr int IconInformation = 0x40;
}

enum class FileDialogKind { Open, Save, PickExecutable };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;       // empty: the platform's own title
    QString filter;      // "description|pattern", empty: every file
    QString initialDir;  // empty: the platform's default folder
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Text and one OK button, no icon.
    virtual void ShowMessage(const QString& text) = 0;
    // A confirmation box (caption "Confirmation", question icon, Yes the
    // default); Escape and the close box answer Cancel.
    virtual ModalResult MessageDlg(const QString& text, QuestionButtons buttons) = 0;
    // A box built from message-box flags; returns the button pressed.
    virtual ModalResult MessageBox(const QString& text, const QString& caption, int flags) = 0;
    // A one-line edit starting with value; value changes only on OK.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // A full path, or nothing when the user cancelled.
    virtual std::optional<QString> FileDialog(const FileDialogRequest& request) = 0;
    // The report of a failed command: OK to go on, Abort to end the program.
    virtual ModalResult ErrorBox(const QString& text) = 0;
};
