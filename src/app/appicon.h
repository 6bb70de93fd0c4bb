// The application icon, drawn in code at each of its sizes.
#pragma once

#include <QIcon>
#include <QImage>
#include <array>

inline constexpr std::array<int, 6> AppIconSizes = {16, 24, 32, 48, 128, 256};

QImage appIconImage(int size);
QIcon appIcon();
