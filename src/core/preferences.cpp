#include "core/preferences.h"

#include "core/recentfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <optional>

namespace {

const QString Algol68HighlightingKey = QStringLiteral("editor/algol68Highlighting");
const QString RecentKey = QStringLiteral("files/recent");
const QString CheckAsYouTypeKey = QStringLiteral("check/asYouType");
const QString OutputPaneWidthKey = QStringLiteral("output/paneWidth");
// A width past this is no pane's.
constexpr int OutputPaneWidthMax = 100000;
const QString CompleteAsYouTypeKey = QStringLiteral("editor/completeAsYouType");

// "true" or "false" as QSettings writes them; anything else is no value.
std::optional<bool> readBool(const QVariant& value)
{
    const QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

}  // namespace

QString preferencesFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/zorvik/zorvik.conf");
}

Preferences readPreferences(const QString& file)
{
    Preferences p;
    const QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return p;
    p.algol68Highlighting = readBool(settings.value(Algol68HighlightingKey)).value_or(p.algol68Highlighting);
    p.recentFiles = tidyRecentFiles(settings.value(RecentKey).toStringList());
    p.checkAsYouType = readBool(settings.value(CheckAsYouTypeKey)).value_or(p.checkAsYouType);
    bool ok = false;
    const int width = settings.value(OutputPaneWidthKey).toString().toInt(&ok);
    if (ok && width > 0 && width <= OutputPaneWidthMax)
        p.outputPaneWidth = width;
    p.completeAsYouType = readBool(settings.value(CompleteAsYouTypeKey)).value_or(p.completeAsYouType);
    return p;
}

bool writePreferences(const QString& file, const Preferences& p)
{
    QDir().mkpath(QFileInfo(file).path());
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(Algol68HighlightingKey, p.algol68Highlighting);
    settings.setValue(RecentKey, p.recentFiles);
    settings.setValue(CheckAsYouTypeKey, p.checkAsYouType);
    if (p.outputPaneWidth > 0)
        settings.setValue(OutputPaneWidthKey, p.outputPaneWidth);
    settings.setValue(CompleteAsYouTypeKey, p.completeAsYouType);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
