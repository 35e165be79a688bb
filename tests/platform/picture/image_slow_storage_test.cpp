// Pictures on storage that answers slowly or stops answering, served by a FUSE file system of the
// tests' own (tests/support/slow_storage.py): the read's progress, the stall's named reason, and a
// stop that does not wait for a read the system still holds.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "image_test_helpers.h"
#include "platform/picture/jpeg_decode.h"
#include "platform/picture/picture_file.h"
#include "platform/testing/test_hooks.h"

extern char** environ;

namespace tv {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A 64 x 48 picture padded to size bytes (bytes after the picture's end are never decoded).
test::Bytes paddedPicture(std::size_t size) {
  test::Bytes file = test::encodeJpeg(test::solidRgb(64, 48, 200, 120, 40));
  file.resize(size, 0);
  return file;
}

// One mount of the slow file system in a folder of its own, serving source as picture.jpg;
// released, unmounted and its server ended when it goes.
class SlowStorage {
 public:
  SlowStorage(const std::string& name, const std::string& source, std::vector<std::string> options)
      : mount_(test::scratchPath(name)), release_(test::scratchPath(name + ".release")) {
    std::remove(release_.c_str());
    mkdir(mount_.c_str(), 0755);
    std::vector<std::string> args = {"/usr/bin/python3",
                                     std::string(TILVARA_SOURCE_DIR) + "/tests/support/slow_storage.py",
                                     mount_,
                                     source,
                                     "--name",
                                     "picture.jpg",
                                     "--release",
                                     release_};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&server_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) server_ = 0;
    // Mounted once the file shows there with its size.
    struct stat info {};
    const Clock::time_point start = Clock::now();
    while (server_ != 0 && secondsSince(start) < 10.0 && !mounted_) {
      mounted_ = stat(path().c_str(), &info) == 0 && info.st_size > 0;
      if (!mounted_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~SlowStorage() {
    if (FILE* release = std::fopen(release_.c_str(), "w")) std::fclose(release);
    const std::string unmount = "fusermount -u -z '" + mount_ + "' 2>/dev/null";
    if (std::system(unmount.c_str()) != 0) std::fprintf(stderr, "could not unmount %s\n", mount_.c_str());
    if (server_ != 0) {
      const Clock::time_point start = Clock::now();
      while (waitpid(server_, nullptr, WNOHANG) == 0) {
        if (secondsSince(start) > 10.0) {
          kill(server_, SIGKILL);
          waitpid(server_, nullptr, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
  SlowStorage(const SlowStorage&) = delete;
  SlowStorage& operator=(const SlowStorage&) = delete;

  bool mounted() const { return mounted_; }
  std::string path() const { return mount_ + "/picture.jpg"; }

 private:
  std::string mount_;
  std::string release_;
  pid_t server_ = 0;
  bool mounted_ = false;
};

class SlowStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no FUSE here (/dev/fuse)";
  }
  void TearDown() override {
    stopImages();
    setStorageStallMs(0);
  }
  // Follows the decode ahead until it ends (at most 20 s), keeping every progress it showed.
  bool followProgress(std::vector<std::pair<std::int64_t, std::int64_t>>& seen) {
    const Clock::time_point start = Clock::now();
    std::int64_t done = 0;
    std::int64_t total = 0;
    while (!imageProgress(done, total)) {
      if (seen.empty() || seen.back() != std::pair{done, total}) seen.emplace_back(done, total);
      if (secondsSince(start) > 20.0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
};

TEST_F(SlowStorageTest, AReadThatKeepsMovingShowsItsProgressAndGivesThePicture) {
  const test::Bytes file = paddedPicture(40'000);
  const std::string source = test::writeFile(test::scratchPath("slow_source.jpg"), file);
  SlowStorage storage("slow", source, {"--step-bytes", "4096", "--step-seconds", "0.05"});
  ASSERT_TRUE(storage.mounted());
  // Far less than the whole read takes, far more than one step.
  setStorageStallMs(400);
  prepareImage(storage.path());
  std::vector<std::pair<std::int64_t, std::int64_t>> seen;
  ASSERT_TRUE(followProgress(seen));
  // The read is the first half of the way; it moved step by step.
  std::vector<std::int64_t> reading;
  for (const auto& [done, total] : seen) {
    if (total == 0) continue;
    EXPECT_EQ(total, 80'000);
    if (done > 0 && done < 40'000) reading.push_back(done);
  }
  EXPECT_GE(reading.size(), 4u);
  EXPECT_TRUE(std::is_sorted(reading.begin(), reading.end()));
  const Handle image = decodeImage(storage.path());
  ASSERT_NE(image, 0) << lastImageError();
  EXPECT_EQ(widthOfImage(image), 64);
  EXPECT_EQ(imagesTakenFromAhead() > 0, true);
}

TEST_F(SlowStorageTest, StorageThatStopsAnsweringIsGivenUpOnWithHowFarItCame) {
  const std::string source = test::writeFile(test::scratchPath("stall_source.jpg"), paddedPicture(115'000));
  SlowStorage storage("stalled", source, {"--step-seconds", "0.01", "--stall-after", "49152"});
  ASSERT_TRUE(storage.mounted());
  setStorageStallMs(500);
  const Clock::time_point start = Clock::now();
  prepareImage(storage.path());
  std::vector<std::pair<std::int64_t, std::int64_t>> seen;
  ASSERT_TRUE(followProgress(seen));
  EXPECT_GE(secondsSince(start), 0.5);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), (std::pair<std::int64_t, std::int64_t>{49'152, 230'000}));
  // Taken at once, without asking the stalled storage again.
  const Clock::time_point asked = Clock::now();
  EXPECT_EQ(decodeImage(storage.path()), 0);
  EXPECT_LT(secondsSince(asked), 0.25);
  EXPECT_EQ(lastImageError(), "the storage it is on stopped answering after 48 KB of 113 KB.");
}

// The stall's words never claim the whole file came when some of it is missing, however near its
// end the storage stopped.
TEST(StallReason, SaysHowFarTheReadCameAndNeverThatItCameWhole) {
  struct Case {
    std::int64_t read, total;
    const char* after;
  } cases[] = {
      {49'152, 115'000, " after 48 KB of 113 KB."},
      {0, 115'000, " after 0 KB of 113 KB."},
      {5'273'600, 5'274'624, " after 5150 KB of 5151 KB."},
      {5'273'601, 5'274'624, " after 5273601 of 5274624 bytes."},
      {5'274'623, 5'274'624, " after 5274623 of 5274624 bytes."},
      {100, 500, " after 100 of 500 bytes."},
      {5'274'624, 5'274'624, " once all 5151 KB were read."},
      {4'096, 0, "."},  // a file that reports no size
  };
  for (const Case& c : cases) {
    WholeFile file;
    file.problem = FileProblem::Stalled;
    file.size = static_cast<std::size_t>(c.read);
    file.sizeOnDisk = c.total;
    EXPECT_EQ(fileReason(file), std::string("the storage it is on stopped answering") + c.after)
        << c.read << " of " << c.total;
  }
}

// Storage that goes wrong after the read has come far: the window's thread only ever asks how far
// the decode has come and takes its answer, each at once, while other threads wait on the storage;
// the wait for the picture (imageProgress) covers the whole of it.
TEST_F(SlowStorageTest, TheCallerNeverWaitsOnTheStorage) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    double waitAtLeast;   // seconds the storage holds up the decode, which imageProgress must cover
    std::string refusal;  // empty: the picture
  } cases[] = {
      // Once the file has been read, the look at whether it changed meanwhile waits 2 s.
      {"silent on stat after the last byte",
       {"--step-seconds", "0.01", "--silent-stat-after-end", "2"},
       1.8,
       ""},
      // An I/O error part-way after 1.6 s of reading: the read is not made again.
      {"an I/O error part-way",
       {"--step-bytes", "4096", "--step-seconds", "0.1", "--fail-after", "65536"},
       1.5,
       "the file cannot be read (Input/output error)."},
  };
  const std::string source = test::writeFile(test::scratchPath("fault_source.jpg"), paddedPicture(115'000));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlowStorage storage("fault", source, c.options);
    ASSERT_TRUE(storage.mounted());
    const Clock::time_point start = Clock::now();
    prepareImage(storage.path());
    double slowestCall = 0.0;
    std::int64_t done = 0;
    std::int64_t total = 0;
    for (bool ended = false; !ended;) {
      const Clock::time_point asked = Clock::now();
      ended = imageProgress(done, total);
      slowestCall = std::max(slowestCall, secondsSince(asked));
      ASSERT_LT(secondsSince(start), 20.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(secondsSince(start), c.waitAtLeast);
    // Each at once, on a loaded machine too: before, decodeImage waited out the silent storage
    // (4 s) or a second read of the file (1.6 s).
    EXPECT_LT(slowestCall, 0.25);
    const Clock::time_point taking = Clock::now();
    const Handle image = decodeImage(storage.path());
    EXPECT_LT(secondsSince(taking), 0.5);
    if (c.refusal.empty()) {
      EXPECT_EQ(widthOfImage(image), 64) << lastImageError();
    } else {
      EXPECT_EQ(image, 0);
      EXPECT_EQ(lastImageError(), c.refusal);
    }
    stopImages();
  }
}

// The decode's half of the way: libjpeg's passes, through every scan of a progressive file and
// every row put out, up to the whole.
TEST(DecodeProgress, GrowsWithThePassesToTheWhole) {
  test::JpegFixture fixture = test::solidRgb(512, 384, 30, 160, 90);
  fixture.progressive = true;
  const test::Bytes file = test::encodeJpeg(fixture);
  std::atomic<std::int64_t> permille{0};
  RgbPicture picture;
  std::string reason;
  ASSERT_TRUE(
      decodeJpeg(file.data(), file.size(), picture, reason, std::int64_t{1} << 30, {}, nullptr, &permille))
      << reason;
  EXPECT_GE(permille.load(), 900);
  EXPECT_LE(permille.load(), 1000);
}

// The game ends while a read hangs: the decode is stopped and dropped without waiting for it.
TEST_F(SlowStorageTest, StoppingDuringAStalledReadDoesNotWaitForIt) {
  const std::string source = test::writeFile(test::scratchPath("stop_source.jpg"), paddedPicture(115'000));
  SlowStorage storage("stopped", source, {"--step-seconds", "0.01", "--stall-after", "8192"});
  ASSERT_TRUE(storage.mounted());
  prepareImage(storage.path());
  std::int64_t done = 0;
  std::int64_t total = 0;
  const Clock::time_point start = Clock::now();
  while (!imageProgress(done, total) && done < 8192 && secondsSince(start) < 10.0)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(done, 8192);
  const Clock::time_point stopping = Clock::now();
  stopImages();
  EXPECT_LT(secondsSince(stopping), 1.0);
  EXPECT_TRUE(imageProgress(done, total));
}

}  // namespace
}  // namespace tv
