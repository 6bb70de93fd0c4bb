/*
 * Declares the drawing function that yields one square image per call.
 */
#pragma once

#include <QImage>

QImage appIconImage(int size);
