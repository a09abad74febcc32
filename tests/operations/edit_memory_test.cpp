// The edit operation's memory against the data file's size, under a hard address-space limit:
// a forked child sets RLIMIT_AS to what it already uses plus three times the file plus a
// constant, then loads, edits, saves and indexes the file. Lines of nearly the longest length,
// and a file of nothing but empty lines, the two shapes that once took 3 GB and 6.1 GB.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <new>
#include <string>

#include "catalogue/configuration_file.h"
#include "files/text_input_file.h"
#include "harness/configuration_fixture.h"
#include "harness/headless_display.h"
#include "harness/headless_machine.h"
#include "harness/scratch_directory.h"
#include "operations/edit_database.h"

#if defined(__SANITIZE_ADDRESS__)
#define TOVMU_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVMU_ADDRESS_SANITIZER 1
#endif
#endif

namespace tovmu {
namespace {

using testing::ConfigurationText;
using testing::FixtureDatabase;
using testing::HeadlessMachine;
using testing::NarrowDatabase;
using testing::ScratchDirectory;

constexpr std::size_t kMiB = 1024 * 1024;
// Room for what the run needs whatever the file: the screen, the buffers of the reads and
// writes, the index build's records, the allocator's own pages.
constexpr std::size_t kConstant = 16 * kMiB;

enum ChildEnd { kSaved = 0, kOutOfMemory = 3, kOtherFailure = 4 };

std::size_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The whole edit operation on PROD.TXT in a child under the limit: leave the editor, save
// unsorted, and every note and screen after that answered with Enter.
int EditUnderLimit(std::size_t file_size) {
  pid_t child = ::fork();
  if (child == 0) {
    try {
      HeadlessMachine machine;
      Session session(machine.machine());
      session.config_path = "t.cfg";
      Catalogue catalogue;
      if (!read_configuration("t.cfg", catalogue).ok()) {
        ::_exit(kOtherFailure);
      }
      DirectVideo video(machine.machine());
      EditState state;
      rlimit limit{};
      limit.rlim_cur = limit.rlim_max = AddressSpaceInUse() + 3 * file_size + kConstant;
      if (::setrlimit(RLIMIT_AS, &limit) != 0) {
        ::_exit(kOtherFailure);
      }
      machine.answer("1");
      machine.display().press_when_waiting(keys::kEnter);  // the long-file note, if any
      machine.press(keys::kEsc);
      for (const char* answer : {"\r", "n\r", "\r", "\r", "\r"}) {
        for (const char* c = answer; *c != 0; ++c) {
          machine.display().press_when_waiting(Key::Char(static_cast<std::uint8_t>(*c)));
        }
      }
      try {
        edit_database(session, catalogue, video, state);
      } catch (const ScriptExhausted&) {
      }
      ::_exit(kSaved);
    } catch (const std::bad_alloc&) {
      ::_exit(kOutOfMemory);
    } catch (...) {
      ::_exit(kOtherFailure);
    }
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) {
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class EditMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef TOVMU_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow "
                    "memory, so an address-space limit cannot measure the program's own";
#endif
    FixtureDatabase products = NarrowDatabase("PROD");
    dir_.write("t.cfg", ConfigurationText({products}));
  }
  ScratchDirectory dir_;
};

TEST_F(EditMemoryTest, LongestLinesStayWithinThreeTimesTheFile) {
  constexpr int kLines = 64;
  std::string line(kMaxLineBytes - 1, 'x');
  {
    std::ofstream out("PROD.TXT", std::ios::binary);
    for (int k = 0; k < kLines; ++k) {
      line[0] = static_cast<char>('A' + k);
      out << line << "\r\n";
    }
  }
  const std::size_t size = static_cast<std::size_t>(kLines) * (line.size() + 2);
  ASSERT_EQ(EditUnderLimit(size), kSaved);
  std::string saved = dir_.read("PROD.TXT");
  ASSERT_EQ(saved.size(), static_cast<std::size_t>(kLines) * 81) << "every line cut to 79";
  EXPECT_EQ(saved.substr(81 * 25, 3), "Zxx");
  EXPECT_TRUE(dir_.exists("PROD.dat"));
}

TEST_F(EditMemoryTest, EmptyLinesStayWithinThreeTimesTheFile) {
  constexpr std::size_t kSize = 48 * kMiB;  // 24 Mi lines, past the editor's reach
  {
    std::string empty_lines(kSize - 20, '\0');
    for (std::size_t k = 0; k < empty_lines.size(); k += 2) {
      empty_lines[k] = '\r';
      empty_lines[k + 1] = '\n';
    }
    std::ofstream out("PROD.TXT", std::ios::binary);
    out << "first line of text\r\n" << empty_lines;
  }
  ASSERT_EQ(EditUnderLimit(kSize), kSaved);
  std::string expected = "first line of text";
  expected.resize(79, ' ');
  EXPECT_EQ(dir_.read("PROD.TXT"), expected + "\r\n") << "the empty lines are left out";
}

}  // namespace
}  // namespace tovmu
