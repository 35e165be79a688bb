// Files named on the command line: paths stay as given, a file:// URI (as launchers pass) becomes
// its path with its escapes decoded, and a URI of anything else names no file here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/file_dialog.h"

namespace tv {
namespace {

TEST(NamedFile, IsAPathAsGivenOrTheLocalPathOfItsUri) {
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {
      {"/tmp/photo.jpg", "/tmp/photo.jpg"},
      {"photos/holiday photo.jpg", "photos/holiday photo.jpg"},
      {"-x.jpg", "-x.jpg"},
      {"", ""},
      {"file:///tmp/my%20photo.jpg", "/tmp/my photo.jpg"},
      {"file:///tmp/%C3%85lesund/fa%C3%A7ade.jpg", "/tmp/Ålesund/façade.jpg"},
      {"file://localhost/tmp/photo.jpg", "/tmp/photo.jpg"},
      {"https://example.com/photo.jpg", ""},
      {"sftp://host/home/me/photo.jpg", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pathOfNamedFile(c.name), c.path) << c.name;
}

TEST(NamedFile, ANameThatExistsIsTheFileEvenWhereItReadsAsAUri) {
  char folder[] = "/tmp/named-file-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  char* before = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(folder), 0);
  std::fclose(std::fopen("IMG:1.jpg", "w"));
  EXPECT_EQ(pathOfNamedFile("IMG:1.jpg"), "IMG:1.jpg");
  EXPECT_EQ(pathOfNamedFile("IMG:2.jpg"), "") << "a URI of the scheme \"IMG\" names no file here";
  std::remove("IMG:1.jpg");
  ASSERT_EQ(chdir(before), 0);
  std::free(before);
  rmdir(folder);
}

}  // namespace
}  // namespace tv
