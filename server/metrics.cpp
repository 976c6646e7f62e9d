#include "server/metrics.h"

#include <cctype>

namespace server {

namespace {

std::string Lower(const char* name) {
  std::string text(name);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void Family(std::string& out, const char* name, const char* type, const char* help) {
  out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

void Sample(std::string& out, const std::string& name, std::uint64_t value) {
  out += name + " " + std::to_string(value) + "\n";
}

}  // namespace

const char* ToString(AddressLimit limit) {
  switch (limit) {
    case AddressLimit::CONNECT_RATE:
      return "connect_rate";
    case AddressLimit::SLOTS:
      return "slots";
    case AddressLimit::PEERS:
      return "peers";
    case AddressLimit::HELLOS:
      return "hellos";
    case AddressLimit::SESSIONS:
      return "sessions";
  }
  return "unknown";
}

std::string Metrics::Render() const {
  std::string out;
  Family(out, "tallino_peers", "gauge", "Connected peers.");
  Sample(out, "tallino_peers", peers);
  Family(out, "tallino_peers_connecting", "gauge", "ENet slots whose handshake is unfinished.");
  Sample(out, "tallino_peers_connecting", peersConnecting);
  Family(out, "tallino_peers_unwelcomed", "gauge", "Connected peers that have not said hello.");
  Sample(out, "tallino_peers_unwelcomed", peersUnwelcomed);
  Family(out, "tallino_sessions", "gauge", "Sessions by state: open takes players, full not.");
  Sample(out, "tallino_sessions{state=\"open\"}", sessionsOpen);
  Sample(out, "tallino_sessions{state=\"full\"}", sessionsFull);
  Family(out, "tallino_messages_relayed_total", "counter",
         "Messages delivered from one peer to another.");
  Sample(out, "tallino_messages_relayed_total", messagesRelayed);
  Family(out, "tallino_refusals_total", "counter",
         "Peers sent away and requests refused, by reason.");
  for (std::size_t i = 0; i < refusedPeers.size(); ++i) {
    Sample(out,
           "tallino_refusals_total{kind=\"peer\",reason=\"" +
               Lower(net::ToString(static_cast<net::ShutdownReason>(i))) + "\"}",
           refusedPeers[i]);
  }
  for (std::size_t i = 0; i < refusedRequests.size(); ++i) {
    Sample(out,
           "tallino_refusals_total{kind=\"request\",reason=\"" +
               Lower(net::ToString(static_cast<net::NoticeCode>(i))) + "\"}",
           refusedRequests[i]);
  }
  Family(out, "tallino_address_refusals_total", "counter",
         "Connects dropped and peers or starts refused by a per-address limit.");
  for (std::size_t i = 0; i < addressRefusals.size(); ++i) {
    Sample(out,
           std::string("tallino_address_refusals_total{limit=\"") +
               ToString(static_cast<AddressLimit>(i)) + "\"}",
           addressRefusals[i]);
  }
  Family(out, "tallino_bytes_in_total", "counter", "Bytes received, ENet framing included.");
  Sample(out, "tallino_bytes_in_total", bytesIn);
  Family(out, "tallino_bytes_out_total", "counter", "Bytes sent, ENet framing included.");
  Sample(out, "tallino_bytes_out_total", bytesOut);
  return out;
}

}  // namespace server
