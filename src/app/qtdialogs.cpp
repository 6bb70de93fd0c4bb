/*
 * Answers the program's dialog requests with modal Qt dialogs, each finished before its call
 * returns, and translates between the program's types and Qt's: buttons into ModalResult, filters
 * into Qt's form, chosen paths into native separators. m_parent is read at each call, so a parent
 * set later applies from the next dialog on.
 */
#include "app/qtdialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// The system sets no caption of its own: the platform shows the program's name.
QString applicationTitle()
{
    // Only the last suffix is dropped: my.tool.exe gives my.tool.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// "a68 files  (*.a68)|*.a68" becomes Qt's "a68 files  (*.a68)": Qt takes the
// patterns from the parentheses, which the description already holds.
QString qtFilter(const QString& filter)
{
    if (filter.isEmpty())
        return QString();
    const int bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return filter;
    const QString description = filter.left(bar);
    const QString pattern = filter.mid(bar + 1);
    if (description.contains(QLatin1Char('(')))
        return description;
    // Without parentheses Qt would find no pattern, so "Programs|*.exe" becomes "Programs
    // (*.exe)".
    return description + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

}  // namespace

void QtDialogs::ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, m_parent);
    box.exec();
}

ModalResult QtDialogs::MessageDlg(const QString& text, QuestionButtons buttons)
{
    QMessageBox::StandardButtons set = QMessageBox::Yes | QMessageBox::No;
    if (buttons == QuestionButtons::YesNoCancel)
        set |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirmation"), text, set, m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Esc and the close button give Cancel where it is offered, else No, so dismissing the
    // question never counts as Yes.
    box.setEscapeButton(buttons == QuestionButtons::YesNoCancel ? QMessageBox::Cancel : QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes: return ModalResult::Yes;
    case QMessageBox::No: return ModalResult::No;
    default: return ModalResult::Cancel;
    }
}

ModalResult QtDialogs::MessageBox(const QString& text, const QString& caption, int flags)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The icon is one value held in bits 4 to 7, not separate flags, so it is masked out and
    // compared whole; other bits are ignored.
    if ((flags & 0xF0) == MessageBoxFlags::IconWarning)
        icon = QMessageBox::Warning;
    else if ((flags & 0xF0) == MessageBoxFlags::IconInformation)
        icon = QMessageBox::Information;
    QMessageBox box(icon, caption, text, QMessageBox::Ok, m_parent);
    box.exec();
    return ModalResult::Ok;
}

bool QtDialogs::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    bool ok = false;
    const QString entered = QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, value, &ok);
    // Cancel leaves the caller's value alone, while OK on an emptied field does empty it.
    if (ok)
        value = entered;
    return ok;
}

std::optional<QString> QtDialogs::FileDialog(const FileDialogRequest& request)
{
    QString path;
    switch (request.kind) {
    case FileDialogKind::Open:
    case FileDialogKind::PickExecutable:
        path = QFileDialog::getOpenFileName(m_parent, request.title, request.initialDir,
                                            qtFilter(request.filter));
        break;
    case FileDialogKind::Save:
        // The window asks about existing files itself.
        path = QFileDialog::getSaveFileName(m_parent, request.title, request.initialDir,
                                            qtFilter(request.filter), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
        break;
    }
    // Qt reports a cancelled file dialog as an empty path.
    if (path.isEmpty())
        return std::nullopt;
    return QDir::toNativeSeparators(path);
}

ModalResult QtDialogs::ErrorBox(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok | QMessageBox::Abort, m_parent);
    // Enter gives Ok. No escape button is named, so Qt takes the one with the reject role, and Esc
    // gives Abort.
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Abort ? ModalResult::Abort : ModalResult::Ok;
}
