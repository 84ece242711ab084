#pragma once
// An editor window for questionnaires, check files, notes and reports: one
// file per window, saved with CR LF line ends in the encoding it was read in
// (Windows-1252, or UTF-8 for a file written as UTF-8).

#include "reports/render/document.h"
#include "reports/render/document_file.h"
#include <functional>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>

#include "app/editor/editor_file.h"

class QAction;
class QFile;
class QMenu;
class QMenuBar;

namespace quendra::core {
class Interaction;
}

namespace quendra::app {

class EditorFindDialog;
class EditorTextEdit;

enum class EditorKind {
  Text,           // questionnaire, check file, notes or other text
  Documentation,  // ".log" files: shown in the documentation font
  ErrorReport,    // a report made by the program; closes without asking
};

class EditorWindow : public QWidget {
  Q_OBJECT
 public:
  explicit EditorWindow(core::Interaction& ui, QWidget* parent = nullptr);
  ~EditorWindow() override;

  // Starts an empty, never-saved window called "Untitled <n>".
  void newFile(EditorKind kind = EditorKind::Text);
  // Shows the file `path`, with tabs replaced and the window unmodified.
  // Returns false after showing 22104 + 20208 when it cannot be read; the
  // caller then closes the window.
  bool openFile(const QString& path);
  // Shows program-made text (an error list, a report) under `title`,
  // marked as not modified.
  void showReport(const QString& title, const std::string& text,
                  EditorKind kind = EditorKind::ErrorReport);

  // A report that can also be made as a document: File gets "Save as Web
  // Page..." and "Save as PDF...", which make it again into the chosen file
  // (proposed as `proposedBase` + .html or .pdf) and open that in the
  // desktop's browser or PDF viewer. `make` writes the blocks from begin on.
  using DocumentMaker = std::function<bool(core::Interaction&, reports::render::DocumentWriter&)>;
  void setDocumentMaker(DocumentMaker make, const QString& proposedBase);
  bool hasDocumentMaker() const { return static_cast<bool>(documentMaker_); }
  // Writes the document to `path` and opens it; false after a message.
  bool saveDocument(reports::render::DocumentFormat format, const QString& path);
  // Opens a written document; unset: the desktop's program for its type.
  std::function<void(const QString& path)> openDocument;

  // Save: a never-saved window asks for a name like Save As. Returns false
  // when cancelled or when writing failed (22106 shown, file left intact).
  bool save();
  bool saveAs();                     // asks for the name with a file dialog
  bool saveAs(const QString& path);  // saves under `path` and takes that name
  // Asks 22108 when the text is modified (not for error reports): Yes saves,
  // No drops the changes. False when the window must stay open.
  bool maybeSave();

  QString fileName() const { return fileName_; }  // full path, or "Untitled <n>"
  bool isUntitled() const;
  bool isModified() const;
  EditorKind kind() const { return kind_; }

  // The text as it would be saved (Windows-1252, CR LF).
  std::string text() const;
  // Replaces the whole text as one undoable edit (the window becomes modified).
  void setText(const std::string& cp1252);

  EditorTextEdit* textEdit() const { return edit_; }
  // " Pos <col>  Line <line>" and the selection count, as the status bar shows it.
  QString statusText() const;

  // Actions for the main window's menus and toolbar; they act on this window.
  QAction* previewAction() const { return previewAction_; }
  QAction* makeDatafileAction() const { return makeDatafileAction_; }
  // The window's own menus (File, Edit, Datafile), shown in a menu bar inside
  // the window. A main window that merges them into its own bar hides that.
  QList<QMenu*> menus() const;
  void setMenuBarVisible(bool visible);

 public slots:
  void undo();
  void copy();
  void cut();
  void paste();
  void selectAll();
  void gotoLine();  // input box 22122 / 22124
  void find();      // the find dialog
  void replace();   // the find dialog with its replace part
  void print();
  void alignEntryFields();
  void chooseFont();
  void printerSetup();
  void closeWindow();  // closes the window (its frame inside the main window)

 signals:
  // The caption changed (opened, saved under a new name).
  void fileNameChanged(const QString& fileName);
  // Copy and Cut become possible or impossible.
  void copyAvailable(bool available);
  // "Make datafile" chosen in this window; the main window runs the flow.
  void makeDatafileRequested(quendra::app::EditorWindow* editor);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenus();
  void setFileName(const QString& name);
  void applyFont();
  void updateStatus();
  void holdFile();
  bool writeFile(const QString& path);

  core::Interaction& ui_;
  EditorTextEdit* edit_;
  EditorKind kind_ = EditorKind::Text;
  QString fileName_;
  bool untitled_ = true;         // never saved: Save acts as Save As
  std::unique_ptr<QFile> held_;  // keeps the shown file open for reading
  TextEncoding encoding_ = TextEncoding::Cp1252;  // saved as the file was read
  QPointer<EditorFindDialog> findDialog_;
  QMenuBar* menuBar_ = nullptr;
  QAction* previewAction_ = nullptr;
  QAction* makeDatafileAction_ = nullptr;
  QAction* saveHtmlAction_ = nullptr;
  QAction* savePdfAction_ = nullptr;
  DocumentMaker documentMaker_;
  QString documentBase_;
  // Asks for the document's name and writes it.
  void saveDocumentAs(reports::render::DocumentFormat format);
};

}  // namespace quendra::app
