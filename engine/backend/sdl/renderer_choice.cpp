/*
 * Answers two questions that help choose a renderer: whether a graphics device node exists, and
 * whether an OpenGL renderer name means CPU drawing.
 */
#include "engine/backend/sdl/renderer_choice.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

namespace engine {

bool HasGpuDevice(const std::filesystem::path& dri) {
#ifdef __linux__
  std::error_code error;
  // With the error code, a missing directory gives an empty loop and the answer false instead of
  // an exception.
  for (const auto& entry : std::filesystem::directory_iterator(dri, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
  }
  return false;
#else
  (void)dri;
  return true;
#endif
}

bool IsSoftwareGl(std::string_view renderer) {
  std::string lower(renderer);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
    if (lower.find(name) != std::string::npos) return true;
  }
  return false;
}

}  // namespace engine
