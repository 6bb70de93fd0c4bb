// The modeless replace dialog: find text, replacement, "Case sensitive",
// and the commands "Find more", "Replace" and "Replace all". It remembers
// which command was pressed last, so that the search step can tell whether
// it runs inside a replace all.
#pragma once

#include "text/textsearch.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

enum class ReplaceCommand { FindMore, Replace, ReplaceAll };

class ReplaceDialog : public QDialog {
    Q_OBJECT

public:
    explicit ReplaceDialog(QWidget* parent = nullptr);

    QString findText() const;
    void setFindText(const QString& text);
    QString replaceText() const;
    void setReplaceText(const QString& text);
    CaseSensitivity caseSensitivity() const;
    void setCaseSensitivity(CaseSensitivity caseSensitivity);
    // The command of the last press; set before its signal is emitted.
    ReplaceCommand command() const { return m_command; }

    // Shows the dialog as the user left it, or brings it forward.
    void execute();

    QLineEdit* findEdit() const { return m_findEdit; }
    QLineEdit* replaceEdit() const { return m_replaceEdit; }
    QPushButton* findMoreButton() const { return m_findMoreButton; }
    QPushButton* replaceButton() const { return m_replaceButton; }
    QPushButton* replaceAllButton() const { return m_replaceAllButton; }
    QCheckBox* caseCheckBox() const { return m_caseBox; }

signals:
    void find();     // "Find more"
    void replace();  // "Replace" and "Replace all"

private:
    void press(ReplaceCommand command);

    QLineEdit* m_findEdit;
    QLineEdit* m_replaceEdit;
    QPushButton* m_findMoreButton;
    QPushButton* m_replaceButton;
    QPushButton* m_replaceAllButton;
    QCheckBox* m_caseBox;
    ReplaceCommand m_command = ReplaceCommand::FindMore;
};
