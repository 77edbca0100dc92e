// Scripts: lines of assignments and expressions, with conditions and loops.

#include <utility>

#include "expr/evaluator.h"
#include "expr/scanner.h"
#include "foundation/session.h"
#include "platform/error.h"

namespace rvx {
namespace {

enum class LineKind { Comment, Stop, If, ElseIf, Else, End, While, EndLoop, Break, Expression };

constexpr std::pair<std::string_view, LineKind> kKeywords[] = {
    {"if", LineKind::If},       {"elseif", LineKind::ElseIf},   {"else", LineKind::Else},   {"end", LineKind::End},
    {"while", LineKind::While}, {"endloop", LineKind::EndLoop}, {"break", LineKind::Break},
};

struct Line {
  LineKind kind;
  /// The condition of a keyword, or what is assigned.
  std::string expression;
  /// Empty unless the line assigns.
  std::string variable;
  /// Filled when the line first runs, for the further rounds of a loop.
  Program program;
};

Line ReadLine(std::string_view text) {
  if (text.empty()) return {LineKind::Comment};
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  if (text.starts_with("//")) return {LineKind::Comment};
  if (text.starts_with('{')) return {LineKind::Stop};
  const std::string_view first_word = text.substr(0, text.find(' '));
  for (const auto& [keyword, kind] : kKeywords) {
    if (SameText(first_word, keyword)) return {kind, Trim(text.substr(keyword.size()))};
  }
  const std::size_t assignment = FindOutsideLiterals(text, ":=");
  if (assignment == std::string_view::npos) return {LineKind::Expression, std::string(text)};
  return {LineKind::Expression, std::string(text.substr(assignment + 2)), Trim(text.substr(0, assignment))};
}

}  // namespace

/// One run of a script. Loops nest. Condition chains do not, and stored scripts rely on that.
class Script {
 public:
  Script(TEVAL& evaluator, const StringList& lines) : evaluator_(evaluator) {
    for (const std::string& line : lines) lines_.push_back(ReadLine(line));
  }

  void Run(int first_line) {
    if (first_line < 0) throw Exception("There is no line " + std::to_string(first_line));
    for (current_ = first_line; current_ < lines_.size() && lines_[current_].kind != LineKind::Stop; ++current_) {
      RunLine(lines_[current_]);
    }
  }

 private:
  void RunLine(Line& line) {
    switch (line.kind) {
      case LineKind::If:
        matched_ = active_ = Holds(line);
        break;
      case LineKind::ElseIf:
      case LineKind::Else:
        active_ = !matched_ && !active_ && (line.kind == LineKind::Else || Holds(line));
        matched_ = matched_ || active_;
        break;
      case LineKind::End:
        return CloseChain();
      case LineKind::While:
        return EnterLoop(line);
      case LineKind::EndLoop:
        return RepeatLoop();
      case LineKind::Break:
        if (active_) LeaveLoop();
        break;
      case LineKind::Expression:
        if (active_) RunExpression(line);
        break;
      case LineKind::Comment:
      case LineKind::Stop:
        break;
    }
  }

  void CloseChain() {
    active_ = true;
    matched_ = false;
  }

  void EnterLoop(Line& head) {
    if (active_ && Holds(head)) {
      loops_.push_back(current_);
    } else {
      current_ = FindEndLoop();
    }
  }

  void RepeatLoop() {
    const std::size_t head = PopLoop();
    if (!Holds(lines_[head])) return;
    loops_.push_back(head);
    current_ = head;
  }

  void LeaveLoop() {
    CloseChain();
    // Outside every loop nothing pairs the lines ahead, and the first endloop finds no loop to leave.
    const std::size_t foot = loops_.empty() ? FindLine(LineKind::EndLoop) : FindEndLoop();
    // A line that ends the script counts on the way out as well.
    for (; current_ < foot; ++current_) {
      if (lines_[current_].kind == LineKind::Stop) current_ = lines_.size();
    }
    if (current_ < lines_.size()) PopLoop();
  }

  std::size_t PopLoop() {
    if (loops_.empty()) throw Exception("endloop without while");
    const std::size_t head = loops_.back();
    loops_.pop_back();
    return head;
  }

  /// The first line of that kind after the current line, or the number of lines.
  std::size_t FindLine(LineKind kind) const {
    std::size_t i = current_ + 1;
    while (i < lines_.size() && lines_[i].kind != kind) ++i;
    return i;
  }

  /// The first endloop after the current line that closes no loop after it, or the number of lines.
  std::size_t FindEndLoop() const {
    std::size_t inner_loops = 0;
    for (std::size_t i = current_ + 1; i < lines_.size(); ++i) {
      if (lines_[i].kind == LineKind::While) ++inner_loops;
      if (lines_[i].kind == LineKind::EndLoop && inner_loops-- == 0) return i;
    }
    return lines_.size();
  }

  void RunExpression(Line& line) {
    if (evaluator_.SetProgress) evaluator_.SetProgress("Evaluating Line " + std::to_string(current_));
    Evaluate(line);
    if (evaluator_.SetProgress) evaluator_.SetProgress("");
    if (evaluator_.Value.starts_with("@error*")) throw Exception(evaluator_.Value);
    evaluator_.RegisterVar(line.variable, evaluator_.ExpressionType, evaluator_.Value);
  }

  bool Holds(Line& line) {
    Evaluate(line);
    return evaluator_.Value == kTrue;
  }

  void Evaluate(Line& line) {
    const bool strict = evaluator_.raiseonactionerr;
    const std::string& action_error = evaluator_.gf.ErrorInActionExecution;
    if (strict && !action_error.empty()) throw Exception(action_error);
    if (!evaluator_.Evaluate(line.expression, line.program) && strict) throw Exception("");
  }

  TEVAL& evaluator_;
  std::vector<Line> lines_;
  std::size_t current_ = 0;
  /// The while lines of the running loops, the innermost last.
  std::vector<std::size_t> loops_;
  /// Expression lines run.
  bool active_ = true;
  /// A branch of the current chain has been taken.
  bool matched_ = false;
};

void TEVAL::EvalExps(const StringList& slist) {
  if (slist.empty()) return;
  ExprSet = &slist;
  EvalExprSet(0);
}

void TEVAL::EvalExprSet(int startpos) {
  if (ExprSet == nullptr || ExprSet->empty()) return;
  try {
    Script(*this, *ExprSet).Run(startpos);
  } catch (const std::exception& error) {
    LogError("EvalExprSet", error.what());
    throw Exception(error.what());
  }
}

}  // namespace rvx
