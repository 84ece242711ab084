#pragma once
// A set of related data files entered together: the file the user opened
// (the top) and every child file its RELATE commands lead to, each in its own
// form. The set decides the RELATE step into a child (filtered on the key
// value of the parent), keeps the parent's remaining commands in a queue
// while the child is entered, and goes back to the parent record. Children
// stay read-only except while entered through RELATE.
//
//   RelateHierarchy set(ui);
//   set.addFile(topPath, -1, -1, topSession, topExecutor, topForm);   // node 0
//   set.addFile(childPath, 0, registryIndex, childSession, childExecutor, childForm);
//   set.start();   // after every session has begun

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checks/check_cmd.h"
#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "entry/command_executor.h"
#include "entry/entry_session.h"
#include "entry/relate_member.h"

namespace quendra::entry {

class RelateHierarchy;

// The commands of a parent that wait for its child's return: commands of its
// check file, and leave-field entries made for it (owned here).
struct RelateQueue {
  std::vector<const checks::TCheckCmd*> items;
  std::vector<std::unique_ptr<checks::TCheckCmd>> owned;
  bool empty() const { return items.empty(); }
};

// One data file of the set.
class RelateNode : public RelateMember {
 public:
  RelateNode(RelateHierarchy& owner, int index) : owner_(owner), index_(index) {}

  std::string path;
  int parent = -1;         // node of the declaring file; -1 for the top
  int registryIndex = -1;  // index in the relation registry; -1 for the top
  EntrySession* session = nullptr;
  CommandExecutor* executor = nullptr;
  FormView* form = nullptr;
  bool fileReadOnly = false;        // opened read-only: never entered for writing
  bool isInRelate = false;          // entered from its parent through RELATE
  bool relateWaiting = false;       // a parent whose child is being entered
  bool oneToOne = false;            // entered through a one-to-one RELATE
  std::int32_t relateReturnRecord = 0;  // the parent's record when entered
  RelateQueue relateQueue;

  core::TDatafileInfo& df() const { return session->datafile(); }
  int index() const { return index_; }

  // RelateMember
  bool relate(const checks::TCheckCmd& cmd, const std::vector<const checks::TCheckCmd*>& rest) override;
  bool waitingForChild() const override { return relateWaiting; }
  void queueLeaveField(int dir, bool leftLastField) override;
  bool inHierarchy() const override;
  bool oneToOneChild() const override { return isInRelate && oneToOne && parent >= 0; }
  void returnToParent() override;
  bool interceptClose() override;
  std::string fileName() const override;

 private:
  RelateHierarchy& owner_;
  int index_;
};

// One RELATE of a file, as the relate tree and "Find relate field" show it.
struct RelateLinkInfo {
  int fromField = -1;        // field whose block holds the RELATE
  std::string fromName;      // its name
  std::string keyName;       // the key field
  std::string childName;     // the related file's name, without folder
  int childNode = -1;
};

class RelateHierarchy {
 public:
  explicit RelateHierarchy(core::Interaction& ui) : ui_(ui) {}
  RelateHierarchy(const RelateHierarchy&) = delete;
  RelateHierarchy& operator=(const RelateHierarchy&) = delete;
  ~RelateHierarchy();

  // Adds a file and hands its session the set; the first file is the top.
  // Returns the node index.
  int addFile(const std::string& path, int parent, int registryIndex, EntrySession& session,
              CommandExecutor& executor, FormView& form);
  // Every child becomes read-only; the top is the active file.
  void start();
  // The top closes: every file leaves the set and gets its own read-only
  // state back (the forms close after this).
  void dissolve();
  bool dissolved() const { return dissolved_; }

  // The window shows a node's form (RELATE, return, tab or tree choice).
  void setShowForm(std::function<void(int node)> show) { showForm_ = std::move(show); }
  // The active relate file changed (the tree marks it).
  void setActiveChanged(std::function<void(int node)> changed) { activeChanged_ = std::move(changed); }

  std::size_t size() const { return nodes_.size(); }
  RelateNode& node(int i) { return *nodes_.at(static_cast<std::size_t>(i)); }
  const RelateNode& node(int i) const { return *nodes_.at(static_cast<std::size_t>(i)); }
  int activeNode() const { return active_; }
  // Makes a node the active relate file (ActivateRelateFile).
  void activate(int node);
  // The node opened for a registry index, or -1.
  int nodeOfRegistry(int registryIndex) const;
  // The node being entered deepest down (the active file of the user's work),
  // or -1 when no child is entered.
  int enteredNode() const;
  // The RELATE links of a node, in reading order.
  std::vector<RelateLinkInfo> links(int node) const;
  // Every path of the set after the top (for the list backup).
  std::vector<std::string> relatedPaths() const;

  // The steps behind RelateNode.
  bool relate(int from, const checks::TCheckCmd& cmd, const std::vector<const checks::TCheckCmd*>& rest);
  void returnToParent(int child);
  bool interceptClose(int node);

 private:
  void setEditable(RelateNode& n, bool editable);

  core::Interaction& ui_;
  std::vector<std::unique_ptr<RelateNode>> nodes_;
  std::function<void(int)> showForm_;
  std::function<void(int)> activeChanged_;
  int active_ = 0;
  bool dissolved_ = false;
};

// The lines of "Find relate field": the field holding each RELATE, padded
// to the longest such name, two spaces and "relate via %s to %s" (21698).
std::vector<std::string> FindRelateFieldLines(const std::vector<RelateLinkInfo>& links);

// The lines the relate tree's hint shows for a node: for each link " " +
// "Relates in %s to %s" (7002), " " + "via keyfield %s" (7004) and an empty
// line; " " + "Has no relates" (7006) for a file without links.
std::vector<std::string> RelateHintLines(const std::vector<RelateLinkInfo>& links);

}  // namespace quendra::entry
