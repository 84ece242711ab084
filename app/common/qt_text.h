#pragma once
// Conversions where Windows-1252 text from the libraries meets Qt.

#include <QString>
#include <string>

namespace quendra::app {

QString ToQt(const std::string& cp1252);
std::string FromQt(const QString& text);
// File names cross to the libraries as the bytes the file system uses (UTF-8
// here), not as Windows-1252 text, so a name outside Windows-1252 still opens.
std::string PathFromQt(const QString& path);
QString PathToQt(const std::string& path);
// A numbered text ready for a Qt control (CR shown as a line break).
QString Tr(int number);

}  // namespace quendra::app
