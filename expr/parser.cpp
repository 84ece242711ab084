/*
 * Parses expression text into a tree of nodes by recursive descent, without a separate token pass.
 * ParseLevel calls itself for each tighter precedence level until ParseFactor reads an operand,
 * which may lead back to the loosest level through brackets or parameters. All methods share the
 * read position pos_, and the depth and node counters bound recursion and tree size. Errors throw
 * at once and abandon the parse. Evaluation happens later, when the returned root is read.
 */
#include "expr/parser.h"

#include <charconv>
#include <cstring>

#include "core/rec/field.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "expr/builtin_functions.h"
#include "expr/expression_error.h"
#include "expr/literals.h"
#include "expr/missing.h"
#include "expr/operators.h"

namespace quendra::expr {
namespace {

constexpr std::size_t kMaxNumberLength = 28;
constexpr std::size_t kMaxHexDigits = 255;
constexpr std::size_t kMaxStringLength = 255;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsWordChar(char c) {
  return IsLetter(c) || IsDigit(c) || c == '_';
}
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Ordered from loosest to tightest binding; Next steps through the levels by adding 1, so the
// order must stay.
enum class Level { Relational, Simple, Term, Power };

// AND binds like * and OR like +, both tighter than comparisons. So a = 1 AND b = 2 groups as (a =
// (1 AND b)) = 2, and comparisons joined by AND need brackets.
bool InLevel(Level level, Op op) {
  switch (level) {
    case Level::Relational:
      return IsRelational(op);
    case Level::Simple:
      return op == Op::opPlus || op == Op::opMinus || op == Op::opOr || op == Op::opXor;
    case Level::Term:
      return op == Op::opMult || op == Op::opDivide || op == Op::opDiv || op == Op::opMod ||
             op == Op::opAnd || op == Op::opShl || op == Op::opShr;
    case Level::Power:
      return op == Op::opExp;
  }
  return false;
}

class Parser {
 public:
  Parser(std::string_view text, Resolver* resolver) : s_(text), resolver_(resolver) {}

  IValue ParseAll() {
    IValue root = ParseLevel(Level::Relational);
    SkipSpaces();
    // Parsing stops at the first character that continues nothing, such as the 3 in "2 3" or an
    // unmatched bracket, and that character is named in the error.
    if (pos_ < s_.size()) ThrowText(23060, {std::string(1, s_[pos_])});
    return root;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  Resolver* resolver_;
  int depth_ = 0;
  int nodes_ = 0;

  bool AtEnd() const { return pos_ >= s_.size(); }

  // Control characters count as spaces, but NUL does not.
  void SkipSpaces() {
    while (pos_ < s_.size() && s_[pos_] >= 1 && s_[pos_] <= 32) ++pos_;
  }

  template <typename T, typename... Args>
  IValue Make(Args&&... args) {
    if (++nodes_ > kMaxNodes) ThrowPlain("Expression too long");
    return std::make_unique<T>(std::forward<Args>(args)...);
  }

  // Counts nested factors and parameter lists, which bounds the recursion on the call stack. When
  // the constructor throws, the destructor does not run and depth stays raised, which is harmless
  // only because the whole parse ends there.
  struct DepthGuard {
    explicit DepthGuard(int& d) : depth(d) {
      if (++depth > kMaxNesting) ThrowPlain("Expression nested too deeply");
    }
    ~DepthGuard() { --depth; }
    int& depth;
  };

  // A word operator: up to 4 word characters; 2 or 3 of them that begin
  // NOT, DIV, MOD, AND, SHL, SHR, OR or XOR select that operator.
  bool ReadWordOperator(Op& op) {
    static const struct {
      const char* name;
      Op op;
    } kWords[] = {{"NOT", Op::opNot}, {"DIV", Op::opDiv}, {"MOD", Op::opMod}, {"AND", Op::opAnd},
                  {"SHL", Op::opShl}, {"SHR", Op::opShr}, {"OR", Op::opOr},   {"XOR", Op::opXor}};
    char word[4];
    std::size_t n = 0;
    // Up to four characters are looked at so that a longer word is recognised as such: "ANDY"
    // gives n = 4 and is left to be read as a name.
    while (n < 4 && pos_ + n < s_.size() && IsWordChar(s_[pos_ + n])) {
      word[n] = Upper(s_[pos_ + n]);
      ++n;
    }
    if (n != 2 && n != 3) return false;
    // The first match wins, so table order matters: "SH" selects SHL, not SHR. "OR" cannot match
    // "ORD", because the table word must be at least as long as the input.
    for (const auto& w : kWords) {
      if (std::strlen(w.name) >= n && std::memcmp(w.name, word, n) == 0) {
        op = w.op;
        pos_ += n;
        return true;
      }
    }
    return false;
  }

  // Reads an operator at the current position; false (position unchanged)
  // when there is none.
  bool ReadOperator(Op& op) {
    if (AtEnd()) return false;
    char c = s_[pos_];
    char next = pos_ + 1 < s_.size() ? s_[pos_ + 1] : '\0';
    switch (c) {
      case '*':
        op = Op::opMult;
        break;
      case '+':
        op = Op::opPlus;
        break;
      case '-':
        op = Op::opMinus;
        break;
      case '/':
        op = Op::opDivide;
        break;
      case '=':
        op = Op::opEq;
        break;
      case '^':
        op = Op::opExp;
        break;
      case '<':
        if (next == '=') {
          op = Op::opLTE;
          ++pos_;
        } else if (next == '>') {
          op = Op::opNEq;
          ++pos_;
        } else {
          op = Op::opLT;
        }
        break;
      case '>':
        if (next == '=') {
          op = Op::opGTE;
          ++pos_;
        } else {
          op = Op::opGT;
        }
        break;
      default:
        // strchr also finds the terminating NUL of its string, so a NUL in the text has to be
        // excluded first.
        if (c != '\0' && std::strchr("ADMNOSXadmnosx", c) != nullptr) return ReadWordOperator(op);
        return false;
    }
    ++pos_;
    return true;
  }

  Level Next(Level level) { return static_cast<Level>(static_cast<int>(level) + 1); }

  // Operators of one level group from the left: 10 - 3 - 2 is (10 - 3) - 2 = 5, and 2 ^ 3 ^ 2 is
  // (2 ^ 3) ^ 2 = 64.
  IValue ParseLevel(Level level) {
    IValue left = level == Level::Power ? ParseFactor() : ParseLevel(Next(level));
    for (;;) {
      SkipSpaces();
      if (AtEnd() || s_[pos_] == ')' || s_[pos_] == ',') break;
      std::size_t save = pos_;
      Op op;
      if (!ReadOperator(op) || !InLevel(level, op)) {
        // An operator of another level is put back for the caller. In 1 * 2 + 3 the Term level
        // reads + and returns it, and the Simple level reads it again.
        pos_ = save;
        break;
      }
      IValue right = level == Level::Power ? ParseFactor() : ParseLevel(Next(level));
      if (IsRelational(op))
        left = Make<TRelationalOp>(op, std::move(left), std::move(right));
      else
        left = Make<TBinaryOp>(op, std::move(left), std::move(right));
    }
    return left;
  }

  IValue ParseFactor() {
    DepthGuard guard(depth_);
    SkipSpaces();
    if (AtEnd() || s_[pos_] == ')' || s_[pos_] == ',') ThrowPlain("Unexpected end of factor");
    char c = s_[pos_];
    // Word operators are tried before names, since both start with letters. A name such as "DATE"
    // fails ReadOperator and goes on to ParseName.
    if (c != '\0' &&
        (std::strchr("*+-/=^<>", c) != nullptr || std::strchr("ADMNOSXadmnosx", c) != nullptr)) {
      std::size_t save = pos_;
      Op op;
      if (ReadOperator(op)) {
        if (op == Op::opNot || op == Op::opPlus || op == Op::opMinus) {
          // The operand is a single factor, so a sign or NOT binds tighter than any binary
          // operator: -2 ^ 2 is (-2) ^ 2.
          IValue operand = ParseFactor();
          return Make<TUnaryOp>(op, std::move(operand));
        }
        ThrowText(23046, {OpName(op)});
      }
      pos_ = save;
    }
    if (c == '(') {
      ++pos_;
      SkipSpaces();
      if (AtEnd()) ThrowText(23048);
      IValue inner = ParseLevel(Level::Relational);
      SkipSpaces();
      if (AtEnd() || s_[pos_] != ')') throw EExpression(23050, " " + core::GetText(23050));
      ++pos_;
      return inner;
    }
    if (IsDigit(c)) return ParseNumber();
    if (c == '$') return ParseHex();
    if (c == '\'') return ParseText();
    // A number cannot begin with a point: ".5" gives a missing literal and then fails on the 5.
    if (c == '.') {
      ++pos_;
      return Make<TMissingLiteral>();
    }
    if (IsLetter(c) || c == '_') return ParseName();
    ThrowText(23058);
  }

  IValue ParseNumber() {
    std::size_t start = pos_;
    bool dot = false, exponent = false;
    while (!AtEnd()) {
      char c = s_[pos_];
      if (IsDigit(c)) {
        ++pos_;
      } else if (c == '.') {
        if (dot || exponent) ThrowText(23036);
        dot = true;
        ++pos_;
      } else if (c == 'e' || c == 'E') {
        if (exponent) ThrowText(23036);
        exponent = true;
        ++pos_;
        // Only a minus sign is accepted in an exponent, so "1E+5" is an error.
        if (!AtEnd() && s_[pos_] == '-') ++pos_;
        if (AtEnd() || !IsDigit(s_[pos_])) ThrowText(23036);
      } else {
        break;
      }
      if (pos_ - start > kMaxNumberLength) ThrowText(23036);
    }
    const char* first = s_.data() + start;
    const char* last = s_.data() + pos_;
    if (!dot && !exponent) {
      int value = 0;
      // The sign is a separate operator, so 2147483648 is out of range even after a minus;
      // -2147483648 can be written as $80000000.
      auto r = std::from_chars(first, last, value);
      if (r.ec != std::errc() || r.ptr != last) ThrowText(23036);
      return Make<TIntegerLiteral>(value);
    }
    double value = 0;
    auto r = std::from_chars(first, last, value, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != last) ThrowText(23036);
    return Make<TFloatLiteral>(value);
  }

  IValue ParseHex() {
    ++pos_;  // '$'
    std::size_t start = pos_;
    while (!AtEnd() && IsWordChar(s_[pos_])) {
      ++pos_;
      if (pos_ - start > kMaxHexDigits) ThrowText(23042);
    }
    // Leading zeros are dropped but the last digit stays, so "$000" is still 0. Values are read as
    // unsigned 32-bit and reinterpreted: $FFFFFFFF becomes -1, and a ninth significant digit
    // fails.
    std::string_view digits = s_.substr(start, pos_ - start);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    unsigned value = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size())
      ThrowText(23044);
    return Make<TIntegerLiteral>(static_cast<int>(value));
  }

  IValue ParseText() {
    ++pos_;  // opening quote
    std::string text;
    for (;;) {
      if (AtEnd()) ThrowText(23038);
      char c = s_[pos_++];
      // A doubled quote stands for one quote in the text, so 'it''s' reads as it's; a single one
      // ends it.
      if (c == '\'') {
        if (AtEnd() || s_[pos_] != '\'') break;
        ++pos_;
      }
      text += c;
      if (text.size() > kMaxStringLength) ThrowText(23040);
    }
    // Quoted text that is a valid date becomes a Float-typed date literal instead of a String,
    // which changes how operators treat it.
    if (text.size() == 10) {
      std::string date = text;
      if (core::IsValidDate(date, core::ftDateDMY))
        return Make<TDateLiteral>(core::DateTextToValue(date, core::ftDateDMY));
    }
    return Make<TStringLiteral>(std::move(text));
  }

  IValue ParseName() {
    std::string name;
    while (!AtEnd() && IsWordChar(s_[pos_])) name += Upper(s_[pos_++]);
    if (name == "TRUE") return Make<TBooleanLiteral>(true);
    if (name == "FALSE") return Make<TBooleanLiteral>(false);

    // Stays null when no bracket follows the name, which tells a plain name from a call. Empty
    // brackets fail, because ParseLevel needs a factor.
    ParamsPtr params;
    SkipSpaces();
    if (!AtEnd() && s_[pos_] == '(') {
      ++pos_;
      DepthGuard guard(depth_);
      params = std::make_unique<TParameterList>();
      for (;;) {
        params->items.push_back(ParseLevel(Level::Relational));
        SkipSpaces();
        if (!AtEnd() && s_[pos_] == ',') {
          ++pos_;
          continue;
        }
        if (!AtEnd() && s_[pos_] == ')') {
          ++pos_;
          break;
        }
        ThrowText(23052);
      }
    }

    // Built-in names come first, so the resolver cannot replace them.
    IValue node = ResolveBuiltin(name, params);
    if (!node && resolver_) node = resolver_->Resolve(name, params);
    if (!node) ThrowText(23054, {name});
    // This node was not created through Make, so it is counted here.
    if (++nodes_ > kMaxNodes) ThrowPlain("Expression too long");
    if (!node->ParamsValid()) ThrowText(23056, {name});
    return node;
  }
};

}  // namespace

IValue CreateExpression(std::string_view text, Resolver* resolver) {
  // Must come before parsing, because literals and names update the counters while the tree is
  // being built.
  ResetMissingCounters();
  Parser parser(text, resolver);
  return parser.ParseAll();
}

}  // namespace quendra::expr
