#include "core/preferences.h"

#include "core/recentfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <optional>

namespace {

const QString FontSizeKey = QStringLiteral("editor/fontSize");
const QString GeometryKey = QStringLiteral("window/geometry");
const QString SplitterKey = QStringLiteral("window/splitter");
const QString Algol68HighlightingKey = QStringLiteral("editor/algol68Highlighting");
const QString RecentKey = QStringLiteral("files/recent");
const QString CheckAsYouTypeKey = QStringLiteral("check/asYouType");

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

Preferences readPreferences(const QString& file, int fontMin, int fontMax)
{
    Preferences p;
    const QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return p;
    bool ok = false;
    const int size = settings.value(FontSizeKey).toInt(&ok);
    if (ok && size >= fontMin && size <= fontMax)
        p.fontSize = size;
    p.windowGeometry = settings.value(GeometryKey).toByteArray();
    p.splitterState = settings.value(SplitterKey).toByteArray();
    p.algol68Highlighting = readBool(settings.value(Algol68HighlightingKey)).value_or(p.algol68Highlighting);
    p.recentFiles = tidyRecentFiles(settings.value(RecentKey).toStringList());
    p.checkAsYouType = readBool(settings.value(CheckAsYouTypeKey)).value_or(p.checkAsYouType);
    return p;
}

bool writePreferences(const QString& file, const Preferences& p)
{
    QDir().mkpath(QFileInfo(file).path());
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(FontSizeKey, p.fontSize);
    settings.setValue(GeometryKey, p.windowGeometry);
    settings.setValue(SplitterKey, p.splitterState);
    settings.setValue(Algol68HighlightingKey, p.algol68Highlighting);
    settings.setValue(RecentKey, p.recentFiles);
    settings.setValue(CheckAsYouTypeKey, p.checkAsYouType);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
