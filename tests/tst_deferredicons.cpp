// The application's style reads the menu bar's extension icon when it is
// first wanted: the bar gets an icon all the same, the style's own picture
// once drawn, and every other picture of the style is untouched.
#include "app/deferredicons.h"

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QToolButton>

namespace {

QImage imageOf(const QIcon& icon, int size)
{
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage paintedOf(const QIcon& icon, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    return image;
}

}  // namespace

class TestDeferredIcons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(new DeferredIconStyle); }

    void pictures_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("size");
        QTest::newRow("extension, 16") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << 16;
        QTest::newRow("extension, 32") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << 32;
        QTest::newRow("vertical extension") << int(QStyle::SP_ToolBarVerticalExtensionButton) << 16;
        QTest::newRow("a dialog's button") << int(QStyle::SP_DialogOkButton) << 16;
        QTest::newRow("a message box's sign") << int(QStyle::SP_MessageBoxWarning) << 32;
    }

    // The same picture as the style underneath gives, whether read at once or later.
    void pictures()
    {
        QFETCH(int, which);
        QFETCH(int, size);
        auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
        QVERIFY(style);
        const auto pixmap = QStyle::StandardPixmap(which);
        const QIcon icon = style->standardIcon(pixmap);
        QVERIFY(!icon.isNull());
        const QImage expected = imageOf(style->baseStyle()->standardIcon(pixmap), size);
        QVERIFY(!expected.isNull());
        QCOMPARE(imageOf(icon, size), expected);
        QCOMPARE(icon.actualSize(QSize(size, size)), expected.size());
        QCOMPARE(paintedOf(icon, size), paintedOf(style->baseStyle()->standardIcon(pixmap), size));
        // A copy reads its own picture.
        QCOMPARE(imageOf(QIcon(icon), size), expected);
    }

    // Menus that do not fit: the extension button shows the style's arrow.
    void menuBarThatDoesNotFit()
    {
        QMenuBar bar;
        for (int i = 0; i < 12; ++i)
            bar.addMenu(QStringLiteral("Menu number %1").arg(i));
        bar.resize(200, bar.sizeHint().height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        auto* extension = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        QVERIFY(extension);
        QTRY_VERIFY(extension->isVisible());
        QVERIFY(!extension->icon().isNull());
        const QSize size = extension->iconSize();
        const auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
        QCOMPARE(imageOf(extension->icon(), size.width()),
                 imageOf(style->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton),
                         size.width()));
        QVERIFY(!extension->grab().isNull());
    }
};

QTEST_MAIN(TestDeferredIcons)
#include "tst_deferredicons.moc"
