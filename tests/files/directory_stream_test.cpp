// The directory stream: the entries of a directory opened by path or from a descriptor it
// takes over, and a stream that could not be made, which reads as empty and leaks nothing.
#include "files/directory_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

bool IsOpen(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

std::set<std::string> NamesFrom(DirectoryStream& stream) {
  std::set<std::string> names;
  while (const dirent* entry = stream.next()) {
    names.insert(entry->d_name);
  }
  return names;
}

TEST(DirectoryStreamTest, ReadsEveryEntryByPathOrFromADescriptor) {
  ScratchDirectory dir;
  std::filesystem::create_directory("sub");
  dir.write("sub/one", "1");
  dir.write("sub/TWO", "2");
  const std::set<std::string> kExpected{".", "..", "one", "TWO"};
  DirectoryStream by_path("sub");
  ASSERT_TRUE(by_path.is_open());
  EXPECT_EQ(NamesFrom(by_path), kExpected);
  EXPECT_EQ(by_path.next(), nullptr) << "read to its end, it stays there";

  int fd = ::open("sub", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    DirectoryStream taken(OwnedDescriptor{fd});
    ASSERT_TRUE(taken.is_open());
    DirectoryStream moved(std::move(taken));
    EXPECT_EQ(NamesFrom(moved), kExpected);
    EXPECT_TRUE(IsOpen(fd));
  }
  EXPECT_FALSE(IsOpen(fd)) << "the stream closes the descriptor it took over";
}

TEST(DirectoryStreamTest, OneThatCouldNotBeMadeReadsAsEmptyAndLeaksNothing) {
  ScratchDirectory dir;
  dir.write("plain", "x");
  DirectoryStream missing("nowhere");
  EXPECT_FALSE(missing.is_open());
  EXPECT_EQ(missing.next(), nullptr);
  DirectoryStream none;
  EXPECT_EQ(none.next(), nullptr);

  // fdopendir refuses a descriptor of a regular file; the descriptor is closed all the same.
  int fd = ::open("plain", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  DirectoryStream refused(OwnedDescriptor{fd});
  EXPECT_FALSE(refused.is_open());
  EXPECT_EQ(refused.next(), nullptr);
  EXPECT_FALSE(IsOpen(fd));
}

}  // namespace
}  // namespace tovmu
