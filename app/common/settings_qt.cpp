/*
 * Converts colours and fonts between the plain values kept in Settings and Qt's QColor and QFont;
 * PaintColor with StoredColor and FontOf with WithFont are the two opposite pairs.
 */
#include "app/common/settings_qt.h"

#include "app/common/qt_text.h"

namespace quendra::app {

QColor PaintColor(int stored, const QPalette& palette) {
  switch (stored) {
    case kColorWindow: return palette.color(QPalette::Base);
    case kColorButtonFace: return palette.color(QPalette::Button);
    case kColorWindowText: return palette.color(QPalette::Text);
    default: break;
  }
  if (stored < 0) return palette.color(QPalette::Window);
  // The low byte is red: 65535 is 0x00FFFF, so red 255, green 255 and blue 0, which paints yellow.
  return QColor(stored & 0xff, (stored >> 8) & 0xff, (stored >> 16) & 0xff);
}

int StoredColor(const QColor& color) {
  return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QFont FontOf(const FontSetting& setting) {
  QFont font(ToQt(setting.name), setting.size > 0 ? setting.size : 10);
  font.setBold(setting.style & 1);
  font.setItalic(setting.style & 2);
  font.setUnderline(setting.style & 4);
  font.setStrikeOut(setting.style & 8);
  return font;
}

FontSetting WithFont(FontSetting setting, const QFont& font) {
  setting.name = FromQt(font.family());
  // A QFont sized in pixels reports a point size of -1; the setting then keeps the size it had.
  if (font.pointSize() > 0) setting.size = font.pointSize();
  setting.style = (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                  (font.strikeOut() ? 8 : 0);
  return setting;
}

QString FontCaption(const FontSetting& setting) {
  return ToQt(setting.name) + QStringLiteral(", ") + QString::number(setting.size) + QStringLiteral(" p.");
}

}  // namespace quendra::app
