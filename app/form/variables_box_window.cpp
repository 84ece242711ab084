#include "app/form/variables_box_window.h"

#include <QPlainTextEdit>
#include <QKeyEvent>
#include <filesystem>

#include "app/common/qt_text.h"
#include "core/text/texts.h"
#include "entry/defined_vars.h"

namespace quendra::app {

namespace {

// Watches the box's text: Esc rejects the box. Installed after the window's
// own key handling, so it sees the key first.
class EscapeCloses : public QObject {
 public:
  explicit EscapeCloses(TLabelEditForm* box) : QObject(box), box_(box) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      box_->reject();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TLabelEditForm* box_;
};

}  // namespace

TLabelEditForm* ShowVariablesBox(core::Interaction& ui, const core::TDatafileInfo& df, QWidget* parent) {
  const std::string name = std::filesystem::path(df.RecFileName).filename().string();
  auto* box = new TLabelEditForm(TLabelEditForm::Mode::Plain, ToQt(core::Format(core::GetText(50218), {name})),
                                 entry::VariablesBoxText(df), ui, parent);
  box->setObjectName("variablesBox");
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Closed by its close button the box is only hidden: it goes all the same.
  QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
  box->setWindowModality(Qt::ApplicationModal);
  QFont fixed(QStringLiteral("Courier New"));
  fixed.setStyleHint(QFont::TypeWriter);
  box->editor()->setFont(fixed);
  // The values are those of the moment the box opened; editing them here
  // would suggest otherwise.
  box->editor()->setReadOnly(true);
  // Nothing to keep: Esc closes the box as it closes a message (the text
  // window would take it as a typed key on its first line).
  box->editor()->installEventFilter(new EscapeCloses(box));
  box->resize(560, 420);
  box->setCaret(0);
  box->show();
  box->activateWindow();
  box->editor()->setFocus();
  return box;
}

}  // namespace quendra::app
