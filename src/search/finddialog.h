// The modeless find dialog: the find text, "Case sensitive", and the
// direction and whole-word controls, which are shown but never enabled
// because the search always runs forward over plain substrings.
#pragma once

#include "text/textsearch.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class FindDialog : public QDialog {
    Q_OBJECT

public:
    explicit FindDialog(QWidget* parent = nullptr);

    QString findText() const;
    void setFindText(const QString& text);
    CaseSensitivity caseSensitivity() const;
    void setCaseSensitivity(CaseSensitivity caseSensitivity);

    // Shows the dialog as the user left it, or brings it forward.
    void execute();

    QLineEdit* findEdit() const { return m_findEdit; }
    QPushButton* findButton() const { return m_findButton; }
    QCheckBox* caseCheckBox() const { return m_caseBox; }
    QCheckBox* wholeWordCheckBox() const { return m_wholeWordBox; }
    QRadioButton* upButton() const { return m_upButton; }
    QRadioButton* downButton() const { return m_downButton; }

signals:
    void find();

private:
    QLineEdit* m_findEdit;
    QPushButton* m_findButton;
    QCheckBox* m_caseBox;
    QCheckBox* m_wholeWordBox;
    QRadioButton* m_upButton;
    QRadioButton* m_downButton;
};
