/*
 * Builds a sprite that covers a whole texture.
 */
#include "engine/render/texture.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Whole(std::shared_ptr<const Texture> texture, float pixelsPerUnit) {
  auto sprite = std::make_shared<Sprite>();
  if (texture) {
    sprite->rect = {0, 0, static_cast<float>(texture->Width()),
                    static_cast<float>(texture->Height())};
  }
  // Moved only after the size is read, since moving leaves the parameter null.
  sprite->texture = std::move(texture);
  sprite->pivot = {0.5f, 0.5f};
  sprite->pixelsPerUnit = pixelsPerUnit;
  return sprite;
}

}  // namespace engine
