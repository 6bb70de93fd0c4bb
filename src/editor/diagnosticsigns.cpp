// One drawing per sign, at whatever size the list or the gutter asks for.
#include "editor/diagnosticsigns.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

DiagnosticSign signOf(const A68gSeverity severity)
{
    // Error and Fatal leave the switch for the return below, as would a value outside the enum:
    // what is not known counts as an error.
    switch (severity) {
    case A68gSeverity::Warning: return DiagnosticSign::Warning;
    case A68gSeverity::RuntimeError: return DiagnosticSign::RuntimeError;
    case A68gSeverity::Frame:
    case A68gSeverity::Note: return DiagnosticSign::Info;
    case A68gSeverity::Error:
    case A68gSeverity::Fatal: break;
    }
    return DiagnosticSign::Error;
}

DiagnosticSign signOf(const NoteKind kind)
{
    switch (kind) {
    case NoteKind::Clean: return DiagnosticSign::Clean;
    case NoteKind::Problem: return DiagnosticSign::Error;
    case NoteKind::Info: break;
    }
    // Here the fallback is information, not an error.
    return DiagnosticSign::Info;
}

QColor signColour(const DiagnosticSign sign)
{
    switch (sign) {
    case DiagnosticSign::Error: break;
    case DiagnosticSign::Warning: return {230, 150, 0};
    case DiagnosticSign::RuntimeError: return {160, 40, 200};
    case DiagnosticSign::Clean: return {40, 160, 60};
    case DiagnosticSign::Info: return {60, 110, 210};
    }
    return {220, 30, 30};
}

QImage signImage(const DiagnosticSign sign, const int size)
{
    // Kept for the life of the program and without a lock, so calls must stay on one thread.
    static QHash<int, QImage> drawn;
    // The signs' values, 0 to 4, fit below 8, so no two pairs share a key: size 12 with Warning is
    // 97, size 13 with Error is 104.
    const int key = size * 8 + int(sign);
    if (const auto found = drawn.constFind(key); found != drawn.cend())
        return *found;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = signColour(sign);
    p.setPen(QPen(colour.darker(140), 1));
    p.setBrush(colour);
    // Half a pixel in, so that the outline falls on whole pixels.
    const QRectF box(0.5, 0.5, size - 1, size - 1);
    QPainterPath path;
    switch (sign) {
    // At size 12 the box runs from 0.5 to 11.5, so the triangle's corners are (6, 0.5), (11.5,
    // 11.5) and (0.5, 11.5).
    case DiagnosticSign::Warning:
        path.moveTo(box.center().x(), box.top());
        path.lineTo(box.bottomRight());
        path.lineTo(box.bottomLeft());
        path.closeSubpath();
        break;
    case DiagnosticSign::RuntimeError:
        path.moveTo(box.center().x(), box.top());
        path.lineTo(box.right(), box.center().y());
        path.lineTo(box.center().x(), box.bottom());
        path.lineTo(box.left(), box.center().y());
        path.closeSubpath();
        break;
    case DiagnosticSign::Error:
    case DiagnosticSign::Clean:
    case DiagnosticSign::Info: path.addEllipse(box); break;
    }
    p.drawPath(path);
    // Ended before the image is copied: QImage copies share their pixels, but not while a painter
    // is active on them.
    p.end();
    drawn.insert(key, image);
    return image;
}

QIcon signIcon(const DiagnosticSign sign)
{
    // One slot for each sign, indexed by its enum value; a sixth sign needs a larger array.
    static QIcon icons[5];
    QIcon& icon = icons[int(sign)];
    // Filled on first use, which must come after the QGuiApplication exists, as QPixmap needs it.
    if (icon.isNull()) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        // 12 pixels drawn from 2 leave a margin of 2 on each side of the 16.
        p.drawImage(QPoint(2, 2), signImage(sign, 12));
        p.end();
        icon = QIcon(pixmap);
    }
    return icon;
}
