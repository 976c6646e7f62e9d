#include "server/process_metrics.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace server {

namespace {

struct Figures {
  double cpuSeconds = 0;
  double residentBytes = 0;
  double virtualBytes = 0;
  double startSeconds = 0;  // since the Unix epoch
};

// The shortest text that reads back as the same double: bytes in full, seconds as they are.
std::string Number(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

void Metric(std::string& out, const char* name, const char* type, const char* help, double value) {
  out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" +
         name + " " + Number(value) + "\n";
}

// The boot time, in seconds since the Unix epoch (/proc/stat's btime).
std::optional<double> BootSeconds() {
  std::ifstream in("/proc/stat");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("btime ", 0) == 0) return std::stod(line.substr(6));
  }
  return std::nullopt;
}

// /proc/self/stat: the command's name, in parentheses, may hold spaces; the fields follow its
// last ')', the first of them the third field of the file.
std::optional<Figures> ReadStat() {
  std::ifstream in("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(text.substr(close + 1));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  const auto field = [&](std::size_t number) { return std::stod(fields.at(number - 3)); };
  const std::optional<double> boot = BootSeconds();
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  const double page = static_cast<double>(sysconf(_SC_PAGESIZE));
  if (fields.size() < 22 || !boot || ticks <= 0) return std::nullopt;
  Figures figures;
  figures.cpuSeconds = (field(14) + field(15)) / ticks;  // utime + stime
  figures.startSeconds = *boot + field(22) / ticks;
  figures.virtualBytes = field(23);
  figures.residentBytes = field(24) * page;
  return figures;
}

}  // namespace

std::string RenderProcessMetrics() {
  std::string out;
  std::optional<Figures> figures;
  try {
    figures = ReadStat();
  } catch (const std::exception&) {
    figures.reset();  // a field that is not a number: the figures are left out
  }
  if (figures) {
    Metric(out, "process_cpu_seconds_total", "counter",
           "User and system CPU time spent in seconds.", figures->cpuSeconds);
    Metric(out, "process_resident_memory_bytes", "gauge", "Resident memory size in bytes.",
           figures->residentBytes);
    Metric(out, "process_virtual_memory_bytes", "gauge", "Virtual memory size in bytes.",
           figures->virtualBytes);
    Metric(out, "process_start_time_seconds", "gauge",
           "Start time of the process since unix epoch in seconds.", figures->startSeconds);
  }
  std::error_code error;
  std::size_t open = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
       it.increment(error)) {
    ++open;
  }
  // The directory's own descriptor, open while it is read, is not one of the process's.
  if (!error && open > 0)
    Metric(out, "process_open_fds", "gauge", "Number of open file descriptors.",
           static_cast<double>(open - 1));
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    Metric(out, "process_max_fds", "gauge", "Maximum number of open file descriptors.",
           static_cast<double>(limit.rlim_cur));
  }
  return out;
}

}  // namespace server
