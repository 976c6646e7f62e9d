#include "content/json_input.h"

namespace {

// The end of a cut at `maxChars` bytes that doesn't split a UTF-8 sequence.
std::size_t CutAt(std::string_view text, std::size_t maxChars) {
  if (text.size() <= maxChars) return text.size();
  std::size_t end = maxChars;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

std::string Cut(std::string_view text, std::size_t maxChars) {
  std::size_t end = CutAt(text, maxChars);
  std::string out(text.substr(0, end));
  if (end < text.size()) out += "...";
  return out;
}

// The parser's message without its exception code; its "last read" part can quote a whole
// string of the input, so it is cut too.
std::string ParserMessage(const char* what) {
  std::string_view message = what;
  if (message.starts_with("[json.exception.")) {
    std::size_t end = message.find("] ");
    if (end != std::string_view::npos) message.remove_prefix(end + 2);
  }
  return Cut(message, 160);
}

struct TooDeep {};

}  // namespace

std::string ShortText(std::string_view text, std::size_t maxChars) {
  std::size_t end = CutAt(text, maxChars);
  std::string quoted = nlohmann::json(std::string(text.substr(0, end)))
                           .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (end < text.size()) quoted += "...";
  return quoted;
}

template <class Json>
std::string ShortJson(const Json& value, std::size_t maxChars) {
  if (value.is_string()) return ShortText(value.template get_ref<const std::string&>(), maxChars);
  return Cut(value.dump(-1, ' ', false, Json::error_handler_t::replace), maxChars);
}

template <class Json>
Json ParseJsonInput(std::string_view text, std::string_view source, int maxDepth) {
  std::string topKey;
  typename Json::parser_callback_t check = [&](int depth, typename Json::parse_event_t event,
                                               Json& parsed) {
    using Event = typename Json::parse_event_t;
    if (event == Event::key && depth == 1) {
      topKey = parsed.template get<std::string>();
    } else if ((event == Event::object_start || event == Event::array_start) && depth >= maxDepth) {
      throw TooDeep{};
    }
    return true;
  };
  auto where = [&] {
    return topKey.empty() ? std::string(source) : std::string(source) + ": " + ShortText(topKey);
  };
  try {
    return Json::parse(text.begin(), text.end(), check);
  } catch (const TooDeep&) {
    throw JsonInputError(where() + " nests arrays and objects deeper than " +
                         std::to_string(maxDepth) + " levels");
  } catch (const nlohmann::json::exception& error) {
    throw JsonInputError(where() + " is not JSON: " + ParserMessage(error.what()));
  }
}

template <class Json>
Json ReadJsonInputFile(const std::filesystem::path& file, std::size_t maxBytes, int maxDepth) {
  std::string text;
  try {
    text = engine::ReadInputFile(file, maxBytes);
  } catch (const std::runtime_error& error) {
    throw JsonInputError(error.what());
  }
  return ParseJsonInput<Json>(text, file.string(), maxDepth);
}

template nlohmann::json ParseJsonInput(std::string_view, std::string_view, int);
template nlohmann::ordered_json ParseJsonInput(std::string_view, std::string_view, int);
template nlohmann::json ReadJsonInputFile(const std::filesystem::path&, std::size_t, int);
template nlohmann::ordered_json ReadJsonInputFile(const std::filesystem::path&, std::size_t, int);
template std::string ShortJson(const nlohmann::json&, std::size_t);
template std::string ShortJson(const nlohmann::ordered_json&, std::size_t);
