/*
 * Works out typed arithmetic while reading it, without building a tree. Calculate formats what
 * Evaluate returns; Evaluate trims the text, drops one leading "=" and hands the rest to a parser
 * used for a single run. Inside the parser each grammar level calls the next tighter one, all of
 * them advancing one shared read position, and an empty optional travels up through the levels as
 * the failure.
 */
#include "lookup/calculator.h"

#include "text/trim.h"

#include <charconv>
#include <cmath>

namespace tindrel::lookup {
namespace {

// Deeper nesting than any typed line needs; stops a stack overflow on
// "((((((...".
constexpr int kMaxDepth = 64;

// A recursive-descent parser that evaluates as it goes. Every failure --
// a syntax error, division by zero, a value that is not finite -- makes the
// whole result empty.
class TParser {
 public:
  explicit TParser(std::string_view text) : text_(text) {}

  std::optional<double> Run() {
    const std::optional<double> value = Expression(0);
    SkipBlanks();
    // Text left over, as the ")" in "2+3)", fails the whole line. Signs are not counted as
    // operators, so "-5" is refused just like "5".
    if (!value || pos_ != text_.size() || binary_operators_ == 0) return std::nullopt;
    return value;
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  // Blanks are consumed even when the character does not match, which is harmless: callers can try
  // one candidate after another from the same place.
  bool Take(char c) {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  static std::optional<double> Finite(double value) {
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
  }

  // expression := term { ("+" | "-") term }
  std::optional<double> Expression(int depth) {
    std::optional<double> value = Term(depth);
    while (value) {
      if (Take('+')) {
        ++binary_operators_;
        const std::optional<double> right = Term(depth);
        // Folding into the running value makes the operators left-associative: 10-4-3 goes to 6,
        // then to 3.
        value = right ? Finite(*value + *right) : std::nullopt;
      } else if (Take('-')) {
        ++binary_operators_;
        const std::optional<double> right = Term(depth);
        value = right ? Finite(*value - *right) : std::nullopt;
      } else {
        break;
      }
    }
    return value;
  }

  // term := unary { ("*" | "/" | "%") unary }
  std::optional<double> Term(int depth) {
    std::optional<double> value = Unary(depth);
    while (value) {
      char op = 0;
      for (const char candidate : {'*', '/', '%'}) {
        if (Take(candidate)) {
          op = candidate;
          break;
        }
      }
      if (op == 0) break;
      ++binary_operators_;
      const std::optional<double> right = Unary(depth);
      if (!right || ((op == '/' || op == '%') && *right == 0)) return std::nullopt;
      // fmod keeps the sign of the dividend: -7 % 3 is -1, since the sign was already applied in
      // Unary.
      value = Finite(op == '*' ? *value * *right : op == '/' ? *value / *right : std::fmod(*value, *right));
    }
    return value;
  }

  // unary := ("+" | "-") unary | power
  std::optional<double> Unary(int depth) {
    // Signs, exponents and parentheses each go one level deeper, so a long run of "-" is bounded
    // too: 64 signs before a number pass, 65 fail.
    if (depth > kMaxDepth) return std::nullopt;
    if (Take('-')) {
      const std::optional<double> value = Unary(depth + 1);
      return value ? std::optional<double>(-*value) : std::nullopt;
    }
    if (Take('+')) return Unary(depth + 1);
    return Power(depth);
  }

  // power := primary [ "^" unary ]
  std::optional<double> Power(int depth) {
    const std::optional<double> base = Primary(depth);
    if (!base || !Take('^')) return base;
    ++binary_operators_;
    // Reading the exponent as a unary allows 2^-1 (0.5) and groups to the right: 2^3^2 is 2^9 =
    // 512. A result that is not a real number, as for (-8)^0.5, is NaN and ends up empty through
    // Finite.
    const std::optional<double> exponent = Unary(depth + 1);
    return exponent ? Finite(std::pow(*base, *exponent)) : std::nullopt;
  }

  // primary := number | "(" expression ")"
  std::optional<double> Primary(int depth) {
    if (Take('(')) {
      if (depth > kMaxDepth) return std::nullopt;
      const std::optional<double> value = Expression(depth + 1);
      return value && Take(')') ? value : std::nullopt;
    }
    return Number();
  }

  // number := digits [ "." [digits] ] | "." digits
  std::optional<double> Number() {
    SkipBlanks();
    const std::size_t start = pos_;
    // Counts digits on both sides of the point, so that a lone "." is refused.
    std::size_t digits = 0;
    while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_, ++digits;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_, ++digits;
    }
    if (digits == 0) return std::nullopt;
    double value = 0;
    // from_chars reads "12." and ".5" as decimal numbers; an exponent never
    // follows, the digits above having ended the number.
    const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + pos_, value);
    // A number too large for a double is reported here as an error.
    if (error != std::errc() || end != text_.data() + pos_) return std::nullopt;
    return Finite(value);
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  std::string_view text_;
  std::size_t pos_ = 0;
  int binary_operators_ = 0;
};

}  // namespace

std::optional<double> Evaluate(std::string_view text) {
  text = text::Trim(text);
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  return TParser(text).Run();
}

std::optional<std::string> Calculate(std::string_view text) {
  const std::optional<double> value = Evaluate(text);
  if (!value) return std::nullopt;
  if (*value == 0) return "0";  // also -0
  char buffer[64];
  // The bound keeps the cast within long long and is tested before it. Other values are rounded to
  // 15 digits, which turns 0.1+0.2 into "0.3"; 1e15 itself comes out as "1e+15".
  const auto [end, error] = std::abs(*value) < 1e15 && std::trunc(*value) == *value
                                ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(*value))
                                : std::to_chars(buffer, buffer + sizeof buffer, *value, std::chars_format::general, 15);
  if (error != std::errc()) return std::nullopt;
  return std::string(buffer, end);
}

}  // namespace tindrel::lookup
