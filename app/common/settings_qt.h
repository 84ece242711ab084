#pragma once
// Fonts and colours of the settings file as Qt sees them. Stored colours are
// 0x00BBGGRR; negative values are the platform's system colours, which take
// the matching colour of the widget palette.

#include <QColor>
#include <QFont>
#include <QPalette>

#include "app/common/settings.h"

namespace quendra::app {

// The colour to paint for a stored value; a system colour becomes the
// palette's colour for that role (window background, button face, text).
QColor PaintColor(int stored, const QPalette& palette = QPalette());
// The stored value of a chosen colour.
int StoredColor(const QColor& color);

// The font of a stored setting (a size of 0 or less reads as 10).
QFont FontOf(const FontSetting& setting);
// `setting` with the name, size and style of `font`; the colour stays.
FontSetting WithFont(FontSetting setting, const QFont& font);

// Sample caption of a font group: "<name>, <size> p.".
QString FontCaption(const FontSetting& setting);

}  // namespace quendra::app
