/*
 * Builds a modeless find window and passes its input to whoever listens for find(). A click on the
 * Find button is forwarded as that signal, and the listener then reads the text and the case
 * choice through the getters. No search runs here, and the values live only in the widgets.
 */
#include "search/finddialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FindDialog::FindDialog(QWidget* parent)
    : QDialog(parent),
      m_findEdit(new QLineEdit(this)),
      m_findButton(new QPushButton(tr("Find"), this)),
      m_caseBox(new QCheckBox(tr("Case sensitive"), this)),
      m_wholeWordBox(new QCheckBox(tr("Whole words only"), this)),
      m_upButton(new QRadioButton(tr("Up"), this)),
      m_downButton(new QRadioButton(tr("Down"), this))
{
    setWindowTitle(tr("Find"));
    setModal(false);

    auto* findLabel = new QLabel(tr("Find what:"), this);
    findLabel->setBuddy(m_findEdit);
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(findLabel);
    textRow->addWidget(m_findEdit, 1);

    m_downButton->setChecked(true);
    auto* direction = new QGroupBox(tr("Direction"), this);
    auto* directionRow = new QHBoxLayout(direction);
    directionRow->addWidget(m_upButton);
    directionRow->addWidget(m_downButton);
    // The layout has made the radio buttons children of the group box, so disabling the box
    // disables both, with Down still shown as chosen.
    direction->setEnabled(false);
    m_wholeWordBox->setEnabled(false);

    auto* options = new QVBoxLayout;
    options->addWidget(m_wholeWordBox);
    options->addWidget(m_caseBox);
    auto* optionRow = new QHBoxLayout;
    optionRow->addLayout(options);
    optionRow->addWidget(direction);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    m_findButton->setDefault(true);
    // textChanged does not fire for the initial empty text, so the button has to start disabled.
    m_findButton->setEnabled(false);
    buttons->addButton(m_findButton, QDialogButtonBox::ActionRole);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setText(tr("Cancel"));

    auto* left = new QVBoxLayout;
    left->addLayout(textRow);
    left->addLayout(optionRow);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(buttons);

    // Nothing to look for while the edit box is empty.
    connect(m_findEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_findButton->setEnabled(!text.isEmpty()); });
    connect(m_findButton, &QPushButton::clicked, this, &FindDialog::find);
    // reject() hides the dialog without deleting it, so a later execute() shows the same text and
    // options.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString FindDialog::findText() const
{
    return m_findEdit->text();
}

void FindDialog::setFindText(const QString& text)
{
    // Emits textChanged when the text differs, which keeps the Find button in step with it.
    m_findEdit->setText(text);
}

CaseSensitivity FindDialog::caseSensitivity() const
{
    return m_caseBox->isChecked() ? CaseSensitivity::Match : CaseSensitivity::Ignore;
}

void FindDialog::setCaseSensitivity(CaseSensitivity caseSensitivity)
{
    m_caseBox->setChecked(caseSensitivity == CaseSensitivity::Match);
}

void FindDialog::execute()
{
    // show() returns at once and changes nothing for a dialog already visible; the next two calls
    // bring that one to the front.
    show();
    raise();
    activateWindow();
}
