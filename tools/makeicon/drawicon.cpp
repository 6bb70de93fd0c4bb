// Draws the application icon at one size.
#include "drawicon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

// A blue tile with "68" in white; from 48 pixels up an "A" stands above it.
QImage appIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the area outside the tile must be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // At size 48 the margin is 3, leaving a tile of 42 by 42 with a corner radius of 8.
    const qreal margin = size / 16.0;
    const QRectF tile(margin, margin, size - 2 * margin, size - 2 * margin);
    QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
    gradient.setColorAt(0, QColor(70, 130, 210));
    gradient.setColorAt(1, QColor(20, 50, 120));
    QPainterPath path;
    path.addRoundedRect(tile, size / 6.0, size / 6.0);
    p.fillPath(path, gradient);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    p.setPen(Qt::white);
    if (size >= 48) {
        font.setPixelSize(int(size * 0.30));
        p.setFont(font);
        p.drawText(QRectF(tile.left(), tile.top() + size * 0.06, tile.width(), tile.height() * 0.4),
                   Qt::AlignCenter, QStringLiteral("A"));
        // The painter keeps its own copy of the font, so the new size needs another setFont. At
        // size 48 the "A" is 14 pixels high and the "68" 20.
        font.setPixelSize(int(size * 0.42));
        p.setFont(font);
        p.drawText(QRectF(tile.left(), tile.top() + tile.height() * 0.38, tile.width(), tile.height() * 0.6),
                   Qt::AlignCenter, QStringLiteral("68"));
    } else {
        // Size 16 gives 8 pixels; the minimum of 7 takes effect below size 13.
        font.setPixelSize(qMax(7, int(size * 0.55)));
        p.setFont(font);
        p.drawText(tile, Qt::AlignCenter, QStringLiteral("68"));
    }
    return image;
}

