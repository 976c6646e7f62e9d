#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace games {

// Every refusal the games API answers, with its HTTP status. The codes are the API's own and
// never change; /metrics counts refusals by code.
enum class ErrorCode {
  BAD_REQUEST,
  BAD_JSON,
  TOO_LARGE,
  NOT_FOUND,
  UNAUTHORIZED,
  BAD_NAME,
  BAD_LEVEL,
  NO_LEVELS,
  BAD_SPAN,
  NO_ROUND,
  NOT_YOUR_ROUND,
  ALREADY_SCORED,
  BAD_RESULT,
  NOT_THE_GAMES_TOKENS,
  FALSE_EQUATION,
  BAD_TIME,
  TIME_GREW,
  TOO_EARLY,
  SCORE_MISMATCH,
  NOT_CARRIED,
  RATE_LIMITED,
  NO_CODE,
  NOT_ALLOWED_ORIGIN,
  ALREADY_PLAYED,
  BAD_DAY,
  TEST_CLOCK_OFF,
  NOT_YOUR_SEAT,
  BUSY,
  INTERNAL,
};
inline constexpr std::size_t ERROR_CODE_COUNT = static_cast<std::size_t>(ErrorCode::INTERNAL) + 1;

struct ErrorInfo {
  std::string_view code;
  int status;
};

inline constexpr std::array<ErrorInfo, ERROR_CODE_COUNT> ERRORS{{
    {"bad_request", 400},
    {"bad_json", 400},
    {"too_large", 413},
    {"not_found", 404},
    {"unauthorized", 401},
    {"bad_name", 422},
    {"bad_level", 422},
    {"no_levels", 503},
    {"bad_span", 422},
    {"no_round", 404},
    {"not_your_round", 403},
    {"already_scored", 409},
    {"bad_result", 400},
    {"not_the_games_tokens", 422},
    {"false_equation", 422},
    {"bad_time", 422},
    {"time_grew", 422},
    {"too_early", 422},
    {"score_mismatch", 422},
    {"not_carried", 422},
    {"rate_limited", 429},
    {"no_code", 404},
    {"not_allowed_origin", 403},
    {"already_played", 409},
    {"bad_day", 422},
    {"test_clock_off", 403},
    {"not_your_seat", 403},
    {"busy", 503},
    {"internal", 500},
}};

inline const ErrorInfo& InfoOf(ErrorCode code) {
  return ERRORS[static_cast<std::size_t>(code)];
}

// A refusal on its way to the answer: its code and a message for people.
class ApiError : public std::runtime_error {
 public:
  ApiError(ErrorCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
  ErrorCode Code() const { return code_; }

 private:
  ErrorCode code_;
};

}  // namespace games
