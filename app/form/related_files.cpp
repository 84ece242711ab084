/*
 * Runs a set of related data-entry forms around one top form. open() builds the forms and
 * registers each with the RelateHierarchy; start() then connects its callbacks, the tab bar, the
 * tree and the keys; topClosed() takes the set apart. The node number ties the parts together:
 * forms_, the tabs and the tree all count the files in the same order, with the top form at 0.
 * Tab, tree and hierarchy choices go through showNode(), while activating a window by hand only
 * moves the tab and tree selection. Once closed_ is set, showNode(), formActivated() and
 * toggleTree() do nothing.
 */
#include "app/form/related_files.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <filesystem>

#include "app/common/qt_text.h"
#include "app/common/settings.h"
#include "app/form/data_form_menu.h"
#include "app/form/data_form_window.h"
#include "app/form/find_relate_field.h"
#include "app/form/relate_tab_bar.h"
#include "app/form/relate_tree_window.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "entry/relate_open.h"

namespace quendra::app {

namespace {

constexpr const char* kSetProperty = "quendraRelatedFiles";

QString NameOnly(const std::string& path) { return QFileInfo(PathToQt(path)).fileName(); }

// Gives two spellings of one path the same key. weakly_canonical also accepts a path whose last
// parts do not exist; if it fails, the path is compared as written. Upper case makes names that
// differ only in letter case equal.
std::string SameFileKey(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
  return core::UpperCase(ec ? path : p.string());
}

// The details box of each form names the file entered now, while the set lives.
std::function<std::string()> ActiveFileNameOf(RelatedFiles* related) {
  // The forms hold this function and are not owned by the set, so it watches the set through a
  // QPointer and answers with an empty name once the set is gone.
  return [set = QPointer<RelatedFiles>(related)] { return set ? set->activeFileName() : std::string(); };
}

}  // namespace

RelatedFiles* RelatedFilesOf(DataFormWindow* form) {
  if (form == nullptr) return nullptr;
  return qobject_cast<RelatedFiles*>(form->property(kSetProperty).value<QObject*>());
}

// The top form is the QObject parent, so the set is deleted with it. context.ui is dereferenced
// here and must not be null.
RelatedFiles::RelatedFiles(const RelateContext& context, DataFormWindow& top)
    : QObject(&top), context_(context), set_(std::make_unique<entry::RelateHierarchy>(*context.ui)) {
  setObjectName("relatedFiles");
}

// Does everything that can fail before the set object exists: opening the files, then building
// their forms. A null return therefore leaves no property on the top form, and the forms built so
// far go with their unique_ptrs.
RelatedFiles* RelatedFiles::open(const RelateContext& context, DataFormWindow& top) {
  // A data file this program has open in another form cannot join the set.
  auto elsewhere = [&context](const std::string& path) {
    if (context.mdi == nullptr) return false;
    const std::string key = SameFileKey(path);
    for (QMdiSubWindow* sub : context.mdi->subWindowList())
      if (auto* form = qobject_cast<DataFormWindow*>(sub->widget()))
        if (SameFileKey(form->datafile().RecFileName) == key) return true;
    return false;
  };
  entry::RelatedFilesResult opened = entry::OpenRelatedFiles(*context.ui, top.datafile(), elsewhere);
  if (!opened.ok) {
    if (opened.checkErrors && context.showCheckErrors)
      context.showCheckErrors(opened.checkFileName, opened.checkErrorText);
    return nullptr;
  }
  std::vector<std::unique_ptr<DataFormWindow>> built;
  for (entry::RelatedFile& file : opened.files) {
    file.df->AutoSave = context.autoSave;
    file.df->Confirm = context.confirm;
    // The data file is handed over to the form here, so the second loop takes only the path,
    // parent and registry index from opened.files.
    auto form = DataFormWindow::create(std::move(file.df), *context.ui, context.layout, entry::FormMode::Entry,
                                       nullptr, context.settings);
    if (!form) return nullptr;  // 20104 was shown; every form built so far closes
    built.push_back(std::move(form));
  }

  auto* related = new RelatedFiles(context, top);
  top.setProperty(kSetProperty, QVariant::fromValue<QObject*>(related));
  top.setActiveRelatedFile(ActiveFileNameOf(related));
  entry::RelateHierarchy& set = *related->set_;
  // The top file has no parent (-1) and goes in first. forms_ is filled in step with the addFile()
  // calls, so opened.files[0] belongs to forms_[1]; changing one order without the other would
  // show the wrong form for a node.
  set.addFile(top.datafile().RecFileName, -1, -1, top.session(), top.commands(), top);
  related->forms_.push_back(&top);
  for (std::size_t i = 0; i < built.size(); ++i) {
    DataFormWindow& form = *built[i];
    const entry::RelatedFile& file = opened.files[i];
    set.addFile(file.path, file.parent, file.registryIndex, form.session(), form.commands(), form);
    form.setProperty(kSetProperty, QVariant::fromValue<QObject*>(related));
    form.setActiveRelatedFile(ActiveFileNameOf(related));
    related->forms_.push_back(&form);
  }
  // The related forms stand behind the top form (and close after it). Their
  // BEFORE FILE runs each time a parent enters them, not now.
  for (auto& form : built) {
    // Ownership leaves the vector here, otherwise its end would delete a form that the main window
    // has just adopted.
    DataFormWindow* shown = form.release();
    if (context.adopt) context.adopt(shown, NameOnly(shown->datafile().RecFileName));
    shown->session().begin(context.firstId, false);
  }
  return related;
}

RelatedFiles::~RelatedFiles() {
  // The top form is going away without its close (the program ends): no
  // session may keep a pointer into the set.
  if (!closed_) {
    // Starts at 1 because the set is a child of the top form: by the time it is deleted, that form
    // is already being destroyed and its session is out of reach.
    for (std::size_t i = 1; i < forms_.size(); ++i)
      if (forms_[i]) forms_[i]->session().setRelate(nullptr);
  }
  if (tabs_) tabs_->deleteLater();
  if (tree_) tree_->deleteLater();
}

// Gives null for a node out of range and also for a form that has been deleted, since forms_ holds
// QPointers.
DataFormWindow* RelatedFiles::form(int node) const {
  if (node < 0 || node >= static_cast<int>(forms_.size())) return nullptr;
  return forms_[static_cast<std::size_t>(node)];
}

RelateTreeWindow* RelatedFiles::treeWindow() const { return tree_; }

std::string RelatedFiles::activeFileName() const {
  if (closed_ || set_->size() == 0) return std::string();
  return FromQt(NameOnly(set_->node(set_->activeNode()).path));
}

void RelatedFiles::start() {
  // The callbacks are in place before set_->start(), so a call made from there finds them. tabs_
  // and tree_ are still null at that point, which is why showNode() and the mark handler test
  // them.
  set_->setShowForm([this](int node) { showNode(node); });
  set_->setActiveChanged([this](int node) {
    if (tree_) tree_->markActive(node);
  });
  set_->start();
  for (int node = 0; node < static_cast<int>(forms_.size()); ++node) wireForm(node);

  tabs_ = new RelateTabBar(context_.mainWindow);
  // Tabs are added in node order, since nodeChosen is taken as a node number.
  for (int node = 0; node < static_cast<int>(set_->size()); ++node)
    tabs_->addFileTab(NameOnly(set_->node(node).path));
  connect(tabs_, &RelateTabBar::nodeChosen, this, [this](int node) { showNode(node); });
  if (context_.mainWindow) context_.mainWindow->addToolBar(Qt::BottomToolBarArea, tabs_);
  tabs_->show();
  if (context_.mdi)
    connect(context_.mdi, &QMdiArea::subWindowActivated, this, &RelatedFiles::formActivated);

  if (QAction* action = context_.treeAction) {
    // The menu item stood for "not available" until a set was open.
    QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
    // Kept so that topClosed() can take exactly this connection off the action, which does not
    // belong to the set.
    treeActionConnection_ = connect(action, &QAction::triggered, this, &RelatedFiles::toggleTree);
    action->setVisible(true);
    action->setEnabled(true);
  }
  // tree_ is still null, so this call creates and places the tree. Without a main window it does
  // nothing, hence the test on the next line.
  toggleTree();
  if (tree_) tree_->selectNode(0);
  showNode(0);
}

void RelatedFiles::wireForm(int node) {
  DataFormWindow* form = this->form(node);
  if (!form) return;
  if (node == 0) form->setClosedHook([this] { topClosed(); });
  // Ctrl+R goes back to the parent while the file is entered from it.
  auto* back = new QAction(form);
  back->setObjectName("relateReturnAction");
  back->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  // Each form of the set has its own Ctrl+R. Limiting the key to the form that has the focus keeps
  // them from clashing in the shared main window.
  back->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(back, &QAction::triggered, this, [this, node] {
    if (!closed_ && set_->node(node).isInRelate) set_->returnToParent(node);
  });
  form->addAction(back);
  if (QAction* find = form->menuAction(3468)) {
    // Takes off every earlier handler of the menu item, so that one choice does not run two
    // actions.
    QObject::disconnect(find, &QAction::triggered, nullptr, nullptr);
    find->setEnabled(!set_->links(node).empty());
    connect(find, &QAction::triggered, this, [this, node] {
      if (closed_ || !this->form(node)) return;
      FindRelateField(*this->form(node), set_->links(node), context_.settings);
    });
  }
}

// Making the subwindow active leads to formActivated(), which only selects the tab and tree node
// and never calls back here, so the two do not loop.
void RelatedFiles::showNode(int node) {
  DataFormWindow* form = this->form(node);
  if (!form || closed_) return;
  auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
  if (sub && context_.mdi) {
    sub->show();
    context_.mdi->setActiveSubWindow(sub);
  }
  form->show();
  if (tabs_) tabs_->selectNode(node);
  if (tree_) tree_->selectNode(node);
}

void RelatedFiles::formActivated(QMdiSubWindow* sub) {
  // Qt reports a null subwindow when none is active any more. A window outside the set matches no
  // node below and leaves the selection as it was.
  if (closed_ || sub == nullptr) return;
  for (int node = 0; node < static_cast<int>(forms_.size()); ++node) {
    if (forms_[static_cast<std::size_t>(node)] && forms_[static_cast<std::size_t>(node)]->parentWidget() == sub) {
      if (tabs_) tabs_->selectNode(node);
      if (tree_) tree_->selectNode(node);
      return;
    }
  }
}

// A visible docked tree is closed, a visible floating one is raised, and a hidden or absent one is
// placed, after being created if needed.
void RelatedFiles::toggleTree() {
  if (closed_ || !context_.mainWindow) return;
  if (tree_ && tree_->isVisible()) {
    if (tree_->docked()) tree_->close();
    else tree_->raise();
    updateTreeAction();
    return;
  }
  if (!tree_) {
    tree_ = new RelateTreeWindow(*set_, *context_.settings, context_.mainWindow);
    tree_->setAttribute(Qt::WA_DeleteOnClose);
    connect(tree_, &RelateTreeWindow::nodeChosen, this, [this](int node) { showNode(node); });
    connect(tree_, &QDockWidget::topLevelChanged, this, [this] { updateTreeAction(); });
    // Covers the tree being closed by its own close button, which does not pass through
    // toggleTree().
    connect(tree_, &QObject::destroyed, this, [this] {
      if (context_.treeAction) context_.treeAction->setText(Tr(1620));
    });
    tree_->markActive(set_->activeNode());
  }
  tree_->place();
  tree_->selectNode(set_->activeNode());
  updateTreeAction();
}

void RelatedFiles::updateTreeAction() {
  if (QAction* action = context_.treeAction) {
    // Deletion on close is deferred, so tree_ can still be set just after close(); isVisible()
    // gives the right text already then.
    const bool docked = tree_ && tree_->isVisible() && tree_->docked();
    action->setText(Tr(docked ? 1622 : 1620));
  }
}

// The order matters. The tree refers to *set_, so it closes before the set is dissolved, and
// closed_ is set before the related forms close, so that the window activations this causes are
// ignored.
void RelatedFiles::topClosed() {
  if (closed_) return;
  if (tree_) tree_->close();
  set_->dissolve();
  closed_ = true;
  // Related forms close only with the top form; none holds a record now.
  for (std::size_t i = forms_.size(); i-- > 1;)
    if (forms_[i]) forms_[i]->closeForm();
  if (tabs_) {
    if (context_.mainWindow) context_.mainWindow->removeToolBar(tabs_);
    tabs_->deleteLater();
  }
  if (QAction* action = context_.treeAction) {
    disconnect(treeActionConnection_);
    action->setText(Tr(1620));
    action->setVisible(false);
    action->setEnabled(false);
  }
}

}  // namespace quendra::app
