/*
 * Turns the server's counters, gauges and histograms into one Prometheus text page. Render builds
 * the page in a single string, top to bottom: Family writes a metric's two header lines, then
 * Sample or a histogram's own Render appends the values under the same name. Arrays of counters
 * are indexed by enum value, and the ToString functions turn each index back into a label. The
 * values are atomics read one after another while other threads may be adding to them, so related
 * numbers on one page can differ slightly.
 */
#include "server/metrics.h"

#include <cctype>

#include "server/process_metrics.h"

namespace server {

namespace {

std::string Lower(const char* name) {
  std::string text(name);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char can hold.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Call it once per metric name, before that name's samples: the text format allows one HELP and
// one TYPE line for a name, and TYPE has to come ahead of the samples.
void Family(std::string& out, const char* name, const char* type, const char* help) {
  out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// The name may already carry its labels in braces, as in `tallino_sessions{state="open"}`. An
// atomic passed as the value is loaded once, at the call.
void Sample(std::string& out, const std::string& name, std::uint64_t value) {
  out += name + " " + std::to_string(value) + "\n";
}

}  // namespace

// The texts become label values on the metrics page, so changing one ends the old time series and
// starts another. The return after the switch serves values outside the enum.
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

const char* ToString(RedisError error) {
  switch (error) {
    case RedisError::CONNECT:
      return "connect";
    case RedisError::COMMAND:
      return "command";
    case RedisError::REPLY:
      return "reply";
  }
  return "unknown";
}

std::string Metrics::Render() const {
  std::string out;
  Family(out, "tallino_build_info", "gauge", "The server's build: always 1, its version a label.");
  // Written by hand because the label holds text from `version`, which goes between the quotes
  // unescaped: it must contain no quote, backslash or line break.
  out += "tallino_build_info{version=\"" + version + "\"} 1\n";
  // This block brings its own HELP and TYPE lines, so it needs no Family call here.
  out += RenderProcessMetrics();
  Family(out, "tallino_peers", "gauge", "Connected peers.");
  Sample(out, "tallino_peers", peers);
  Family(out, "tallino_peers_connecting", "gauge", "ENet slots whose handshake is unfinished.");
  Sample(out, "tallino_peers_connecting", peersConnecting);
  Family(out, "tallino_peers_unwelcomed", "gauge", "Connected peers that have not said hello.");
  Sample(out, "tallino_peers_unwelcomed", peersUnwelcomed);
  Family(out, "tallino_sessions", "gauge", "Sessions by state: open takes players, full not.");
  Sample(out, "tallino_sessions{state=\"open\"}", sessionsOpen);
  Sample(out, "tallino_sessions{state=\"full\"}", sessionsFull);
  Family(out, "tallino_sessions_created_total", "counter", "Sessions created.");
  Sample(out, "tallino_sessions_created_total", sessionsCreated);
  Family(out, "tallino_matches_made_total", "counter", "Sessions whose seats all filled.");
  Sample(out, "tallino_matches_made_total", matchesMade);
  Family(out, "tallino_time_to_match_seconds", "histogram",
         "Time from a session's creation to its last seat taken, for sessions that filled.");
  // Family has written only the header; the name passed here must be the same one, or the samples
  // would not belong to it.
  timeToMatch.Render(out, "tallino_time_to_match_seconds");
  Family(out, "tallino_session_length_seconds", "histogram",
         "Time from a session's creation to its end, whatever ended it.");
  sessionLength.Render(out, "tallino_session_length_seconds");
  Family(out, "tallino_relay_latency_seconds", "histogram",
         "Time a relayed message spends in the server: from the loop taking it off its socket to "
         "its forward handed to the peer's socket.");
  relayLatency.Render(out, "tallino_relay_latency_seconds");
  Family(out, "tallino_messages_relayed_total", "counter",
         "Messages delivered from one peer to another.");
  Sample(out, "tallino_messages_relayed_total", messagesRelayed);
  Family(out, "tallino_redirects_total", "counter",
         "Players sent to another server of the community, the one holding their session.");
  Sample(out, "tallino_redirects_total", redirects);
  Family(out, "tallino_redis_errors_total", "counter",
         "Failures of the matchmaking directory shared in Redis, by kind: connects refused or "
         "timed out, commands unanswered, error replies.");
  // The array's size comes from REDIS_ERROR_LAST, so a kind added at the end of the enum needs
  // that constant moved and a case in ToString. Kinds that have not occurred are written too, with
  // 0.
  for (std::size_t i = 0; i < redisErrors.size(); ++i) {
    Sample(out,
           std::string("tallino_redis_errors_total{kind=\"") +
               ToString(static_cast<RedisError>(i)) + "\"}",
           redisErrors[i]);
  }
  Family(out, "tallino_redis_reconnects_total", "counter",
         "Links to Redis made again after one was lost.");
  Sample(out, "tallino_redis_reconnects_total", redisReconnects);
  Family(out, "tallino_refusals_total", "counter",
         "Peers sent away and requests refused, by reason.");
  // Peers and requests share one metric name, so the header is written once, above both loops. The
  // `kind` label keeps their series apart even where a shutdown reason and a notice code have the
  // same text.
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
  // The index is the enum's value: i = 3 is AddressLimit::HELLOS and gives `limit="hellos"`. This
  // relies on the enumerators counting up from 0 without gaps.
  for (std::size_t i = 0; i < addressRefusals.size(); ++i) {
    Sample(out,
           std::string("tallino_address_refusals_total{limit=\"") +
               ToString(static_cast<AddressLimit>(i)) + "\"}",
           addressRefusals[i]);
  }
  Family(
      out, "tallino_received_bytes_total", "counter",
      "Bytes the session service received: ENet's datagrams whole, WebSocket messages' payloads.");
  Sample(out, "tallino_received_bytes_total", bytesIn);
  Family(out, "tallino_sent_bytes_total", "counter",
         "Bytes the session service sent: ENet's datagrams whole, WebSocket messages' payloads.");
  Sample(out, "tallino_sent_bytes_total", bytesOut);
  return out;
}

}  // namespace server
