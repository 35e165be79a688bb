// The dialogs in the player's language and direction, on a private X server: with the game's
// catalogues (German and Russian the longest) and in right-to-left locales, at 96 and 144 dpi,
// every text shows whole inside the window, and a right-to-left dialog is the mirror image.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libintl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "platform/controls.h"
#include "platform/core/event_queue.h"
#include "platform/system.h"
#include "platform/testing/test_hooks.h"
#include "platform/text.h"
#include "platform/window.h"
#include "private_display.h"

extern "C" int _nl_msg_cat_cntr;  // GNU gettext's cache generation: raised when the language changes

namespace tv {
namespace {

struct Language {
  const char* name;  // for LANGUAGE; "" for none
  bool rightToLeft;  // as GTK's own catalogue sets it for the locale
  bool catalogue;    // the game has one
};

// Every catalogue; two right-to-left languages without one (the game's English, mirrored); the
// long words of German and Russian mirrored, as a right-to-left language's catalogue would be;
// and English itself.
const Language Languages[] = {{"de", false, true},    {"ru", false, true}, {"fr", false, true},
                              {"es", false, true},    {"it", false, true}, {"pt_BR", false, true},
                              {"pl", false, true},    {"nl", false, true}, {"ja", false, true},
                              {"zh_CN", false, true}, {"ar", true, false}, {"he", true, false},
                              {"de", true, true},     {"ru", true, true},  {"", false, false}};

// The catalogues as the build makes them, beside the tests' folder.
std::string builtCatalogues() {
  char program[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  std::string folder = length > 0 ? std::string(program, static_cast<std::size_t>(length)) : std::string();
  folder = folder.substr(0, folder.rfind('/'));
  return folder + "/../locale";
}

class TranslatedDialogTest : public ::testing::TestWithParam<std::tuple<Language, int>> {
 protected:
  static void SetUpTestSuite() {
    if (!display_.start("1280x1024x24")) return;
    unsetenv("GDK_SCALE");
    gtkStarted_ = startPlatform();
    onOwnDisplay_ = gtkStarted_ && display_.name == gdk_display_get_name(gdk_display_get_default());
  }

  static void TearDownTestSuite() {
    speak("");
    gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR);
    display_.stopUnused(onOwnDisplay_);
  }

  // The game's catalogue for the language, as the player's LANGUAGE chooses it.
  static void speak(const char* language) {
    std::setlocale(LC_MESSAGES, "C.UTF-8");
    if (language[0] != '\0')
      setenv("LANGUAGE", language, 1);
    else
      unsetenv("LANGUAGE");
    bindtextdomain("tilvara", builtCatalogues().c_str());
    bind_textdomain_codeset("tilvara", "UTF-8");
    ++_nl_msg_cat_cntr;
  }

  void SetUp() override {
    if (!test::PrivateDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(gtkStarted_) << "GTK could not start on a private Xvfb";
    resetEventQueue();
    const auto& [language, dpi] = GetParam();
    speak(language.name);
    gtk_widget_set_default_direction(language.rightToLeft ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
    g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", dpi * 1024, nullptr);
    layOut();
  }

  static void layOut() { ASSERT_TRUE(test::fallQuiet()) << "the dialog never fell quiet"; }

  // Each control's text whole: inside its control, and the part of the window the text takes
  // (a label's rectangle may reach past the window's edge) inside the client area. A right-to-left
  // label's text stands at its rectangle's right end.
  static void checkWhole(Handle window, std::int64_t standardWidth, const std::vector<std::int64_t>& ids,
                         bool rightToLeft, double scale) {
    std::int64_t clientWidth = 0, clientHeight = 0;
    ASSERT_TRUE(dialogClientSize(window, clientWidth, clientHeight));
    EXPECT_GE(clientWidth, std::llround(standardWidth * scale) - 1) << "the window shrank";
    for (const std::int64_t id : ids) {
      SCOPED_TRACE("control " + std::to_string(id));
      ControlLayout got;
      ASSERT_TRUE(controlLayout(id, got));
      const std::int64_t roomRight = got.textRoom.x + got.textRoom.width;
      const std::int64_t start = rightToLeft && id == 0 ? roomRight - got.textWidth : got.textRoom.x;
      EXPECT_LE(got.textWidth, got.textRoom.width) << "the text is cut by its control";
      EXPECT_GE(start, 0) << "the text starts outside the window";
      EXPECT_LE(start + got.textWidth, clientWidth) << "the text runs past the window's edge";
      EXPECT_LE(got.textHeight, got.textRoom.height) << "the text is cut at the bottom";
    }
  }

  static inline test::PrivateDisplay display_;
  static inline bool gtkStarted_ = false;
  static inline bool onOwnDisplay_ = false;
};

TEST_P(TranslatedDialogTest, EveryTextIsWholeAndMirroredWhereTheLanguageReadsRightToLeft) {
  const auto& [language, dpi] = GetParam();
  const double scale = dpi / 96.0;
  EXPECT_EQ(std::string(translated("Congratulations!")) != "Congratulations!", language.catalogue)
      << "the catalogue was " << (language.catalogue ? "not " : "") << "read";
  // The longest languages need a wider dialog than English.
  const bool longWords = std::string(language.name) == "de" || std::string(language.name) == "ru";
  {
    SCOPED_TRACE("difficulty dialog");
    const Handle dialog = makeWindow(0, 0, 160, 310, "Select Difficulty", CloseBox | CentreOnScreen);
    ASSERT_NE(dialog, 0);
    const char* names[] = {"Why even play", "I hate Puzzles", "Easy",         "Medium",      "Harder",
                           "Challenge me",  "Master",         "This is work", "Masochistic", "Impossible"};
    std::vector<std::int64_t> ids;
    for (std::int64_t id = 2; id <= 11; ++id) {
      addButton(id, 30, 20 + 25 * (id - 2), 100, 20, names[id - 2]);
      ids.push_back(id);
    }
    addCheckBox(12, 30, 280, 100, 20, "AutoSnap", CheckBoxCentred);
    ids.push_back(12);
    layOut();
    checkWhole(dialog, 160, ids, language.rightToLeft, scale);
    // The buttons still stand in one column of one width, the same margin either side.
    std::int64_t clientWidth = 0, clientHeight = 0;
    ASSERT_TRUE(dialogClientSize(dialog, clientWidth, clientHeight));
    ControlLayout first;
    ASSERT_TRUE(controlLayout(2, first));
    for (std::int64_t id = 3; id <= 11; ++id) {
      ControlLayout other;
      ASSERT_TRUE(controlLayout(id, other));
      EXPECT_EQ(other.control.x, first.control.x);
      EXPECT_EQ(other.control.width, first.control.width);
    }
    EXPECT_NEAR(first.control.x, clientWidth - (first.control.x + first.control.width), 1);
    if (longWords) {
      EXPECT_GT(clientWidth, std::llround(160 * scale)) << "the dialog did not widen";
    }
    disposeWindow(dialog);
  }
  {
    SCOPED_TRACE("completion dialog");
    const Handle dialog = makeWindow(0, 0, 180, 70, "* * *", CentreOnActiveWindow);
    ASSERT_NE(dialog, 0);
    addLabel(0, 45, 10, 200, 20, "Congratulations!");
    addButton(1, 30, 35, 100, 20, "Yay");
    layOut();
    checkWhole(dialog, 180, {0, 1}, language.rightToLeft, scale);
    std::int64_t clientWidth = 0, clientHeight = 0;
    ASSERT_TRUE(dialogClientSize(dialog, clientWidth, clientHeight));
    ControlLayout label, button;
    ASSERT_TRUE(controlLayout(0, label));
    ASSERT_TRUE(controlLayout(1, button));
    // The label's rectangle starts 45 from the leading edge, the button's 30: the left one in
    // left-to-right text, the right one in right-to-left text.
    const double widthScale = static_cast<double>(clientWidth) / 180.0;
    const std::int64_t labelLead =
        language.rightToLeft ? clientWidth - (label.control.x + label.control.width) : label.control.x;
    const std::int64_t buttonLead =
        language.rightToLeft ? clientWidth - (button.control.x + button.control.width) : button.control.x;
    EXPECT_NEAR(labelLead, 45 * widthScale, 1);
    EXPECT_NEAR(buttonLead, 30 * widthScale, 1);
    if (!language.catalogue) {
      EXPECT_EQ(clientWidth, std::llround(180 * scale)) << "English needs no more room than it has";
    }
    disposeWindow(dialog);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslatedDialogTest,
                         ::testing::Combine(::testing::ValuesIn(Languages), ::testing::Values(96, 144)),
                         [](const auto& info) {
                           const Language& language = std::get<0>(info.param);
                           return std::string(language.name[0] != '\0' ? language.name : "none") +
                                  (language.rightToLeft ? "_mirrored_" : "_") +
                                  std::to_string(std::get<1>(info.param)) + "dpi";
                         });

}  // namespace
}  // namespace tv
