/*
 * Moves data entry between a parent form and its child forms: one step down for a RELATE, one step
 * back on return. A session calls its node, and the node passes the call with its own index to the
 * set, which does the work. Files are added first, start() then locks the children, and dissolve()
 * frees the sessions before the forms go. The step down marks the parent as waiting and the child
 * as entered; the step back clears both marks and runs the commands the parent had put aside.
 * These marks and the read-only states have to change together.
 */
#include "entry/relate_hierarchy.h"

#include <algorithm>

#include "checks/check_file_data.h"
#include "checks/process_state.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "entry/run_flags.h"

namespace quendra::entry {

namespace {

// Both separators count, as a path may come from Windows: "C:\data\visit.rec" and
// "/data/visit.rec" both give "visit.rec".
std::string NameOnly(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A position outside the field list, such as -1, gives an empty name instead of a read past the
// list.
std::string FieldName(const core::TDatafileInfo& df, int field) {
  if (field < 0 || field >= static_cast<int>(df.FieldList.size())) return std::string();
  return core::Trim(df.FieldList[static_cast<std::size_t>(field)]->FName);
}

}  // namespace

// --- RelateNode ---

bool RelateNode::relate(const checks::TCheckCmd& cmd, const std::vector<const checks::TCheckCmd*>& rest) {
  return owner_.relate(index_, cmd, rest);
}

// `items` takes the raw pointer before the unique_ptr moves into `owned`. The entry itself stays
// where it is on the heap, so both refer to the same one. It runs after the entries already
// waiting.
void RelateNode::queueLeaveField(int dir, bool leftLastField) {
  auto entry = std::make_unique<checks::TCheckCmd>();
  entry->Kind = checks::cmdLeaveField;
  entry->LeaveDir = static_cast<std::uint8_t>(dir);
  entry->LeftLastField = leftLastField;
  relateQueue.items.push_back(entry.get());
  relateQueue.owned.push_back(std::move(entry));
}

bool RelateNode::inHierarchy() const { return !owner_.dissolved(); }

void RelateNode::returnToParent() { owner_.returnToParent(index_); }

bool RelateNode::interceptClose() { return owner_.interceptClose(index_); }

std::string RelateNode::fileName() const { return NameOnly(path); }

// --- RelateHierarchy ---

// The sessions may be gone already (their forms close first); dissolve()
// is where they let go of the set.
RelateHierarchy::~RelateHierarchy() = default;

// Nodes live on the heap, so the pointer handed to the session stays valid while nodes_ grows.
// Session, executor and form are not owned here and must stay alive as long as the set uses them.
int RelateHierarchy::addFile(const std::string& path, int parent, int registryIndex, EntrySession& session,
                             CommandExecutor& executor, FormView& form) {
  const int index = static_cast<int>(nodes_.size());
  auto n = std::make_unique<RelateNode>(*this, index);
  n->path = path;
  n->parent = parent;
  n->registryIndex = registryIndex;
  n->session = &session;
  n->executor = &executor;
  n->form = &form;
  // Read before start() makes the children read-only; taken later, it would record that passing
  // state as the file's own.
  n->fileReadOnly = session.datafile().IsReadOnly;
  session.setRelate(n.get());
  nodes_.push_back(std::move(n));
  return index;
}

// Making a file editable restores the state it was opened with, not plain writable, so a file
// opened read-only keeps IsReadOnly set.
void RelateHierarchy::setEditable(RelateNode& n, bool editable) {
  if (editable) {
    n.df().IsReadOnly = n.fileReadOnly;
    n.form->setReadOnly(false);
  } else {
    // The form first: a file read-only only for now gets no read-only caption.
    n.form->setReadOnly(true);
    n.df().IsReadOnly = true;
  }
}

void RelateHierarchy::start() {
  for (std::size_t i = 1; i < nodes_.size(); ++i) setEditable(*nodes_[i], false);
  activate(0);
}

// The mark is set first, so relate(), returnToParent() and interceptClose() do nothing if a
// session calls back during the loop. A second call returns at once. The set must hold a top file,
// as nodes_[0] is used without a test.
void RelateHierarchy::dissolve() {
  if (dissolved_) return;
  dissolved_ = true;
  for (std::size_t i = 1; i < nodes_.size(); ++i) {
    RelateNode& n = *nodes_[i];
    if (n.isInRelate) n.session->leaveToParent();
    n.isInRelate = n.relateWaiting = false;
    n.df().IsInRelate = false;
    n.relateQueue = RelateQueue();
    n.df().IsReadOnly = n.fileReadOnly;
    n.form->setReadOnly(false);
    n.session->setRelate(nullptr);
  }
  nodes_[0]->session->setRelate(nullptr);
  nodes_[0]->relateWaiting = false;
  nodes_[0]->relateQueue = RelateQueue();
}

// An index outside the set is ignored. The callback also runs when the node was active already.
void RelateHierarchy::activate(int node) {
  if (node < 0 || node >= static_cast<int>(nodes_.size())) return;
  active_ = node;
  if (activeChanged_) activeChanged_(node);
}

// The top has registry index -1; the test for >= 0 keeps a lookup of -1 from finding it.
int RelateHierarchy::nodeOfRegistry(int registryIndex) const {
  for (const auto& n : nodes_)
    if (n->registryIndex == registryIndex && registryIndex >= 0) return n->index();
  return -1;
}

// With node 0 waiting, node 1 entered but waiting too, and node 2 entered, the first two are
// passed over and 2 is returned.
int RelateHierarchy::enteredNode() const {
  for (const auto& n : nodes_)
    if (n->isInRelate && !n->relateWaiting) return n->index();
  return -1;
}

std::vector<RelateLinkInfo> RelateHierarchy::links(int node) const {
  std::vector<RelateLinkInfo> out;
  const core::TDatafileInfo& df = this->node(node).df();
  if (!df.CheckData) return out;
  const auto& registry = checks::RelationRegistry();
  for (const checks::RelationLink& link : df.CheckData->Relations) {
    RelateLinkInfo info;
    info.fromField = link.FromField;
    info.fromName = FieldName(df, link.FromField);
    info.keyName = FieldName(df, link.KeyField);
    info.childNode = nodeOfRegistry(link.RegistryIndex);
    // A related file without a node still gets its name from the registry. If the index lies
    // outside the registry as well, the name stays empty.
    if (info.childNode >= 0)
      info.childName = NameOnly(this->node(info.childNode).path);
    else if (link.RegistryIndex >= 0 && link.RegistryIndex < static_cast<int>(registry.size()))
      info.childName = NameOnly(registry[static_cast<std::size_t>(link.RegistryIndex)].Path);
    out.push_back(std::move(info));
  }
  return out;
}

std::vector<std::string> RelateHierarchy::relatedPaths() const {
  std::vector<std::string> out;
  for (std::size_t i = 1; i < nodes_.size(); ++i) out.push_back(nodes_[i]->path);
  return out;
}

// Whatever can refuse the step comes before the first change of marks or read-only states, so
// after a false return both files are still in the mode they were in.
bool RelateHierarchy::relate(int from, const checks::TCheckCmd& cmd,
                             const std::vector<const checks::TCheckCmd*>& rest) {
  if (dissolved_) return false;
  RelateNode& parent = node(from);
  const int childIndex = nodeOfRegistry(cmd.RelFileNo);
  if (childIndex < 0) {
    core::ErrorMsg(ui_, core::Format(core::GetText(20108), {cmd.RelFile}));
    return false;
  }
  RelateNode& child = node(childIndex);
  if (child.isInRelate || child.relateWaiting) return false;  // already entered further up

  // 2. The key field in both files.
  core::TDatafileInfo& pdf = parent.df();
  core::TDatafileInfo& cdf = child.df();
  // The key is looked up by name in each file, since its position may differ, say 3 in the parent
  // and 0 in the child. enterFromParent() is given the child's position.
  const int parentKey = pdf.GetFieldNumber(cmd.RelField);
  if (parentKey < 0) {
    core::ErrorMsg(ui_, core::Format(core::GetText(21680), {cmd.RelField, pdf.RecFileName}));
    return false;
  }
  const int childKey = cdf.GetFieldNumber(cmd.RelField);
  if (childKey < 0) {
    core::ErrorMsg(ui_, core::Format(core::GetText(21680), {cmd.RelField, cdf.RecFileName}));
    return false;
  }
  // 3. An empty key leads nowhere.
  const std::string value = core::Trim(pdf.FieldList[static_cast<std::size_t>(parentKey)]->FFieldText);
  if (value.empty()) {
    core::ErrorMsg(ui_, core::Format(core::GetText(21696), {NameOnly(child.path), cmd.RelField}));
    Flags().commandMoved = true;
    return false;
  }
  // 4. The parent record is written now, so the child can refer to it.
  if (!parent.session->writeForRelate()) return false;

  // 5.-7. The parent waits read-only; the child is entered on the key value.
  setEditable(parent, false);
  setEditable(child, true);
  child.oneToOne = cmd.OneToOne;
  // Read after writeForRelate(), so it is the record that is current once the write is done.
  // returnToParent() goes back to it.
  child.relateReturnRecord = pdf.CurRecord;
  child.isInRelate = true;
  cdf.IsInRelate = true;
  parent.relateWaiting = true;
  activate(childIndex);
  if (showForm_) showForm_(childIndex);
  child.session->enterFromParent(childKey, value);

  // 9. What followed the RELATE runs when the child returns. Leave-field
  // entries of a queue that is running now are copied: it is freed after.
  RelateQueue queue;
  // The order of the commands is kept. Those of the check file are held as plain pointers, so they
  // must outlive the queue.
  for (const checks::TCheckCmd* c : rest) {
    if (c->Kind == checks::cmdLeaveField) {
      auto copy = std::make_unique<checks::TCheckCmd>();
      copy->Kind = checks::cmdLeaveField;
      copy->LeaveDir = c->LeaveDir;
      copy->LeftLastField = c->LeftLastField;
      queue.items.push_back(copy.get());
      queue.owned.push_back(std::move(copy));
    } else {
      queue.items.push_back(c);
    }
  }
  parent.relateQueue = std::move(queue);
  return true;
}

// A child that was not entered through RELATE only brings up its parent's form, and one that waits
// itself sends the user to the deepest entered file. Only an entered child that is not waiting
// goes through the full return.
void RelateHierarchy::returnToParent(int childIndex) {
  if (dissolved_) return;
  RelateNode& child = node(childIndex);
  if (child.parent < 0) return;
  RelateNode& parent = node(child.parent);
  if (!child.isInRelate) {
    // Shown through the tab bar or the tree: just the parent's form again.
    activate(parent.index());
    if (showForm_) showForm_(parent.index());
    return;
  }
  if (child.relateWaiting) {
    // A grandchild is being entered: that one has to go back first.
    const int entered = enteredNode();
    if (entered >= 0) {
      activate(entered);
      if (showForm_) showForm_(entered);
    }
    return;
  }
  // A refusal here comes before any change, so the child simply stays entered.
  if (!child.session->saveBeforeReturn()) return;

  child.session->leaveToParent();
  setEditable(child, false);
  child.isInRelate = false;
  child.df().IsInRelate = false;
  parent.relateWaiting = false;
  // The parent must be editable again before its queue runs, as a RELATE in it calls
  // writeForRelate() on this same file.
  setEditable(parent, true);
  activate(parent.index());
  if (showForm_) showForm_(parent.index());
  parent.session->returnToRecord(child.relateReturnRecord);
  parent.form->focusField(parent.session->currentField());
  // Cleared before the queue runs, so that flags left over from the child do not carry over to the
  // parent's commands.
  Flags().exitRequest = false;
  Flags().commandMoved = false;
  // The parent's waiting commands run now; a RELATE among them starts the
  // next child and leaves a new queue behind.
  RelateQueue queue = std::move(parent.relateQueue);
  // The running queue is held in a local variable because relate() may assign a new one to the
  // parent meanwhile, which would free leave-field entries still in use.
  parent.relateQueue = RelateQueue();
  if (!queue.empty()) parent.executor->execQueue(queue.items, CommandBlock::AfterEntry);
}

bool RelateHierarchy::interceptClose(int index) {
  if (dissolved_) return false;
  RelateNode& n = node(index);
  // True even when the child refused to save, since its form has to stay open either way.
  if (n.parent >= 0) {
    returnToParent(index);
    return true;
  }
  const int entered = enteredNode();
  if (entered < 0) return false;
  // The top closes every file of the set: the record being entered in a
  // child must be finished or given up there first.
  core::ErrorMsg(ui_, "A record of " + NameOnly(node(entered).path) +
                          " is being entered from this data file.\r\rGo back to " + NameOnly(n.path) +
                          " first (F10 or Ctrl+R in " + NameOnly(node(entered).path) + ").");
  activate(entered);
  if (showForm_) showForm_(entered);
  return true;
}

// For the names "ID" and "HOUSE" the width is 5: "ID" gets three spaces of padding and then the
// two fixed ones, "HOUSE" just the two.
std::vector<std::string> FindRelateFieldLines(const std::vector<RelateLinkInfo>& links) {
  std::size_t width = 0;
  for (const auto& l : links) width = std::max(width, l.fromName.size());
  std::vector<std::string> out;
  for (const auto& l : links) {
    std::string line = l.fromName + std::string(width - l.fromName.size(), ' ') + "  ";
    out.push_back(line + core::Format(core::GetText(21698), {l.keyName, l.childName}));
  }
  return out;
}

std::vector<std::string> RelateHintLines(const std::vector<RelateLinkInfo>& links) {
  std::vector<std::string> out;
  if (links.empty()) {
    out.push_back(" " + core::GetText(7006));
    return out;
  }
  // Two links give six lines, the last of them empty as well.
  for (const auto& l : links) {
    out.push_back(" " + core::Format(core::GetText(7002), {l.fromName, l.childName}));
    out.push_back(" " + core::Format(core::GetText(7004), {l.keyName}));
    out.push_back(std::string());
  }
  return out;
}

}  // namespace quendra::entry
