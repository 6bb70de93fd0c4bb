/*
 * Builds a modeless replace window whose three command buttons lead to two signals. Each click
 * goes through press(), which stores the command and then emits find() or replace(); the listener
 * reads the texts, the case choice and the command back from the dialog. No text is searched or
 * replaced here.
 */
#include "search/replacedialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ReplaceDialog::ReplaceDialog(QWidget* parent)
    : QDialog(parent),
      m_findEdit(new QLineEdit(this)),
      m_replaceEdit(new QLineEdit(this)),
      m_findMoreButton(new QPushButton(tr("Find more"), this)),
      m_replaceButton(new QPushButton(tr("Replace"), this)),
      m_replaceAllButton(new QPushButton(tr("Replace all"), this)),
      m_caseBox(new QCheckBox(tr("Case sensitive"), this))
{
    setWindowTitle(tr("Replace"));
    setModal(false);

    auto* fields = new QFormLayout;
    fields->addRow(tr("Find what:"), m_findEdit);
    fields->addRow(tr("Replace with:"), m_replaceEdit);
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(m_caseBox);
    left->addStretch(1);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    // Enter in an edit box presses this button, so it searches and does not replace.
    m_findMoreButton->setDefault(true);
    for (QPushButton* b : {m_findMoreButton, m_replaceButton, m_replaceAllButton}) {
        // The find edit begins empty and textChanged reports only changes, so the buttons must
        // start disabled.
        b->setEnabled(false);
        buttons->addButton(b, QDialogButtonBox::ActionRole);
    }
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setText(tr("Cancel"));

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(buttons);

    // Nothing to look for while the find text is empty; an empty
    // replacement is fine (it deletes).
    connect(m_findEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        for (QPushButton* b : {m_findMoreButton, m_replaceButton, m_replaceAllButton})
            b->setEnabled(!text.isEmpty());
    });
    connect(m_findMoreButton, &QPushButton::clicked, this, [this] { press(ReplaceCommand::FindMore); });
    connect(m_replaceButton, &QPushButton::clicked, this, [this] { press(ReplaceCommand::Replace); });
    connect(m_replaceAllButton, &QPushButton::clicked, this, [this] { press(ReplaceCommand::ReplaceAll); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ReplaceDialog::press(ReplaceCommand command)
{
    // Stored before emitting because a directly connected slot runs inside the emit and reads
    // command(). Replace and ReplaceAll share replace(), so only this value tells them apart, and
    // it stays until the next press.
    m_command = command;
    if (command == ReplaceCommand::FindMore)
        emit find();
    else
        emit replace();
}

QString ReplaceDialog::findText() const
{
    return m_findEdit->text();
}

void ReplaceDialog::setFindText(const QString& text)
{
    m_findEdit->setText(text);
}

QString ReplaceDialog::replaceText() const
{
    return m_replaceEdit->text();
}

void ReplaceDialog::setReplaceText(const QString& text)
{
    // The buttons depend on the find text alone, so setting an empty replacement leaves them as
    // they are.
    m_replaceEdit->setText(text);
}

CaseSensitivity ReplaceDialog::caseSensitivity() const
{
    return m_caseBox->isChecked() ? CaseSensitivity::Match : CaseSensitivity::Ignore;
}

void ReplaceDialog::setCaseSensitivity(CaseSensitivity caseSensitivity)
{
    m_caseBox->setChecked(caseSensitivity == CaseSensitivity::Match);
}

void ReplaceDialog::execute()
{
    // Unlike exec(), this does not wait for the user: execute() returns and the commands arrive
    // later as signals.
    show();
    raise();
    activateWindow();
}
