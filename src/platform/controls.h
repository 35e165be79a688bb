// Simple controls in the dialog windows: push buttons, labels and check boxes, named by small ids
// the game chooses. Implemented in gtk/controls.cpp.
#pragma once
#include <cstdint>
#include <string>

namespace tv {

// Flag for addCheckBox: text centred horizontally in the control's rectangle.
constexpr std::int64_t CheckBoxCentred = 1;

// Controls go into the window most recently made; an id already in use destroys the old control.
// Texts are shown in the player's language (platform/text.h).
// Each returns non-zero when the control was made.
std::int64_t addButton(std::int64_t id, std::int64_t x, std::int64_t y, std::int64_t width,
                       std::int64_t height, const std::string& text);
std::int64_t addLabel(std::int64_t id, std::int64_t x, std::int64_t y, std::int64_t width,
                      std::int64_t height, const std::string& text);
std::int64_t addCheckBox(std::int64_t id, std::int64_t x, std::int64_t y, std::int64_t width,
                         std::int64_t height, const std::string& text, std::int64_t flags);

// Checks (state != 0) or unchecks a check box without queueing an event; unknown ids are ignored.
void setChecked(std::int64_t id, std::int64_t state);

// 1 when the check box is checked; 0 when not, or for an unknown id.
std::int64_t isChecked(std::int64_t id);

}  // namespace tv
