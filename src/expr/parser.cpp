#include "expr/parser.h"

#include <fmt/core.h>

#include <algorithm>
#include <utility>

#include "expr/evaluator.h"
#include "expr/postfix.h"
#include "expr/scanner.h"
#include "platform/error.h"

namespace rvx {
namespace {

/// Never leaves this file: it becomes the program's error.
class EParserError : public Exception {
 public:
  using Exception::Exception;
};

class Parser {
 public:
  Parser(std::vector<Token> tokens, TEVAL& evaluator) : tokens_(std::move(tokens)), evaluator_(evaluator) {}

  Program Run() {
    try {
      while (next_ < tokens_.size()) Take(tokens_[next_++]);
      if (InCall()) throw EParserError(fmt::format("Missing ) after the arguments of {}", OpenCall().function->Fname));
      program_.result = FinishPiece();
      std::ranges::reverse(program_.calls);
    } catch (const EParserError& error) {
      program_.error = error.what();
    }
    program_.generation = evaluator_.variables().Generation();
    return std::move(program_);
  }

 private:
  /// The whole expression, or the argument list of a call.
  struct Level {
    std::size_t call = 0;
    std::size_t open_parentheses = 0;
    std::vector<Symbol> infix;
  };

  void Take(Token& token) {
    switch (token.kind) {
      case Token::Kind::Word:
        return TakeWord(std::move(token.text));
      case Token::Kind::Literal:
        return AddOperand({Operand::Kind::Literal, std::move(token.text)});
      case Token::Kind::UnclosedLiteral:
        return AddOperand({Operand::Kind::Untyped, std::move(token.text)});
      case Token::Kind::Operator:
        return Add({Symbol::Kind::Operator, token.text.front()});
      case Token::Kind::Open:
        return OpenParenthesis();
      case Token::Kind::Close:
        return CloseBracket();
      case Token::Kind::Comma:
        return InCall() ? FinishArgument() : AddOperand({Operand::Kind::Untyped, ","});
      case Token::Kind::StrayBrace:
        throw EParserError("Invalid expression");
    }
  }

  void TakeWord(std::string word) {
    if (const auto position = evaluator_.IsVariable(word) ? evaluator_.variables().Find(word) : std::nullopt) {
      return AddOperand({Operand::Kind::Variable, std::move(word), *position});
    }
    if (const TFunctions* function = evaluator_.FindFunction(TrimView(word))) return StartCall(*function);
    const auto kind = evaluator_.Isnumeral(word) ? Operand::Kind::Numeral : Operand::Kind::UnknownName;
    AddOperand({kind, std::move(word)});
  }

  void StartCall(const TFunctions& function) {
    if (next_ == tokens_.size() || tokens_[next_++].kind != Token::Kind::Open) {
      throw EParserError(fmt::format("Missing ( after the function {}", function.Fname));
    }
    Deepen();
    program_.calls.push_back({.function = &function, .result = program_.operands.size()});
    AddOperand({Operand::Kind::Call});
    levels_.push_back({.call = program_.calls.size() - 1});
  }

  void OpenParenthesis() {
    Deepen();
    ++levels_.back().open_parentheses;
    Add({Symbol::Kind::Open});
  }

  void CloseBracket() {
    if (nesting_ > 0) --nesting_;
    std::size_t& open_parentheses = levels_.back().open_parentheses;
    if (open_parentheses == 0 && InCall()) {
      FinishArgument();
      return levels_.pop_back();
    }
    if (open_parentheses > 0) --open_parentheses;
    Add({Symbol::Kind::Close});
  }

  void FinishArgument() {
    Call& call = OpenCall();
    if (call.arguments.size() == kMaxArguments) {
      throw EParserError(fmt::format("More than {} arguments for {}", kMaxArguments, call.function->Fname));
    }
    call.arguments.push_back(FinishPiece());
  }

  Postfix FinishPiece() {
    PostfixConversion conversion = InfixToPostfix(std::exchange(levels_.back().infix, {}));
    if (conversion.unbalanced) program_.unbalanced = true;
    return std::move(conversion.postfix);
  }

  void Deepen() {
    if (++nesting_ > kMaxNesting) throw EParserError(fmt::format("More than {} nested parentheses", kMaxNesting));
  }

  void AddOperand(Operand operand) {
    Add({.operand = program_.operands.size()});
    program_.operands.push_back(std::move(operand));
  }

  void Add(Symbol symbol) { levels_.back().infix.push_back(symbol); }
  bool InCall() const { return levels_.size() > 1; }
  Call& OpenCall() { return program_.calls[levels_.back().call]; }

  std::vector<Token> tokens_;
  std::size_t next_ = 0;
  TEVAL& evaluator_;
  Program program_;
  std::vector<Level> levels_ = std::vector<Level>(1);
  std::size_t nesting_ = 0;
};

}  // namespace

Program Parse(std::string_view expression, TEVAL& evaluator) { return Parser(Scan(expression), evaluator).Run(); }

}  // namespace rvx
