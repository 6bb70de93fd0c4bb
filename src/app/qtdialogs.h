// Dialogs shown with Qt's own message boxes, input dialog and file dialogs.
#pragma once

#include "core/dialogs.h"

class QWidget;

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    // Lets the dialogs exist before their window: the main window takes them in its constructor
    // and becomes their parent afterwards.
    void setParent(QWidget* parent) { m_parent = parent; }

    void ShowMessage(const QString& text) override;
    ModalResult MessageDlg(const QString& text, QuestionButtons buttons) override;
    ModalResult MessageBox(const QString& text, const QString& caption, int flags) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    std::optional<QString> FileDialog(const FileDialogRequest& request) override;
    ModalResult ErrorBox(const QString& text) override;

private:
    // Not owned, and may be null; a raw pointer does not notice when the widget is destroyed.
    QWidget* m_parent;
};
