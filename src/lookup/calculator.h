// The information panel's calculator: typed arithmetic such as "2*(3+4)" or
// "=1.5^2" is worked out as the user types, with no lookup and no wait.
//
// Grammar: decimal numbers ("12", "1.5", ".5"), the binary operators
// + - * / % (remainder) and ^ (power, right-associative, binding tighter than
// a sign: -2^2 is -4), signs, parentheses and blanks, with an optional
// leading "=". The text counts as arithmetic only with at least one binary
// operator, so a plain number or a year is not "calculated".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tindrel::lookup {

// The value of the expression; none when the text is not one, divides by
// zero or overflows (any step that is not a finite number).
std::optional<double> Evaluate(std::string_view text);

// The value as the panel shows it: whole numbers without a decimal point,
// others with up to 15 significant digits ("14", "3.5", "0.3"). None as
// Evaluate.
std::optional<std::string> Calculate(std::string_view text);

}  // namespace tindrel::lookup
