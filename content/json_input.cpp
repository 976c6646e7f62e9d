#include "content/json_input.h"

#include <algorithm>
#include <cstdint>
#include <limits>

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

// Builds the value in the same pass that refuses a nesting deeper than the cap and notes the
// top-level key it is in, in time linear in the text. (nlohmann's callback parser looks through
// the parent at each value's end, which is quadratic in an array of small objects.) The values of
// the keys left out are parsed and dropped.
template <class Json>
class Builder {
 public:
  using number_integer_t = typename Json::number_integer_t;
  using number_unsigned_t = typename Json::number_unsigned_t;
  using number_float_t = typename Json::number_float_t;
  using string_t = typename Json::string_t;
  using binary_t = typename Json::binary_t;

  Builder(Json& result, int maxDepth, std::span<const std::string> leftOut,
          IntegerListsInput* lists)
      : dom_(result), maxDepth_(maxDepth), leftOut_(leftOut), lists_(lists) {}

  bool null() {
    if (list_ != nullptr) Irregular();
    return Value([&] { return dom_.null(); });
  }
  bool boolean(bool value) {
    if (list_ != nullptr) Irregular();
    return Value([&] { return dom_.boolean(value); });
  }
  bool number_integer(number_integer_t value) {
    if (list_ != nullptr)
      return Integer(value >= std::numeric_limits<std::int32_t>::min() &&
                         value <= std::numeric_limits<std::int32_t>::max(),
                     value);
    return Value([&] { return dom_.number_integer(value); });
  }
  bool number_unsigned(number_unsigned_t value) {
    if (list_ != nullptr) {
      return Integer(value <= std::numeric_limits<std::int32_t>::max(),
                     static_cast<std::int64_t>(value));
    }
    return Value([&] { return dom_.number_unsigned(value); });
  }
  bool number_float(number_float_t value, const string_t& text) {
    if (list_ != nullptr) Irregular();
    return Value([&] { return dom_.number_float(value, text); });
  }
  bool string(string_t& value) {
    if (list_ != nullptr) Irregular();
    return Value([&] { return dom_.string(value); });
  }
  bool binary(binary_t& value) {
    if (list_ != nullptr) Irregular();
    return Value([&] { return dom_.binary(value); });
  }
  bool start_object(std::size_t elements) {
    if (list_ != nullptr) Irregular();
    Open();
    return skipFrom_ != 0 || dom_.start_object(elements);
  }
  bool key(string_t& name) {
    if (depth_ == 1) {
      topKey_ = name;
      if (std::find(leftOut_.begin(), leftOut_.end(), name) != leftOut_.end()) {
        skipFrom_ = 1;
        return true;
      }
      if (lists_ != nullptr) {
        auto it = std::find(lists_->keys.begin(), lists_->keys.end(), name);
        if (it != lists_->keys.end()) {
          list_ = &(*lists_->lists)[static_cast<std::size_t>(it - lists_->keys.begin())];
          list_->clear();
        }
      }
    }
    return skipFrom_ != 0 || dom_.key(name);
  }
  bool end_object() {
    return Close([&] { return dom_.end_object(); });
  }
  bool start_array(std::size_t elements) {
    if (list_ != nullptr) {
      // The list itself at depth 1, then its games.
      if (depth_ == 2) {
        list_->emplace_back();
      } else if (depth_ != 1) {
        Irregular();
      }
      Open();
      return true;
    }
    Open();
    return skipFrom_ != 0 || dom_.start_array(elements);
  }
  bool end_array() {
    if (list_ != nullptr) {
      --depth_;
      if (depth_ > 1) return true;
      // The whole list is read: the result keeps its place with null.
      list_ = nullptr;
      return dom_.null();
    }
    return Close([&] { return dom_.end_array(); });
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = ParserMessage(e.what());
    return false;
  }

  const std::string& TopKey() const { return topKey_; }
  const std::string& Error() const { return error_; }

 private:
  void Open() {
    if (depth_ >= maxDepth_) throw TooDeep{};
    ++depth_;
  }
  // A token of a game; anything but a 32-bit integer there makes the value irregular.
  bool Integer(bool fits, std::int64_t value) {
    if (depth_ != 3 || !fits) {
      Irregular();
      return Value([] { return true; });
    }
    list_->back().push_back(static_cast<int>(value));
    return true;
  }
  // The rest of the value is dropped as a left-out key's is.
  void Irregular() {
    lists_->irregular = true;
    list_ = nullptr;
    skipFrom_ = 1;
  }
  // A whole value at the depth where a left-out key's value began ends the skipping.
  template <class Build>
  bool Value(Build build) {
    if (skipFrom_ == 0) return build();
    if (depth_ == skipFrom_) skipFrom_ = 0;
    return true;
  }
  template <class Build>
  bool Close(Build build) {
    --depth_;
    return Value(build);
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  int maxDepth_;
  std::span<const std::string> leftOut_;
  IntegerListsInput* lists_;
  std::vector<std::vector<int>>* list_ = nullptr;  // the list being read straight, if any
  int depth_ = 0;
  int skipFrom_ = 0;  // the depth of the key whose value is being dropped; 0: none
  std::string topKey_;
  std::string error_;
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
Json ParseJsonInput(std::string_view text, std::string_view source, int maxDepth,
                    std::span<const std::string> leftOut, IntegerListsInput* lists) {
  Json result;
  Builder<Json> builder(result, maxDepth, leftOut, lists);
  auto where = [&] {
    return builder.TopKey().empty() ? std::string(source)
                                    : std::string(source) + ": " + ShortText(builder.TopKey());
  };
  try {
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
      throw JsonInputError(where() + " is not JSON: " + builder.Error());
    }
    return result;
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

template nlohmann::json ParseJsonInput(std::string_view, std::string_view, int,
                                       std::span<const std::string>, IntegerListsInput*);
template nlohmann::ordered_json ParseJsonInput(std::string_view, std::string_view, int,
                                               std::span<const std::string>, IntegerListsInput*);
template nlohmann::json ReadJsonInputFile(const std::filesystem::path&, std::size_t, int);
template nlohmann::ordered_json ReadJsonInputFile(const std::filesystem::path&, std::size_t, int);
template std::string ShortJson(const nlohmann::json&, std::size_t);
template std::string ShortJson(const nlohmann::ordered_json&, std::size_t);
