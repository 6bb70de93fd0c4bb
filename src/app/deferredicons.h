// The application's style as Qt picks it, but for one picture: the menu
// bar's extension button (shown only when the menus do not fit) reads its
// icon when the icon is first drawn or measured. Every menu bar asks for
// that icon as it is made, and the first picture Qt reads has it load each
// of its image plugins: a good part of the window's start-up, before the
// window can show.
#pragma once

#include <QProxyStyle>

class DeferredIconStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
