// Buttons, labels and check boxes at exact pixel rectangles in the dialog windows, and the events
// they queue when the player uses them.
#include "platform/controls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "platform/core/event_queue.h"
#include "platform/events.h"
#include "platform/gtk/shared.h"
#include "platform/testing/test_hooks.h"
#include "platform/text.h"

namespace tv {
namespace {

struct Control {
  GtkWidget* widget = nullptr;
  Handle window = 0;
  bool checkBox = false;
  std::int64_t x = 0, y = 0, width = 0, height = 0;  // as the dialog asked, at 96 dpi
};

struct ControlState {
  std::map<std::int64_t, Control> controls;
  bool settingCheck = false;  // a check made by the program, which queues nothing
};
ControlState state;

constexpr const char* StyleClass = "tilvara-control";

// The default theme pads buttons to well over 20 pixels high; this keeps the text's own size and
// lets the rectangle the dialog asks for be the control's size.
constexpr const char* ControlStyle = R"css(
button.tilvara-control { min-height: 0; min-width: 0; padding: 0; }
checkbutton.tilvara-control { min-height: 0; min-width: 0; padding: 0; }
)css";

gpointer idData(std::int64_t id) { return reinterpret_cast<gpointer>(static_cast<std::intptr_t>(id)); }
std::int64_t idOf(gpointer data) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(data)); }

void queueControlEvent(GtkWidget* widget, std::int64_t id) {
  auto it = state.controls.find(id);
  if (it == state.controls.end() || it->second.widget != widget) return;
  queueEvent({ControlEvent, it->second.window, id, 0});
}

void onClicked(GtkButton* button, gpointer data) { queueControlEvent(GTK_WIDGET(button), idOf(data)); }

void onToggled(GtkToggleButton* box, gpointer data) {
  if (!state.settingCheck) queueControlEvent(GTK_WIDGET(box), idOf(data));
}

void destroyControl(std::int64_t id) {
  auto it = state.controls.find(id);
  if (it == state.controls.end()) return;
  GtkWidget* widget = it->second.widget;
  state.controls.erase(it);
  gtk_widget_destroy(widget);
}

// Hinting rounds each letter's width to whole pixels, so a text grows a little more or less than
// the desktop's dpi; one that came out a pixel or two wider than its grown control would lose its
// end to an ellipsis. Such a text is drawn just small enough to fit instead, a percent or two
// smaller, which the eye does not tell from its full size. Text that fits, as every text of the
// game's dialogs does at 96 dpi, is left alone.
void fitText(GtkWidget* control, GtkWidget* label, std::int64_t width) {
  double scale = 1;
  for (int attempt = 0; attempt < 8 && GTK_IS_LABEL(label); ++attempt) {
    gint controlWidth = 0, textWidth = 0;
    gtk_widget_get_preferred_width(control, nullptr, &controlWidth);
    gtk_widget_get_preferred_width(label, nullptr, &textWidth);
    const double room = static_cast<double>(width - (controlWidth - textWidth));
    if (controlWidth <= width || room <= 0 || textWidth <= 0) return;
    scale *= std::min(room / textWidth, 0.995);
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_scale_new(scale));
    gtk_label_set_attributes(GTK_LABEL(label), attributes);
    pango_attr_list_unref(attributes);
  }
}

// The control's rectangle in its window as laid out now: scaled, and mirrored for a right-to-left
// language as GTK mirrors its own dialogs (what starts at the left starts at the right).
void placeInRoom(const Control& control, const ControlRoom& room) {
  // Edges are scaled rather than sizes, so that neighbours that met still meet and a gap keeps
  // its share.
  std::int64_t left = scaledToText(control.x, room.widthScale);
  std::int64_t right = scaledToText(control.x + control.width, room.widthScale);
  const std::int64_t top = scaledToText(control.y, room.textScale);
  const std::int64_t bottom = scaledToText(control.y + control.height, room.textScale);
  if (room.rightToLeft) {
    const std::int64_t mirroredLeft = room.width - right;
    right = room.width - left;
    left = mirroredLeft;
  }
  GtkWidget* widget = control.widget;
  gtk_widget_set_size_request(widget, static_cast<gint>(right - left), static_cast<gint>(bottom - top));
  if (gtk_widget_get_parent(widget) == room.layout)
    gtk_layout_move(GTK_LAYOUT(room.layout), widget, static_cast<gint>(left), static_cast<gint>(top));
  else
    gtk_layout_put(GTK_LAYOUT(room.layout), widget, static_cast<gint>(left), static_cast<gint>(top));
  if (GTK_IS_BUTTON(widget)) {
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget));
    if (GTK_IS_LABEL(label)) gtk_label_set_attributes(GTK_LABEL(label), nullptr);
    fitText(widget, label, right - left);
  }
}

// The horizontal scale at which the control's whole text fits: a button's or check box's in its
// own rectangle, a label's (which may reach past the window's edge) between its start and the
// window's far edge. A text that is only a few percent too wide is left to fitText.
double widthScaleNeeded(const Control& control, const ControlRoom& room) {
  constexpr double Tolerance = 1.04;
  GtkWidget* widget = control.widget;
  gint natural = 0;
  std::int64_t room96 = control.width;
  if (GTK_IS_LABEL(widget)) {
    PangoLayout* whole = gtk_widget_create_pango_layout(widget, gtk_label_get_text(GTK_LABEL(widget)));
    int height = 0;
    pango_layout_get_pixel_size(whole, &natural, &height);
    g_object_unref(whole);
    room96 = std::min(control.width, room.baseWidth - control.x);
    if (room96 <= 0) return 0;
    // A label's text has no frame around it; it needs a pixel or two of its room to spare.
    natural += 2;
    if (natural <= scaledToText(room96, room.widthScale)) return 0;
    return static_cast<double>(natural) / static_cast<double>(room96);
  }
  GtkWidget* text = GTK_IS_BIN(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : nullptr;
  if (GTK_IS_LABEL(text)) gtk_label_set_attributes(GTK_LABEL(text), nullptr);
  gtk_widget_get_preferred_width(widget, nullptr, &natural);
  if (room96 <= 0 || natural <= scaledToText(room96, room.widthScale) * Tolerance) return 0;
  return static_cast<double>(natural) / static_cast<double>(room96);
}

// Puts the widget at its rectangle in the current window under the id; false (widget dropped) when
// there is no window to put it in. A text in the player's language that is longer than the layout
// was made for widens the window, and every control in it with it, until it fits.
bool placeControl(std::int64_t id, GtkWidget* widget, std::int64_t x, std::int64_t y, std::int64_t width,
                  std::int64_t height, bool checkBox) {
  ControlRoom room;
  if (!controlRoom(room) || width < 0 || height < 0) {
    g_object_ref_sink(widget);
    g_object_unref(widget);
    return false;
  }
  destroyControl(id);
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), StyleClass);
  const Control control{widget, room.window, checkBox, x, y, width, height};
  gtk_widget_show_all(widget);
  placeInRoom(control, room);
  state.controls[id] = control;

  if (const double needed = widthScaleNeeded(control, room); needed > room.widthScale) {
    widenDialog(room.window, needed * 1.02);
    ControlRoom wider;
    if (dialogRoom(room.window, wider))
      for (const auto& [otherId, other] : state.controls)
        if (other.window == room.window) placeInRoom(other, wider);
  } else if (GTK_IS_BUTTON(widget)) {
    fitText(widget, gtk_bin_get_child(GTK_BIN(widget)),
            scaledToText(x + width, room.widthScale) - scaledToText(x, room.widthScale));
  }
  // As in any dialog, the first control that takes the keyboard has it from the start, so that Space
  // or Enter presses it; the controls are added after the window is shown, when GTK has already
  // looked for one.
  GtkWidget* toplevel = gtk_widget_get_toplevel(room.layout);
  if (gtk_widget_get_can_focus(widget) && GTK_IS_WINDOW(toplevel) &&
      gtk_window_get_focus(GTK_WINDOW(toplevel)) == nullptr)
    gtk_widget_grab_focus(widget);
  return true;
}

// A label that never asks for more width than its control has: the layout gives each child its
// minimum size, so a label that could not shrink would widen the control past its rectangle.
GtkWidget* shrinkableLabel(const std::string& text) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  return label;
}

}  // namespace

double dialogTextScale() {
  constexpr double StandardDpi = 96;
  GdkScreen* screen = gdk_screen_get_default();
  // What GTK renders text at: the desktop's Xft/DPI through XSETTINGS, in logical pixels, so that
  // a whole-number window scale (GDK_SCALE) is not counted twice. Unset, it is -1: 96 dpi.
  const double dpi = screen != nullptr ? gdk_screen_get_resolution(screen) : -1;
  return dpi > StandardDpi ? dpi / StandardDpi : 1.0;
}

std::int64_t scaledToText(std::int64_t length, double textScale) {
  return textScale == 1.0 ? length : std::llround(static_cast<double>(length) * textScale);
}

bool controlLayout(std::int64_t id, ControlLayout& layout) {
  auto it = state.controls.find(id);
  if (it == state.controls.end()) return false;
  GtkWidget* widget = it->second.widget;
  GtkWidget* text = GTK_IS_BIN(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : widget;
  GtkWidget* container = gtk_widget_get_parent(widget);
  gint x = 0, y = 0, textX = 0, textY = 0;
  gtk_widget_translate_coordinates(widget, container, 0, 0, &x, &y);
  gtk_widget_translate_coordinates(text, container, 0, 0, &textX, &textY);
  layout.control = {x, y, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
  layout.textRoom = {textX, textY, gtk_widget_get_allocated_width(text),
                     gtk_widget_get_allocated_height(text)};
  // The text laid out on one line in the control's own font, as wide as it is when nothing cuts it.
  PangoLayout* whole = gtk_widget_create_pango_layout(text, gtk_label_get_text(GTK_LABEL(text)));
  pango_layout_set_attributes(whole, gtk_label_get_attributes(GTK_LABEL(text)));
  int textWidth = 0, textHeight = 0;
  pango_layout_get_pixel_size(whole, &textWidth, &textHeight);
  g_object_unref(whole);
  layout.textWidth = textWidth;
  layout.textHeight = textHeight;
  return true;
}

void installControlStyle() {
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, ControlStyle, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

void forgetControlsOf(Handle window) {
  std::erase_if(state.controls, [window](const auto& entry) { return entry.second.window == window; });
}

std::int64_t addButton(std::int64_t id, std::int64_t x, std::int64_t y, std::int64_t width,
                       std::int64_t height, const std::string& text) {
  if (!gtkStarted()) return 0;
  GtkWidget* button = gtk_button_new();
  gtk_container_add(GTK_CONTAINER(button), shrinkableLabel(translated(text.c_str())));
  g_signal_connect(button, "clicked", G_CALLBACK(onClicked), idData(id));
  return placeControl(id, button, x, y, width, height, false) ? 1 : 0;
}

std::int64_t addLabel(std::int64_t id, std::int64_t x, std::int64_t y, std::int64_t width,
                      std::int64_t height, const std::string& text) {
  if (!gtkStarted()) return 0;
  GtkWidget* label = gtk_label_new(translated(text.c_str()));  // plain text: no mnemonic, no markup
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  return placeControl(id, label, x, y, width, height, false) ? 1 : 0;
}

std::int64_t addCheckBox(std::int64_t id, std::int64_t x, std::int64_t y, std::int64_t width,
                         std::int64_t height, const std::string& text, std::int64_t flags) {
  if (!gtkStarted()) return 0;
  GtkWidget* box = gtk_check_button_new();
  GtkWidget* label = shrinkableLabel(translated(text.c_str()));
  gtk_container_add(GTK_CONTAINER(box), label);
  // Set after adding: a check button puts its own alignment on the label it is given.
  gtk_label_set_xalign(GTK_LABEL(label), (flags & CheckBoxCentred) ? 0.5f : 0.0f);
  g_signal_connect(box, "toggled", G_CALLBACK(onToggled), idData(id));
  return placeControl(id, box, x, y, width, height, true) ? 1 : 0;
}

void setChecked(std::int64_t id, std::int64_t checked) {
  auto it = state.controls.find(id);
  if (it == state.controls.end() || !it->second.checkBox) return;
  state.settingCheck = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(it->second.widget), checked != 0);
  state.settingCheck = false;
}

std::int64_t isChecked(std::int64_t id) {
  auto it = state.controls.find(id);
  if (it == state.controls.end() || !it->second.checkBox) return 0;
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(it->second.widget)) ? 1 : 0;
}

}  // namespace tv
