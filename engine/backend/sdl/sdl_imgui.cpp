/*
 * Runs a private Dear ImGui context on an SDL renderer and offers windows, labels and buttons
 * through it. A frame goes from BeginFrame, which feeds in size, time and pointer, through the
 * widget calls to Finish, which builds the draw data, and Draw, which renders it once. Two flags,
 * inFrame_ and finished_, record how far the frame has come, so Finish and Draw do nothing when
 * called out of turn. The methods that call Dear ImGui switch to the private context and restore
 * the caller's afterwards, so several contexts can live side by side.
 */
#include "engine/backend/sdl/sdl_imgui.h"

#include <algorithm>
#include <cfloat>
#include <filesystem>
#include <string>

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include "engine/log.h"

namespace engine {

namespace {

// Makes `context` current for one call and restores the previous one.
class ContextScope {
 public:
  explicit ContextScope(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
    ImGui::SetCurrentContext(context);
  }
  ~ContextScope() { ImGui::SetCurrentContext(previous_); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  ImGuiContext* previous_;
};

ImVec4 ToImGui(Color c) {
  return ImVec4(c.r, c.g, c.b, c.a);
}

// A light, rounded look in the program's colours.
void ApplyStyle(ImGuiStyle& style, const ui::GuiStyle& look) {
  // Resets the whole palette first; colours not set below keep the values of the light theme.
  ImGui::StyleColorsLight(&style);
  style.WindowRounding = 8;
  style.FrameRounding = 6;
  style.WindowBorderSize = 1;
  style.WindowPadding = ImVec2(10, 8);
  ImVec4* colors = style.Colors;
  colors[ImGuiCol_WindowBg] = ToImGui(look.window);
  colors[ImGuiCol_Border] = ToImGui(look.border);
  colors[ImGuiCol_Text] = ToImGui(look.text);
  colors[ImGuiCol_TitleBg] = ToImGui(look.title);
  colors[ImGuiCol_TitleBgActive] = ToImGui(look.title);
  colors[ImGuiCol_Button] = ToImGui(look.button);
  colors[ImGuiCol_ButtonHovered] = ToImGui(look.buttonHovered);
  colors[ImGuiCol_ButtonActive] = ToImGui(look.buttonActive);
}

}  // namespace

SdlImGui::SdlImGui(SDL_Renderer* renderer, const std::string& fontFile, float fontSize)
    : renderer_(renderer) {
  IMGUI_CHECKVERSION();
  // Read before CreateContext, which makes the new context current when there was none.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // window positions belong to the callers, not to a file
  ApplyStyle(ImGui::GetStyle(), ui::GuiStyle{});
  if (!fontFile.empty()) {
    // Checking the file first, with the error code overload that doesn't throw, turns a missing
    // font into a warning; Dear ImGui may assert on a file it can't open.
    std::error_code error;
    bool loaded = std::filesystem::is_regular_file(fontFile, error) &&
                  io.Fonts->AddFontFromFileTTF(fontFile.c_str(), fontSize) != nullptr;
    if (!loaded)
      Log::Warning("Dear ImGui: font '" + fontFile + "' not loaded; using the built-in one");
  }
  if (!ImGui_ImplSDLRenderer_Init(renderer_)) Log::Error("Dear ImGui: renderer backend failed");
  ImGui::SetCurrentContext(previous);
}

SdlImGui::~SdlImGui() {
  // The scope outlives the calls below and then restores the previous context. The backend must
  // shut down while its context still exists, and the renderer must still be alive for it to
  // release its textures.
  ContextScope scope(context_);
  if (inFrame_) ImGui::EndFrame();
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui::DestroyContext(context_);
}

void SdlImGui::SetStyle(const ui::GuiStyle& style) {
  ContextScope scope(context_);
  ApplyStyle(ImGui::GetStyle(), style);
}

void SdlImGui::BeginFrame(const Input* input, Vec2 screenSize, float deltaTime) {
  ContextScope scope(context_);
  // Closes a frame that was begun but never finished, since Dear ImGui does not allow NewFrame
  // inside an open frame.
  if (inFrame_) ImGui::EndFrame();
  finished_ = false;
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(std::max(screenSize.x, 1.0f), std::max(screenSize.y, 1.0f));
  // Dear ImGui requires a positive time step, so zero or a negative one counts as a sixtieth of a
  // second.
  io.DeltaTime = deltaTime > 0 ? deltaTime : 1.0f / 60.0f;
  if (input != nullptr) {
    Vec2 pointer = input->PointerPosition();
    // The pointer names a pixel by its row from the bottom; the top row is screenSize.y - 1.
    io.MousePos = ImVec2(pointer.x, screenSize.y - 1 - pointer.y);
    bool down = input->GetPointer();
    // Dear ImGui sees one button state per frame, so a press and release within one frame would go
    // unnoticed. Such a click is shown as down in this frame and as up in the next, whatever the
    // pointer does then.
    if (releaseNext_) {
      down = false;
      releaseNext_ = false;
    } else if (input->GetPointerDown() && input->GetPointerUp() && !down) {
      down = true;
      releaseNext_ = true;
    }
    io.MouseDown[0] = down;
  } else {
    // Dear ImGui takes this position as "no mouse", so nothing is hovered.
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = false;
  }
  ImGui_ImplSDLRenderer_NewFrame();
  // Once the backend has made the font's texture, the atlas' own copies of its pixels (alpha and
  // RGBA) are not needed again; were the texture lost, the atlas would build them anew.
  if (io.Fonts->TexID != nullptr &&
      (io.Fonts->TexPixelsAlpha8 != nullptr || io.Fonts->TexPixelsRGBA32 != nullptr)) {
    io.Fonts->ClearTexData();
  }
  ImGui::NewFrame();
  inFrame_ = true;
  // Button ids restart each frame, so the same sequence of Button calls gets the same ids again.
  widget_ = 0;
}

void SdlImGui::EndFrame() {
  Finish();
  Draw();
}

void SdlImGui::Finish() {
  if (!inFrame_) return;
  ContextScope scope(context_);
  ImGui::Render();
  inFrame_ = false;
  finished_ = true;
}

bool SdlImGui::HasDrawing() const {
  if (!finished_) return false;
  ContextScope scope(context_);
  // The draw data belongs to the context and stays valid until its next NewFrame.
  ImDrawData* data = ImGui::GetDrawData();
  return data != nullptr && data->TotalVtxCount > 0;
}

void SdlImGui::Draw() {
  if (!finished_) return;
  ContextScope scope(context_);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  finished_ = false;
}

ui::GuiRect SdlImGui::BeginWindow(int id, ui::GuiRect rect, std::string_view title) {
  ContextScope scope(context_);
  // Position and size are forced only for a new id or a rect other than the last one returned. If
  // a window is dragged from x 10 to x 50, passing back 50 leaves it there, while passing 10 again
  // moves it back.
  auto last = returned_.find(id);
  if (last == returned_.end() || !(last->second == rect)) {
    ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y));
    ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height));
  }
  // "###" keys the window by id alone, so a changed title keeps the same window.
  std::string name = std::string(title) + "###window" + std::to_string(id);
  // The result of Begin is ignored because Dear ImGui needs the matching End even when the window
  // shows nothing.
  ImGui::Begin(name.c_str(), nullptr,
               ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar);
  ImVec2 position = ImGui::GetWindowPos();
  ImVec2 size = ImGui::GetWindowSize();
  ui::GuiRect now{position.x, position.y, size.x, size.y};
  returned_[id] = now;
  return now;
}

void SdlImGui::EndWindow() {
  ContextScope scope(context_);
  ImGui::End();
}

void SdlImGui::Label(ui::GuiRect rect, std::string_view text) {
  ContextScope scope(context_);
  // The rect counts from the window's top left corner, title bar included, with y downward. Its
  // height is not used: text wraps at the right edge and may run on below.
  ImGui::SetCursorPos(ImVec2(rect.x, rect.y));
  ImGui::PushTextWrapPos(rect.x + rect.width);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
}

bool SdlImGui::Button(ui::GuiRect rect, std::string_view text) {
  ContextScope scope(context_);
  ImGui::SetCursorPos(ImVec2(rect.x, rect.y));
  // The id is the button's place among this frame's buttons, so equal captions don't clash. A
  // button added or dropped earlier in the frame shifts the ids after it, which can interrupt a
  // press in progress.
  ImGui::PushID(++widget_);
  // Button needs a terminated string, which a string_view does not promise.
  std::string label(text);
  bool clicked = ImGui::Button(label.c_str(), ImVec2(rect.width, rect.height));
  ImGui::PopID();
  return clicked;
}

}  // namespace engine
