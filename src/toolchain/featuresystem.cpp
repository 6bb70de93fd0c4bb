/*
 * Settles on one a68g, the configured path first and the PATH second, and words the outcome for
 * display. The origin recorded while choosing later selects the wording, so it has to match the
 * path beside it. The folder lookup consults the PATH alone.
 */
#include "toolchain/featuresystem.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString onPath()
{
    return QStandardPaths::findExecutable(QLatin1String(PathA68gName));
}

}  // namespace

FeatureSystem featureSystem(const QString& chosen)
{
    // Taken without looking whether the file exists, so a wrong choice stays Chosen and does not
    // fall through to the PATH.
    if (!chosen.isEmpty())
        return {FeatureSystem::Origin::Chosen, chosen};
    const QString found = onPath();
    if (found.isEmpty())
        return {};
    return {FeatureSystem::Origin::Path, QDir::toNativeSeparators(QFileInfo(found).absoluteFilePath())};
}

// Concatenated, not filled with arg(): a path may hold "%1".
QString featureSystemNote(const FeatureSystem& system, const QString& version)
{
    // With path "/usr/bin/a68g" and version "3.1.2" this gives "/usr/bin/a68g (version 3.1.2)";
    // with no version, the path alone.
    const QString which = version.isEmpty() ? system.path : system.path + QStringLiteral(" (version ") + version
                                                                + QLatin1Char(')');
    switch (system.origin) {
    case FeatureSystem::Origin::Chosen:
        return QStringLiteral("Checking with ") + which
               + QStringLiteral(", the chosen system; Tools > Choose Algol68 System picks another");
    case FeatureSystem::Origin::Path:
        return QStringLiteral("Checking with ") + which
               + QStringLiteral(" from the PATH; Tools > Choose Algol68 System picks another");
    case FeatureSystem::Origin::None: break;
    }
    return QStringLiteral("No a68g to check and run with: install the algol68g package, "
                          "or pick an a68g with Tools > Choose Algol68 System");
}

QString pathA68gFolder()
{
    const QString found = onPath();
    return found.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(found).absolutePath());
}
