// Standard error as the journal reads it: which JOURNAL_STREAM values name the descriptor, and
// the "<3>" that every line then starts with, however the line is written.
#include "app/journal_priority.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

// "DEVICE:INODE" of the file open on `fd`, as systemd sets JOURNAL_STREAM.
std::string StreamName(int fd) {
  // Zeroed, so a failed fstat gives "0:0" rather than stray values. The check below cannot be an
  // ASSERT, which returns without a value and so works only in void functions.
  struct stat opened {};
  EXPECT_EQ(::fstat(fd, &opened), 0);
  return std::to_string(opened.st_dev) + ":" + std::to_string(opened.st_ino);
}

// Ordinary files stand for the journal here, because the comparison is by device and inode and not
// by the kind of file.
TEST(JournalPriorityTest, OnlyTheDescriptorsOwnDeviceAndInodeNameTheJournal) {
  ScratchDirectory dir;
  int journal = ::open("journal", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int other = ::open("other", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(journal, 0);
  ASSERT_GE(other, 0);
  struct stat opened {};
  ASSERT_EQ(::fstat(journal, &opened), 0);
  const std::string device = std::to_string(opened.st_dev);
  const std::string inode = std::to_string(opened.st_ino);
  struct Case {
    std::string value;
    bool journal;
  };
  // Each refused value is one step from the right one: a number off by one, a space, a third part,
  // a missing part or colon, a sign. The row of nines has 23 digits, more than 64 bits can hold,
  // and must be refused rather than wrapped or cut to some other number.
  const Case kCases[] = {
      {device + ":" + inode, true},
      {StreamName(other), false},  // a child whose standard error went elsewhere
      {device + ":" + std::to_string(opened.st_ino + 1), false},
      {std::to_string(opened.st_dev + 1) + ":" + inode, false},
      {device + ":" + inode + " ", false},
      {" " + device + ":" + inode, false},
      {device + ":" + inode + ":1", false},
      {device + ":", false},
      {":" + inode, false},
      {device + inode, false},
      {"-" + device + ":" + inode, false},
      {"99999999999999999999999:" + inode, false},
      {"", false},
  };
  for (const Case& c : kCases) {
    // The quotes make a leading or trailing space visible in the failure message.
    EXPECT_EQ(IsJournalStream(c.value.c_str(), journal), c.journal) << "'" << c.value << "'";
  }
  EXPECT_FALSE(IsJournalStream(nullptr, journal)) << "JOURNAL_STREAM not set";
  // Taken while the descriptor is still open, since fstat needs it. The text is then right and
  // only the closed descriptor can make the answer false.
  const std::string name = StreamName(journal);
  ::close(journal);
  ::close(other);
  EXPECT_FALSE(IsJournalStream(name.c_str(), journal)) << "a descriptor that is not open";
}

TEST(JournalPriorityTest, EveryLineStartsWithThePrefixHoweverItIsWritten) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    const char* expected;
  };
  // The prefix comes with the first character of a line, not with its end: "half" has it already,
  // nothing written gives none, and no "<3>" trails after the last line break. A line in three
  // pieces gets a single prefix, so the buffer has to remember between writes whether a line has
  // begun.
  const Case kCases[] = {
      {"nothing", {}, ""},
      {"one line", {"tovmu: a\n"}, "<3>tovmu: a\n"},
      {"two writes", {"tovmu: a\n", "tovmu: b\n"}, "<3>tovmu: a\n<3>tovmu: b\n"},
      {"two lines in one write", {"usage\nTry it.\n"}, "<3>usage\n<3>Try it.\n"},
      {"a line in pieces", {"tovmu: ", "PROD", ": gone\n"}, "<3>tovmu: PROD: gone\n"},
      {"a line with no end yet", {"tovmu: a\nhalf"}, "<3>tovmu: a\n<3>half"},
      {"empty lines", {"\n", "\n\n"}, "<3>\n<3>\n<3>\n"},
  };
  for (const Case& c : kCases) {
    std::ostringstream target;
    // A new buffer for each row, so that an unfinished line such as "half" cannot affect the next
    // row. It writes into target's own buffer, so target is declared first and destroyed last.
    LinePrefixBuffer buffer(target.rdbuf(), kJournalErrorPrefix);
    std::ostream err(&buffer);
    for (const std::string& piece : c.pieces) {
      err << piece;
    }
    err.flush();
    EXPECT_EQ(target.str(), c.expected) << c.what;
    EXPECT_TRUE(err.good()) << c.what;
  }
  // One byte at a time, as a stream puts a single character.
  std::ostringstream target;
  LinePrefixBuffer buffer(target.rdbuf(), kJournalErrorPrefix);
  std::ostream err(&buffer);
  for (char c : std::string("ab\ncd\n")) {
    err.put(c);
  }
  // No flush follows, so the comparison also requires that the characters have already reached
  // target.
  err << 42 << '\n';
  EXPECT_EQ(target.str(), "<3>ab\n<3>cd\n<3>42\n");
}

TEST(JournalPriorityTest, TheErrorOutputIsPrefixedOnlyOnTheJournal) {
  ScratchDirectory dir;
  int journal = ::open("journal", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int other = ::open("other", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(journal, 0);
  ASSERT_GE(other, 0);
  // The table keeps name.c_str(), so this string must outlive it unchanged.
  const std::string name = StreamName(journal);
  struct Case {
    const char* what;
    const char* journal_stream;
    int fd;
    const char* expected;
  };
  // The first two rows differ only in the descriptor: the variable may be inherited while standard
  // error leads elsewhere, and then no prefix is written.
  const Case kCases[] = {
      {"the journal", name.c_str(), journal, "<3>tovmu: one\n<3>tovmu: two\n"},
      {"standard error sent elsewhere", name.c_str(), other, "tovmu: one\ntovmu: two\n"},
      {"no journal", nullptr, journal, "tovmu: one\ntovmu: two\n"},
  };
  for (const Case& c : kCases) {
    std::ostringstream plain;
    // The descriptor only decides about the prefix; the text itself goes to the stream given,
    // which is why it is read back from plain and not from the files.
    ErrorOutput err(plain, c.fd, c.journal_stream);
    err.stream() << "tovmu: one\n"
                 << "tovmu: two\n";
    err.stream().flush();
    EXPECT_EQ(plain.str(), c.expected) << c.what;
  }
  ::close(journal);
  ::close(other);
}

}  // namespace
}  // namespace tovmu
