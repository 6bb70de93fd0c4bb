// Draws the application icon in its six sizes and writes them as PNG files
// and as one Windows .ico file (PNG-compressed entries) into a folder:
//   makeicon src/app/icons
#include "app/appicon.h"
#include "drawicon.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

// Renders each size into memory first, because the PNG bytes are needed twice: for the separate
// file and for the .ico. The .ico is written last, since its directory gives the length and offset
// of every image ahead of the data. A file that can't be opened, or a short PNG write, ends the
// run with 1.
int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QList<QByteArray> pngs;
    for (int size : AppIconSizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        appIconImage(size).save(&buffer, "PNG");
        QFile file(out.filePath(QStringLiteral("zorvik-%1.png").arg(size)));
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
            return 1;
        pngs << png;
    }
    QFile ico(out.filePath(QStringLiteral("zorvik.ico")));
    if (!ico.open(QIODevice::WriteOnly))
        return 1;
    QDataStream s(&ico);
    s.setByteOrder(QDataStream::LittleEndian);
    s << quint16(0) << quint16(1) << quint16(pngs.size());
    // The images start after the 6-byte header and one 16-byte entry each: 6 + 16 * 6 = 102 for
    // six sizes.
    quint32 offset = 6 + 16 * pngs.size();
    for (int i = 0; i < pngs.size(); ++i) {
        const int size = AppIconSizes[i];
        // Width and height have one byte each, so 256 is stored as 0.
        s << quint8(size >= 256 ? 0 : size) << quint8(size >= 256 ? 0 : size) << quint8(0) << quint8(0)
          << quint16(1) << quint16(32) << quint32(pngs[i].size()) << offset;
        offset += pngs[i].size();
    }
    // Must keep the order of the directory entries, or the offsets point at the wrong images.
    for (const QByteArray& png : pngs)
        s.writeRawData(png.constData(), png.size());
    std::printf("wrote %d sizes to %s\n", int(pngs.size()), qPrintable(out.path()));
    return 0;
}
