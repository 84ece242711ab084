#pragma once
// Conversions where Windows-1252 text from the libraries meets Qt.

#include <QString>
#include <string>

namespace quendra::app {

QString ToQt(const std::string& cp1252);
std::string FromQt(const QString& text);
// A numbered text ready for a Qt control (CR shown as a line break).
QString Tr(int number);

}  // namespace quendra::app
