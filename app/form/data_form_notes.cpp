/*
 * Keeps the notes file that belongs to a data file and lets the user edit it in a window. Opening
 * loads the file, creating it with a heading if needed, appends a stamped entry for the current
 * record and field, and shows the result with the cursor at the end. The text as first shown is
 * kept, and OK writes the file only if the editor's text differs from it. The window's last
 * geometry is shared by all notes windows of the run.
 */
#include "app/form/data_form_notes.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QRect>
#include <QSaveFile>
#include <QVBoxLayout>
#include <vector>

#include "app/common/qt_text.h"
#include "checks/check_file_data.h"
#include "core/clock.h"
#include "core/rec/notes.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::app {

namespace {

// Where the notes window stood when last closed, for the rest of the run.
QRect g_notesRect;

// CR, LF and CR LF each end one line, and a break at the very end adds no further empty line.
// "a\r\nb\n\nc" gives a, b, an empty line and c, while "a\r\n" gives just a.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string Stamp() {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const core::DateTime now = core::Now();
  // A month outside 1 to 12 is taken as 1, which keeps the index inside the table.
  const int month = now.month >= 1 && now.month <= 12 ? now.month : 1;
  return core::TwoDigits(now.day) + " " + kMonths[month - 1] + " " + std::to_string(now.year) + " " +
         core::TwoDigits(now.hour) + ":" + core::TwoDigits(now.minute);
}

const int kMaxNotesBytes = 64 * 1024 * 1024;

}  // namespace

// Separates the new entry from earlier notes by blank lines: two are added after a line with text,
// one if the last line is already blank. Notes "a\r\n" become a, two empty lines and the stamp. A
// field position outside the list, such as -1, leaves the stamp with date and time only.
std::string PrepareNotesEntry(const std::string& notes, const core::TDatafileInfo& df, int field) {
  std::vector<std::string> lines = SplitLines(notes);
  if (!lines.empty() && !core::Trim(lines.back()).empty()) lines.emplace_back();
  lines.emplace_back();
  std::string stamp = Stamp();
  if (field >= 0 && field < static_cast<int>(df.FieldList.size())) {
    // A new record has no number yet, so the one it would get is shown: with 12 records in the
    // file it is 13.
    if (df.CurRecord == core::NewRecord)
      stamp += " " + core::GetText(21682) + " (" + std::to_string(df.NumRecords + 1) + ")";
    else
      stamp += " " + core::GetText(21684) + " " + std::to_string(df.CurRecord);
    const checks::CheckFileData* check = df.CheckData.get();
    if (check && check->StatusBarField >= 0 &&
        check->StatusBarField < static_cast<int>(df.FieldList.size())) {
      const core::TeField& bar = *df.FieldList[static_cast<std::size_t>(check->StatusBarField)];
      stamp += " (";
      // The status bar field is labelled by its text or, if that is blank, by its name. For value
      // 7, the text Person gives " (Person 7)", and no text with field ID gives " (ID =7)".
      if (!core::Trim(check->StatusBarText).empty())
        stamp += check->StatusBarText + " ";
      else
        stamp += core::Trim(bar.FName) + " =";
      stamp += core::Trim(bar.FFieldText) + ")";
    }
    const core::TeField& f = *df.FieldList[static_cast<std::size_t>(field)];
    const std::string value = core::Trim(f.FFieldText);
    stamp += "  Field: " + core::Trim(f.FName) + " = " + (value.empty() ? std::string(".") : value);
  }
  lines.push_back(stamp);
  std::string out;
  // The stamp line is ended as well, so the cursor placed at the end of the text starts on a fresh
  // line below it.
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

bool LoadNotesFile(core::Interaction& ui, const core::TDatafileInfo& df, std::string& text) {
  const std::string fileName = core::NotesFileName(df);
  QFile file(PathToQt(fileName));
  if (!file.exists()) {
    const std::string heading =
        core::Format(core::GetText(22000), {df.RecFileName}) + "\r\n" + std::string(80, '-') + "\r\n\r\n";
    // QSaveFile puts the file in place only on commit, so a failed write leaves no partial notes
    // file. After a successful one the new file is read back below like an existing one.
    QSaveFile created(PathToQt(fileName));
    if (!created.open(QIODevice::WriteOnly) ||
        created.write(heading.data(), static_cast<qint64>(heading.size())) != static_cast<qint64>(heading.size()) ||
        !created.commit()) {
      core::ErrorMsg(ui, core::Format(core::GetText(22002), {fileName}) + "\r\r" + core::GetText(20206));
      return false;
    }
  }
  // A notes file is a text file; something far larger is not one.
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxNotesBytes) {
    core::ErrorMsg(ui, core::Format(core::GetText(22004), {fileName}) + "\r\r" + core::GetText(20208));
    return false;
  }
  const QByteArray bytes = file.readAll();
  // readAll() reports no failure itself; without this check a broken read could pass for a short
  // file and later be saved over the full one.
  if (file.error() != QFileDevice::NoError) {
    core::ErrorMsg(ui, core::Format(core::GetText(22004), {fileName}) + "\r\r" + core::GetText(20208));
    return false;
  }
  text.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return true;
}

// Returns null when the file could not be loaded, after the error was shown. Otherwise it returns
// at once with the window open; the window blocks the others while it stands and deletes itself on
// closing, so the pointer must not be used after that.
DataFormNotesDialog* DataFormNotesDialog::open(core::Interaction& ui, const core::TDatafileInfo& df,
                                               int field, QWidget* parent) {
  std::string text;
  if (!LoadNotesFile(ui, df, text)) return nullptr;
  auto* dialog = new DataFormNotesDialog(ui, core::NotesFileName(df),
                                         core::Format(core::GetText(22000), {FromQt(PathToQt(df.RecFileName))}),
                                         PrepareNotesEntry(text, df, field), parent);
  dialog->show();
  dialog->activateWindow();
  dialog->editor_->setFocus();
  return dialog;
}

DataFormNotesDialog::DataFormNotesDialog(core::Interaction& ui, std::string fileName,
                                         const std::string& title, const std::string& text,
                                         QWidget* parent)
    : QDialog(parent), ui_(ui), fileName_(std::move(fileName)) {
  setObjectName("notesWindow");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::ApplicationModal);
  setWindowTitle(ToQt(title));
  auto* layout = new QVBoxLayout(this);
  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName("notesText");
  QFont fixed(QStringLiteral("Courier New"));
  fixed.setStyleHint(QFont::TypeWriter);
  editor_->setFont(fixed);
  editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  prepared_ = ToQt(text);
  // The editor returns its text with LF alone. Without this step the comparison in accept() would
  // see a change in text nobody touched.
  prepared_.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  editor_->setPlainText(prepared_);
  editor_->moveCursor(QTextCursor::End);
  layout->addWidget(editor_, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &DataFormNotesDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &DataFormNotesDialog::reject);
  layout->addWidget(buttons);
  // The rectangle is invalid until a notes window has been closed in this run, so the first one
  // gets the default size.
  if (g_notesRect.isValid())
    setGeometry(g_notesRect);
  else
    resize(640, 420);
  // finished comes after OK and Cancel alike, so both keep the window's place.
  connect(this, &QDialog::finished, this, [this] { g_notesRect = geometry(); });
}

// Text left as it was shown is not written, so pressing OK without typing leaves no empty stamped
// entry in the file. Changed text gets its CR LF line ends back before it is saved.
void DataFormNotesDialog::accept() {
  QString now = editor_->toPlainText();
  if (now != prepared_) {
    now.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const std::string bytes = FromQt(now);
    QSaveFile file(PathToQt(fileName_));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
      // The window stays open so the note is not lost.
      core::ErrorMsg(ui_, core::Format(core::GetText(22002), {fileName_}) + "\r\r" + core::GetText(20206));
      return;
    }
  }
  QDialog::accept();
}

}  // namespace quendra::app
