/*
 * Typed reads of a result's cells, where a row or column out of range throws std::out_of_range.
 */
#include "server/games/sql.h"

#include <stdexcept>

namespace games {

std::int64_t SqlResult::Int(std::size_t row, std::size_t column) const {
  const SqlValue& value = rows.at(row).at(column);
  if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
  // A number held as text is parsed, so "42" gives 42; text that starts with no number throws.
  if (const auto* text = std::get_if<std::string>(&value)) return std::stoll(*text);
  // NULL reads as 0; IsNull tells the two apart.
  return 0;
}

const std::string& SqlResult::Text(std::size_t row, std::size_t column) const {
  const SqlValue& value = rows.at(row).at(column);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  throw std::runtime_error("games store: a text column holds no text");
}

bool SqlResult::IsNull(std::size_t row, std::size_t column) const {
  return std::holds_alternative<std::nullptr_t>(rows.at(row).at(column));
}

}  // namespace games
