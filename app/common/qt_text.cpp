/*
 * Converts text by way of UTF-8 in both directions, while file names go through QFile's name
 * encoding and bypass the code page, so the two kinds of conversion must not be mixed.
 */
#include "app/common/qt_text.h"

#include <QFile>

#include "core/text/codepage.h"
#include "core/text/texts.h"

namespace quendra::app {

QString ToQt(const std::string& cp1252) {
  std::string utf8 = core::Cp1252ToUtf8(cp1252);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromQt(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  return core::Utf8ToCp1252(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

std::string PathFromQt(const QString& path) {
  QByteArray bytes = QFile::encodeName(path);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString PathToQt(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

QString Tr(int number) {
  QString t = ToQt(core::GetText(number));
  // CRs are replaced one by one, so "\r\r" in a text shows as a blank line.
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

}  // namespace quendra::app
