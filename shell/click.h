#pragma once

// The buttons' click sound, when a sound manager lives.
void PlayClick();
