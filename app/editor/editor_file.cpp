/*
 * Converts between the bytes of a text file and the text an editor holds. ReadEditorFile picks the
 * encoding and returns it with the text; the caller must pass that encoding back to
 * EditorFileBytes, or the file changes encoding on saving. Line ends become "\n" on the way in and
 * CR LF on the way out.
 */
#include "app/editor/editor_file.h"

#include <QFileInfo>
#include <algorithm>

#include "app/common/qt_text.h"
#include "core/text/codepage.h"

namespace quendra::app {

namespace {

QString WithNewlines(QString text) {
  // Pairs go first: replacing single CRs first would turn each CR LF into two line ends.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QString WithCrLf(QString text) {
  // The edit control may hand back paragraph separators instead of "\n".
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  // Runs last so that the separators replaced above also get their CR.
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text;
}

}  // namespace

QString EditorTextFromFile(const std::string& bytes) {
  return WithNewlines(ToQt(bytes));
}

std::string EditorTextToFile(const QString& text) {
  return FromQt(WithCrLf(text));
}

EditorFileText ReadEditorFile(const std::string& bytes) {
  const bool bom = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  // Plain ASCII bytes read the same in both encodings, and without a mark such a file counts as
  // Windows-1252.
  const bool high = std::any_of(bytes.begin(), bytes.end(),
                                [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (bom || (high && core::IsValidUtf8(bytes))) {
    const std::size_t skip = bom ? 3 : 0;
    QString text =
        QString::fromUtf8(bytes.data() + skip, static_cast<qsizetype>(bytes.size() - skip));
    return {WithNewlines(text), bom ? TextEncoding::Utf8WithBom : TextEncoding::Utf8};
  }
  return {EditorTextFromFile(bytes), TextEncoding::Cp1252};
}

std::string EditorFileBytes(const QString& text, TextEncoding encoding) {
  if (encoding == TextEncoding::Cp1252) return EditorTextToFile(text);
  const QByteArray utf8 = WithCrLf(text).toUtf8();
  std::string out =
      encoding == TextEncoding::Utf8WithBom ? std::string("\xEF\xBB\xBF") : std::string();
  out.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  return out;
}

QString ReplaceTabs(const QString& text, int numTab) {
  QString out = text;
  out.replace(QLatin1Char('\t'), QString(qMax(numTab, 0), QLatin1Char(' ')));
  return out;
}

QString LowerExtension(const QString& path) {
  const QString suffix = QFileInfo(path).suffix();
  // Takes what follows the last dot: "a.b.QES" gives ".qes".
  return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower();
}

}  // namespace quendra::app
