#include "tests/server/games/games_client.h"

#include <httplib.h>

namespace {

httplib::Headers Auth(const std::string& token) {
  if (token.empty()) return {};
  return {{"Authorization", "Bearer " + token}};
}

ApiAnswer From(const httplib::Result& result) {
  ApiAnswer answer;
  if (!result) return answer;
  answer.status = result->status;
  answer.body = nlohmann::json::parse(result->body, nullptr, false);
  return answer;
}

}  // namespace

ApiAnswer GamesClient::Post(const std::string& path, const nlohmann::json& body,
                            const std::string& token) const {
  httplib::Client client("127.0.0.1", port_);
  return From(client.Post(path.c_str(), Auth(token), body.dump(), "application/json"));
}

ApiAnswer GamesClient::Get(const std::string& path, const std::string& token) const {
  httplib::Client client("127.0.0.1", port_);
  return From(client.Get(path.c_str(), Auth(token)));
}
