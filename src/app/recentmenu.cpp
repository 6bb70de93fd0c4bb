/*
 * Keeps a submenu in step with a list of paths. Both add and choose work out a new list and pass
 * it to update, which stores it, rebuilds the items and reports it; setFiles skips the report, so
 * loading a remembered list does not cause it to be stored again.
 */
#include "app/recentmenu.h"

#include "core/dialogs.h"
#include "core/recentfiles.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

RecentMenu::RecentMenu(QMenu& menu, Dialogs& dialogs, Hooks hooks, QObject* parent)
    : QObject(parent), m_menu(menu), m_dialogs(dialogs), m_hooks(std::move(hooks))
{
    m_menu.setTitle(QLatin1String(RecentMenuTitle));
    rebuild();
}

void RecentMenu::setFiles(const QStringList& files)
{
    m_files = tidyRecentFiles(files);
    rebuild();
}

void RecentMenu::add(const QString& path)
{
    update(withRecentFile(m_files, path));
}

void RecentMenu::choose(const QString& path)
{
    // A file that is merely unreadable stays listed: Open reports it, and
    // it may be readable again later.
    if (!QFileInfo::exists(path)) {
        update(withoutRecentFile(m_files, path));
        m_dialogs.ShowMessage(QString::fromLatin1(RecentFileGoneMsg).replace(QLatin1String("%s"),
                                                                            QDir::toNativeSeparators(path)));
        return;
    }
    m_hooks.open(path);
}

void RecentMenu::update(const QStringList& files)
{
    // An unchanged list ends here, without a rebuild or a call to the hook.
    if (files == m_files)
        return;
    m_files = files;
    rebuild();
    if (m_hooks.changed)
        m_hooks.changed(m_files);
}

void RecentMenu::rebuild()
{
    m_menu.clear();
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        const QString path = m_files[i];
        // "&" would make the next letter a shortcut; "&&" shows one.
        QString shown = QDir::toNativeSeparators(path);
        shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The path goes in last, so that a "%1" within a file name is not taken for a place to
        // fill.
        QAction* item = m_menu.addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        item->setObjectName(QStringLiteral("recentFile%1").arg(i + 1));
        item->setData(path);
        connect(item, &QAction::triggered, this, [this, path] { choose(path); });
    }
    // With no files the submenu is greyed out instead of opening empty.
    m_menu.setEnabled(!m_files.isEmpty());
}
