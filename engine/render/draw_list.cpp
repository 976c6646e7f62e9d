/*
 * Keeps a frame's commands in slots that outlive it: size_ counts those in use, while commands_
 * only grows. Clear rewinds the count and Add hands out the next slot.
 */
#include "engine/render/draw_list.h"

namespace engine {

namespace {

// Resets a reused slot field by field so its text and mesh keep their capacity.
void Reset(DrawCommand& command, DrawCommand::Kind kind) {
  // A field added to DrawCommand must be reset here too, or an earlier frame's value shows
  // through.
  command.kind = kind;
  command.corners = {};
  command.color = Color{};
  command.shape = ShapeKind::Rect;
  command.radius = 0;
  command.texture.reset();
  command.uv = Rect{0, 0, 1, 1};
  command.text.clear();
  command.fontSize = 16;
  command.face = FontFace::Display;
  command.align = TextAlign::MiddleCenter;
  command.clip = Rect{};
  command.mesh.clear();
}

}  // namespace

void DrawList::Clear() {
  for (std::size_t i = 0; i < size_; ++i) commands_[i].texture.reset();
  size_ = 0;
}

DrawCommand& DrawList::Add(DrawCommand::Kind kind) {
  // Growing moves the slots, so a reference from an earlier Add ends here.
  if (size_ == commands_.size()) commands_.emplace_back();
  DrawCommand& command = commands_[size_++];
  Reset(command, kind);
  return command;
}

void DrawList::PushClip(Rect clip) {
  Add(DrawCommand::Kind::PushClip).clip = clip;
}

void DrawList::PopClip() {
  Add(DrawCommand::Kind::PopClip);
}

}  // namespace engine
