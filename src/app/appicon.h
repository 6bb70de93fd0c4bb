// The application icon in its six sizes.
#pragma once

#include <QIcon>
#include <array>

inline constexpr std::array<int, 6> AppIconSizes = {16, 24, 32, 48, 128, 256};

QIcon appIcon();
