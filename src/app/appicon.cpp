#include "app/appicon.h"

// The pictures are drawn by tools/makeicon and kept as resources, so that
// start-up loads them instead of drawing them.
QIcon appIcon()
{
    // The resources live in a static library: register them before use.
    Q_INIT_RESOURCE(resources);
    QIcon icon;
    for (int size : AppIconSizes)
        icon.addFile(QStringLiteral(":/icons/zorvik-%1.png").arg(size), QSize(size, size));
    return icon;
}
