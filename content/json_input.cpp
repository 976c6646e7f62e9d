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

// One pass over the text that builds nothing: it refuses a nesting deeper than the cap and notes
// the top-level key it is in, in time linear in the text. (nlohmann's callback parser looks
// through the parent at each value's end, which is quadratic in an array of small objects.)
template <class Json>
struct Checker : nlohmann::json_sax<Json> {
  using Base = nlohmann::json_sax<Json>;
  int maxDepth;
  int depth = 0;
  std::string topKey;
  std::string error;

  explicit Checker(int cap) : maxDepth(cap) {}
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(typename Base::number_integer_t) override { return true; }
  bool number_unsigned(typename Base::number_unsigned_t) override { return true; }
  bool number_float(typename Base::number_float_t, const typename Base::string_t&) override {
    return true;
  }
  bool string(typename Base::string_t&) override { return true; }
  bool binary(typename Base::binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Open(); }
  bool key(typename Base::string_t& name) override {
    if (depth == 1) topKey = name;
    return true;
  }
  bool end_object() override { return --depth, true; }
  bool start_array(std::size_t) override { return Open(); }
  bool end_array() override { return --depth, true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error = ParserMessage(e.what());
    return false;
  }

 private:
  bool Open() {
    if (depth >= maxDepth) throw TooDeep{};
    ++depth;
    return true;
  }
};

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
  Checker<Json> checker(maxDepth);
  auto where = [&] {
    return checker.topKey.empty() ? std::string(source)
                                  : std::string(source) + ": " + ShortText(checker.topKey);
  };
  try {
    if (!Json::sax_parse(text.begin(), text.end(), &checker)) {
      throw JsonInputError(where() + " is not JSON: " + checker.error);
    }
    return Json::parse(text.begin(), text.end());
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
