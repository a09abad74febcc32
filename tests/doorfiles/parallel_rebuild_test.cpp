// Sets rebuilt side by side: each set's result in the order given, whatever the number of
// threads; two databases that share their derived files built in their order, so the later one
// decides what the files hold; a step that throws stops every build in flight, keeps the
// others from starting and comes back to the caller with the builds it stopped counted; the
// calling thread told the lines of all builds together; as many threads as processors the
// process may run on, at least four, at most one per set.
#include "doorfiles/parallel_rebuild.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "harness/forked_child.h"
#include "harness/product_entry.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

// `count` lines whose keys begin with `tag`, so that data files of two tags give different
// derived files.
std::string Lines(int count, const std::string& tag) {
  std::string data;
  for (int i = 1; i <= count; ++i) {
    data += tag + std::to_string(i % 10) + "abcdef\r\n";
  }
  return data;
}

// The databases named, each with a data file of `lines` lines of its own; the catalogue's
// entries and names stay for the rebuild's life.
struct Databases {
  Databases(const ScratchDirectory& dir, const std::vector<std::string>& database_names,
            int lines) {
    for (const std::string& name : database_names) {
      entries.push_back(testing::ProductEntry(name));
      names.push_back(DerivedSetNamesOf(name));
      dir.write(name + ".TXT", Lines(lines, name.substr(0, 2)));
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
      sets.push_back({entries[i], names[i]});
    }
  }

  std::vector<CatalogueEntry> entries;
  std::vector<DerivedSetNames> names;
  std::vector<SetRebuild> sets;
};

// Whatever the threads, every set is built and its result stands in its place: a missing data
// file's where that database stands, the others' line counts and files.
TEST(ParallelRebuildTest, EveryResultStandsInTheOrderGivenOnAnyNumberOfThreads) {
  for (int threads : {1, 2, 3, 8}) {
    SCOPED_TRACE(threads);
    ScratchDirectory dir;
    Databases databases(dir, {"AA", "BB", "CC", "DD", "EE"}, 120);
    std::filesystem::remove(dir.path() / "CC.TXT");
    dir.write("EE.TXT", Lines(7, "EE"));
    SideBySideResult result = RebuildSetsSideBySide(databases.sets, threads, {}, {});
    ASSERT_EQ(result.built.size(), 5u);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.in_flight, 0);
    const std::vector<int> lines = {120, 120, 0, 120, 7};
    for (std::size_t i = 0; i < 5; ++i) {
      ASSERT_TRUE(result.built[i].has_value()) << i;
      EXPECT_EQ(result.built[i]->lines, lines[i]) << i;
      EXPECT_EQ(result.built[i]->outcome,
                i == 2 ? PassOutcome::kDataFileMissing : PassOutcome::kDone)
          << i;
    }
    EXPECT_EQ(dir.read("EE.dat").size(), 7u * 80);
    EXPECT_FALSE(dir.exists("CC.dat"));
  }
}

// PROD and PROD.V2 both have the files PROD.dat, PROD.idx and PROD.inx (and prod, another
// spelling, too): built in the order given, on one thread, so the last one's data file is what
// the files hold at the end of every run, while the other sets are built beside them.
TEST(ParallelRebuildTest, DatabasesSharingTheirFilesAreBuiltInTheirOrder) {
  ScratchDirectory dir;
  Databases databases(dir, {"PROD", "AA", "PROD.V2", "BB", "prod"}, 150);
  dir.write("PROD.V2.TXT", Lines(40, "V2"));
  dir.write("prod.TXT", Lines(60, "lo"));
  // What prod alone makes, in a directory of its own (the current one while it lives).
  std::string expected;
  {
    ScratchDirectory reference;
    reference.write("prod.TXT", Lines(60, "lo"));
    const SetRebuild alone[] = {databases.sets[4]};
    ASSERT_TRUE(RebuildSetsSideBySide(alone, 1, {}, {}).built[0]->done());
    expected = reference.read("prod.dat");
  }
  ASSERT_EQ(expected.size(), 60u * 80);
  for (int run = 0; run < 20; ++run) {
    SideBySideResult result = RebuildSetsSideBySide(databases.sets, 5, {}, {});
    for (const std::optional<PassResult>& built : result.built) {
      ASSERT_TRUE(built.has_value() && built->done());
    }
    ASSERT_EQ(dir.read("PROD.dat"), expected) << "run " << run;
  }
}

// A step that throws in one build (a signal): the builds in flight end at their next step, the
// sets not started are not built, and what was thrown comes back. The sets that were not
// finished keep their old files.
TEST(ParallelRebuildTest, AStepThatThrowsStopsTheBuildsInFlightAndComesBack) {
  ScratchDirectory dir;
  const std::vector<std::string> names = {"AA", "BB", "CC", "DD", "EE", "FF"};
  Databases databases(dir, names, 50);
  ASSERT_FALSE(RebuildSetsSideBySide(databases.sets, 2, {}, {}).stopped);
  for (const std::string& name : names) {
    dir.write(name + ".TXT", Lines(30000, name.substr(0, 1) + "x"));
  }
  // Thrown when the two threads have each begun a build and read a piece or two of it (a data
  // file of 30,000 lines is some six pieces).
  std::atomic<int> steps{0};
  auto step = [&steps] {
    if (++steps == 6) {
      throw std::runtime_error("stop");
    }
  };
  SideBySideResult result = RebuildSetsSideBySide(databases.sets, 2, step, {});
  ASSERT_TRUE(result.stopped);
  EXPECT_THROW(std::rethrow_exception(result.stopped), std::runtime_error);
  int built = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (result.built[i].has_value()) {
      ++built;
      EXPECT_EQ(dir.read(names[i] + ".dat").size(), 30000u * 80) << names[i];
    } else {
      EXPECT_EQ(dir.read(names[i] + ".dat").size(), 50u * 80) << names[i] << " kept its files";
    }
  }
  EXPECT_GE(result.in_flight, 1);
  EXPECT_LE(result.in_flight, 2);
  EXPECT_LT(built + result.in_flight, static_cast<int>(names.size())) << "the rest never began";
  std::set<std::string> left;
  for (const auto& item : std::filesystem::directory_iterator(dir.path())) {
    std::string name = item.path().filename().string();
    if (name.find(".tovmu-new.") != std::string::npos ||
        name.find(".tovmu-set") != std::string::npos) {
      left.insert(name);
    }
  }
  EXPECT_EQ(left, std::set<std::string>{}) << "no temporary file or marker stays";
}

// The calling thread hears the lines of all the builds together, rising, and never more than
// all the data files hold; while the builds run it hears more than one count.
TEST(ParallelRebuildTest, TheWaitingThreadIsToldTheLinesOfAllBuildsTogether) {
  ScratchDirectory dir;
  Databases databases(dir, {"AA", "BB", "CC"}, 20000);
  std::vector<int> told;
  std::thread::id caller = std::this_thread::get_id();
  bool on_caller = true;
  // The builds' steps hold them back until the caller has been told twice, so that the test
  // does not hang on how fast the machine is (at most 2 s a step if it is never told).
  std::atomic<int> calls{0};
  auto slow = [&calls] {
    for (int wait = 0; wait < 400 && calls.load() < 2; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  SideBySideResult result = RebuildSetsSideBySide(databases.sets, 3, slow, [&](int lines) {
    told.push_back(lines);
    calls.fetch_add(1);
    on_caller = on_caller && std::this_thread::get_id() == caller;
  });
  ASSERT_FALSE(result.stopped);
  ASSERT_GE(told.size(), 2u);
  EXPECT_TRUE(on_caller);
  for (std::size_t i = 1; i < told.size(); ++i) {
    EXPECT_LE(told[i - 1], told[i]);
  }
  EXPECT_LE(told.back(), 3 * 20000);
  EXPECT_GT(told.back(), 0);
}

// The processors are those the process may run on (a child narrowed to some of them): one or
// two give four threads, more give one each; never more threads than sets.
TEST(ParallelRebuildTest, ThreadsFollowTheProcessorsAllowedAtLeastFourAtMostOnePerSet) {
  EXPECT_EQ(RebuildThreadsFor(0), 1);
  EXPECT_EQ(RebuildThreadsFor(1), 1);
  EXPECT_EQ(RebuildThreadsFor(3), 3);
  // The processors this process may run on; a child is narrowed to the first ones of them.
  cpu_set_t ours;
  CPU_ZERO(&ours);
  ASSERT_EQ(::sched_getaffinity(0, sizeof ours, &ours), 0);
  std::vector<int> processors;
  for (int p = 0; p < CPU_SETSIZE; ++p) {
    if (CPU_ISSET(p, &ours)) {
      processors.push_back(p);
    }
  }
  struct Case {
    int processors, sets, threads;
  };
  const Case cases[] = {{1, 10, 4}, {2, 10, 4}, {2, 3, 3}, {6, 10, 6}, {6, 5, 5}, {12, 10, 10}};
  for (const Case& c : cases) {
    if (c.processors > static_cast<int>(processors.size())) {
      continue;  // this process cannot narrow a child to as many
    }
    SCOPED_TRACE(std::to_string(c.processors) + " processors, " + std::to_string(c.sets) + " sets");
    int threads = testing::RunInChild([&c, &processors] {
      cpu_set_t allowed;
      CPU_ZERO(&allowed);
      for (int p = 0; p < c.processors; ++p) {
        CPU_SET(processors[static_cast<std::size_t>(p)], &allowed);
      }
      return ::sched_setaffinity(0, sizeof allowed, &allowed) == 0 ? RebuildThreadsFor(c.sets)
                                                                   : 200;
    });
    EXPECT_EQ(threads, c.threads);
  }
}

}  // namespace
}  // namespace tovmu
