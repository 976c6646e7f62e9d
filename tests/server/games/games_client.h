#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

// The games API as a test talks to it: real HTTP on 127.0.0.1.
struct ApiAnswer {
  int status = -1;
  nlohmann::json body;
  std::string Code() const {
    return body.contains("error") ? body["error"].value("code", std::string()) : std::string();
  }
};

class GamesClient {
 public:
  explicit GamesClient(std::uint16_t port) : port_(port) {}
  ApiAnswer Post(const std::string& path, const nlohmann::json& body,
                 const std::string& token = {}) const;
  ApiAnswer Get(const std::string& path, const std::string& token = {}) const;

 private:
  std::uint16_t port_;
};
