#pragma once

#include "engine/core/behaviour.h"

// A marker the screens carry; it does nothing.
class SetPosition final : public engine::Behaviour {};
