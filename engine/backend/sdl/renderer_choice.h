#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

// Whether this machine has a graphics device a window's OpenGL could run on. On Linux, a DRM
// device node (card* or renderD*) in `dri`; elsewhere always. A machine without one draws with
// Mesa's CPU rasterizer, which costs more time and memory than SDL's software renderer.
bool HasGpuDevice(const std::filesystem::path& dri = "/dev/dri");

// Whether an OpenGL renderer string (GL_RENDERER) names a rasterizer that runs on the CPU:
// Mesa's llvmpipe, softpipe and swrast.
bool IsSoftwareGl(std::string_view renderer);

}  // namespace engine
