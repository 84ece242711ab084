#include "expr/compiled_expression.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/rec/field.h"
#include "core/rec/rec_file.h"
#include "expr/expression_error.h"
#include "expr/literals.h"
#include "expr/missing.h"
#include "expr/parser.h"

namespace quendra::expr {
namespace {

using NameKind = DataFileResolver::NameKind;

// More kinds of values than this in one run is unusual; later trees are
// built for their record and dropped.
constexpr std::size_t kMaxTrees = 16;

struct SpecialSlot {
  NameKind kind;
  TExpression* node;
};

// A tree built for one combination of field value kinds, with its field
// nodes (in the order the text names them) to put each record's values into.
struct Tree {
  std::vector<SnapshotKind> kinds;
  std::vector<TExpression*> fieldNodes;
  std::vector<SpecialSlot> specials;
  int constantMissing = 0;  // "." literals of the text
  // The failure of reading it as a Boolean when no record value led to it
  // (so every record of these kinds fails the same way).
  std::optional<EExpression> booleanFailure;
  IValue root;
};

void WatchNode(TExpression* node, SnapshotKind kind) {
  if (node && kind != SnapshotKind::Missing) static_cast<TValueLiteral*>(node)->Watch();
}

}  // namespace

struct CompiledExpression::Impl {
  Impl(std::string t, DataFileResolver* r)
      : text(std::move(t)), resolver(r), df(r ? r->Datafile() : nullptr) {}

  std::string text;
  DataFileResolver* resolver;  // null: no names beyond the engine's own
  const core::TDatafileInfo* df;
  int parses = 0;

  // Known after the first tree is built: the fields the text names, in order.
  bool fieldsKnown = false;
  std::vector<int> slotFields;
  // Set once a name is met whose node depends on more than the field values.
  bool isVolatile = false;
  std::vector<Tree> trees;
  IValue unkept;  // the last tree that was not kept

  // The values of the current record.
  const char* record = nullptr;  // null: the fields' FFieldText
  std::vector<std::uint32_t> dataPos;
  std::vector<std::string> fieldScratch;
  bool hasCrypt = false;
  std::vector<Snapshot> values;
  std::vector<SnapshotKind> kinds;

  // What the last Evaluate gave.
  const TExpression* root = nullptr;
  Tree* tree = nullptr;  // null: a tree that is not kept
  std::optional<EExpression> failure;

  const TExpression& Done(const TExpression& r, Tree* t) {
    root = &r;
    tree = t;
    return r;
  }

  std::string_view FieldText(int n);
  const TExpression& Run();
  const TExpression& Build();
  void Bind(Tree& tree);
};

namespace {

// Gives field nodes made from the current values and notes which nodes are to
// receive later records' values; everything else goes to the data file resolver.
class SlotResolver : public Resolver {
 public:
  SlotResolver(CompiledExpression::Impl& impl, Tree& tree) : impl_(impl), tree_(tree) {}

  IValue Resolve(const std::string& name, ParamsPtr& params) override {
    if (!impl_.resolver) return nullptr;
    DataFileResolver& inner = *impl_.resolver;
    NameKind kind = inner.KindOfName(name);
    switch (kind) {
      case NameKind::Function:
        return inner.Resolve(name, params);
      case NameKind::RecordNumber:
      case NameKind::RecordCount:
      case NameKind::Today:
      case NameKind::Now: {
        IValue node = inner.Resolve(name, params);
        if (node) {
          tree_.specials.push_back({kind, node.get()});
          static_cast<TValueLiteral*>(node.get())->Watch();
        }
        return node;
      }
      case NameKind::Field: {
        // Parameters after a field name are read and then dropped by the
        // parser, field nodes in them with it: such a tree cannot be kept.
        if (params) sawVolatile = true;
        int n = inner.FieldNumber(name);
        const core::TeField& f = *impl_.df->FieldList[static_cast<std::size_t>(n)];
        Snapshot s = ClassifySnapshot(f.Felttype, f.FLength, f.FNumDecimals, impl_.FieldText(n));
        fields.push_back(n);
        tree_.kinds.push_back(s.kind);
        IValue node = SnapshotNode(s);
        WatchNode(node.get(), s.kind);
        tree_.fieldNodes.push_back(node.get());
        return node;
      }
      case NameKind::Volatile:
        break;
    }
    sawVolatile = true;
    return inner.Resolve(name, params);
  }

  std::vector<int> fields;
  bool sawVolatile = false;

 private:
  CompiledExpression::Impl& impl_;
  Tree& tree_;
};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

}  // namespace

// The text ReadNextRecord would put into field n: FFieldText itself, or the
// trimmed stored text straight from the record bytes.
std::string_view CompiledExpression::Impl::FieldText(int n) {
  const core::TeField& f = *df->FieldList[static_cast<std::size_t>(n)];
  if (!record || f.Felttype == core::ftQuestion) return f.FFieldText;
  std::uint32_t pos = dataPos[static_cast<std::size_t>(n)];
  std::uint32_t length = f.FLength;
  constexpr std::uint32_t kLine = core::kRecLineLength;
  if (pos % kLine + length <= kLine) return Trimmed({record + pos + 3 * (pos / kLine), length});
  // The value runs over a line end ("!" CR LF): join its pieces.
  std::string& joined = fieldScratch[static_cast<std::size_t>(n)];
  joined.clear();
  for (std::uint32_t done = 0; done < length;) {
    std::uint32_t at = pos + done;
    std::uint32_t take = std::min(length - done, kLine - at % kLine);
    joined.append(record + at + 3 * (at / kLine), take);
    done += take;
  }
  return Trimmed(joined);
}

const TExpression& CompiledExpression::Impl::Run() {
  if (isVolatile) {
    ++parses;
    root = nullptr;
    unkept = CreateExpression(text, resolver);
    return Done(*unkept, nullptr);
  }
  if (fieldsKnown) {
    for (std::size_t i = 0; i < slotFields.size(); ++i) {
      const core::TeField& f = *df->FieldList[static_cast<std::size_t>(slotFields[i])];
      values[i] = ClassifySnapshot(f.Felttype, f.FLength, f.FNumDecimals, FieldText(slotFields[i]));
      kinds[i] = values[i].kind;
    }
    for (Tree& tree : trees) {
      if (tree.kinds == kinds) {
        Bind(tree);
        return Done(*tree.root, &tree);
      }
    }
  }
  return Build();
}

// Builds the tree for the current values exactly as CreateExpression would
// (same nodes, counters and errors) and keeps it when it can serve again.
const TExpression& CompiledExpression::Impl::Build() {
  Tree tree;
  SlotResolver slots(*this, tree);
  ++parses;
  root = nullptr;
  try {
    tree.root = CreateExpression(text, &slots);
  } catch (...) {
    if (slots.sawVolatile) isVolatile = true;
    throw;
  }
  bool sameFields = !fieldsKnown || slots.fields == slotFields;
  if (slots.sawVolatile || !sameFields) {
    isVolatile = true;
    unkept = std::move(tree.root);
    return Done(*unkept, nullptr);
  }
  int missingFields = 0;
  for (SnapshotKind k : tree.kinds)
    if (k == SnapshotKind::Missing) ++missingFields;
  tree.constantMissing = Missing().MissingLiterals - missingFields;
  if (!fieldsKnown) {
    fieldsKnown = true;
    slotFields = slots.fields;
    values.resize(slotFields.size());
    kinds.resize(slotFields.size());
  }
  if (trees.size() >= kMaxTrees) {
    unkept = std::move(tree.root);
    return Done(*unkept, nullptr);
  }
  trees.push_back(std::move(tree));
  return Done(*trees.back().root, &trees.back());
}

// Puts the current values (classified into `values`) into a kept tree and
// sets the missing-value counters as building it anew would.
void CompiledExpression::Impl::Bind(Tree& tree) {
  ResetMissingCounters();
  int missingFields = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const Snapshot& v = values[i];
    TExpression* node = tree.fieldNodes[i];
    switch (v.kind) {
      case SnapshotKind::Missing:
        ++missingFields;
        break;
      case SnapshotKind::String:
        static_cast<TStringLiteral*>(node)->Set(v.text);
        break;
      case SnapshotKind::Integer:
        static_cast<TIntegerLiteral*>(node)->Set(v.integer);
        break;
      case SnapshotKind::Float:
        static_cast<TFloatLiteral*>(node)->Set(v.number);
        break;
      case SnapshotKind::Boolean:
        static_cast<TBooleanLiteral*>(node)->Set(v.boolean);
        break;
      case SnapshotKind::Date:
        static_cast<TDateLiteral*>(node)->Set(v.number);
        break;
      case SnapshotKind::NoValue:
      case SnapshotKind::NotNumeric:
      case SnapshotKind::TooLarge:
        break;  // a tree with these kinds fails to build and is never kept
    }
  }
  for (const SpecialSlot& s : tree.specials) {
    double value = resolver->SpecialValue(s.kind);
    if (s.kind == NameKind::RecordNumber || s.kind == NameKind::RecordCount)
      static_cast<TIntegerLiteral*>(s.node)->Set(static_cast<int>(value));
    else
      static_cast<TDateLiteral*>(s.node)->Set(value);
  }
  MissingCounters& counters = Missing();
  counters.RefCount = static_cast<int>(values.size());
  counters.MissingRefCount = missingFields;
  counters.MissingLiterals = tree.constantMissing + missingFields;
  counters.MissingSeen = counters.MissingPropagation && counters.MissingLiterals > 0;
}

CompiledExpression::CompiledExpression(std::string text)
    : impl_(std::make_unique<Impl>(std::move(text), nullptr)) {}

CompiledExpression::CompiledExpression(std::string text, DataFileResolver& resolver)
    : impl_(std::make_unique<Impl>(std::move(text), &resolver)) {
  impl_->trees.reserve(kMaxTrees);  // trees never move: ReadBoolean keeps a pointer
  if (const core::TDatafileInfo* df = impl_->df) {
    std::uint32_t pos = 0;
    impl_->dataPos.resize(df->FieldList.size());
    impl_->fieldScratch.resize(df->FieldList.size());
    for (std::size_t i = 0; i < df->FieldList.size(); ++i) {
      const core::TeField& f = *df->FieldList[i];
      impl_->dataPos[i] = pos;
      if (f.Felttype == core::ftQuestion) continue;
      pos += f.FLength;
      if (f.Felttype == core::ftCrypt) impl_->hasCrypt = true;
    }
  }
}

CompiledExpression::~CompiledExpression() = default;

const TExpression& CompiledExpression::Evaluate() {
  impl_->record = nullptr;
  return impl_->Run();
}

const TExpression& CompiledExpression::Evaluate(core::TDatafileInfo& df, const char* record) {
  Impl& impl = *impl_;
  if (!impl.df || &df != impl.df) throw std::logic_error("CompiledExpression: not the resolver's data file");
  // Encrypted values and volatile names need every field filled.
  auto fromFields = [&]() -> const TExpression& {
    core::FieldsFromRecord(df, record);
    impl.record = nullptr;
    return impl.Run();
  };
  if (impl.isVolatile || (impl.hasCrypt && !df.Key.empty())) return fromFields();
  impl.record = record;
  try {
    const TExpression& root = impl.Run();
    impl.record = nullptr;
    if (!impl.isVolatile) return root;
  } catch (...) {
    impl.record = nullptr;
    if (!impl.isVolatile) throw;
  }
  // The text turned out to need the fields themselves: read this record again.
  return fromFields();
}

const EExpression* CompiledExpression::ReadBoolean(bool& result) {
  Impl& impl = *impl_;
  if (!impl.root) throw std::logic_error("CompiledExpression: nothing evaluated");
  if (impl.tree && impl.tree->booleanFailure) return &*impl.tree->booleanFailure;
  std::uint64_t reads = WatchedReads();
  try {
    result = impl.root->AsBoolean();
    return nullptr;
  } catch (const EExpression& e) {
    if (impl.tree && WatchedReads() == reads) {
      impl.tree->booleanFailure = e;
      return &*impl.tree->booleanFailure;
    }
    impl.failure = e;
    return &*impl.failure;
  }
}

const std::string& CompiledExpression::Text() const {
  return impl_->text;
}

int CompiledExpression::Parses() const {
  return impl_->parses;
}

}  // namespace quendra::expr
