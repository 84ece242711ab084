/*
 * Converts text between the bytes of a file and the form an editor control holds, with helpers for
 * tabs and extensions.
 */
#include "app/editor_file.h"

#include <QFileInfo>

#include "app/qt_text.h"

namespace quendra::app {

QString EditorTextFromFile(const std::string& bytes) {
  QString text = ToQt(bytes);
  // The pair goes first: replacing lone CRs first would turn one CR LF into two line ends.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

std::string EditorTextToFile(const QString& text) {
  QString withCrLf = text;
  // The edit control may hand back paragraph separators instead of "\n".
  withCrLf.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  withCrLf.replace(QChar::LineSeparator, QLatin1Char('\n'));
  withCrLf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return FromQt(withCrLf);
}

QString ReplaceTabs(const QString& text, int numTab) {
  QString out = text;
  // A count of zero or less removes the tabs.
  out.replace(QLatin1Char('\t'), QString(qMax(numTab, 0), QLatin1Char(' ')));
  return out;
}

// Returns just the suffix: "A.QES" gives ".qes".
QString LowerExtension(const QString& path) {
  const QString suffix = QFileInfo(path).suffix();
  return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower();
}

}  // namespace quendra::app
