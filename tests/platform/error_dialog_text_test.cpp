// The error dialog's text: always valid UTF-8 and at most 480 characters, however long the path it
// names and whatever bytes that path holds; a cut keeps the start and the reason at the end.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/gtk/shared.h"

namespace tv {
namespace {

std::string refusalOf(const std::string& path) {
  return "Tilvara cannot make a puzzle of \"" + path + "\": the file does not exist.";
}

TEST(ErrorDialogText, IsValidUtf8OfAtMost480CharactersKeepingStartAndReason) {
  struct Case {
    const char* name;
    std::string text;
    bool cut;
  } cases[] = {
      {"short", refusalOf("/home/me/photo.jpg"), false},
      {"short, not UTF-8", refusalOf("/home/me/caf\xe9.jpg"), false},
      {"long", refusalOf("/home/me/" + std::string(4000, 'x') + ".jpg"), true},
      {"long, of letters of several bytes",
       refusalOf("/home/me/" + std::string(1500, 'x') + "\xe5\x86\x99.jpg"), true},
      {"long, not UTF-8", refusalOf("/home/me/" + std::string(3990, '\xe9') + ".jpg"), true},
      {"long, stray bytes at the cut",
       refusalOf("/home/me/" + std::string(155, 'x') + "\xff\xfe\xfd" + std::string(4000, 'y')), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown = dialogText(c.text);
    ASSERT_TRUE(g_utf8_validate(shown.c_str(), static_cast<gssize>(shown.size()), nullptr));
    const glong characters = g_utf8_strlen(shown.c_str(), -1);
    EXPECT_EQ(shown.starts_with("Tilvara cannot make a puzzle of \"/home/me/"), true);
    EXPECT_EQ(shown.ends_with("\": the file does not exist."), true);
    if (c.cut) {
      EXPECT_EQ(characters, 480);
      EXPECT_NE(shown.find("\u2026"), std::string::npos);
    } else {
      EXPECT_LT(characters, 480);
      EXPECT_EQ(shown.find("\u2026"), std::string::npos);
    }
  }
  // A UTF-8 text is shown as it is, a stray byte as the replacement character.
  EXPECT_EQ(dialogText(refusalOf("/home/me/café.jpg")), refusalOf("/home/me/café.jpg"));
  EXPECT_EQ(dialogText(refusalOf("/home/me/caf\xe9.jpg")), refusalOf("/home/me/caf\uFFFD.jpg"));
}

}  // namespace
}  // namespace tv
