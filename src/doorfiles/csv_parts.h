// The parts a large CSV is worked on in side by side, one thread each: how many are worth it
// for its size and the processors, and the running of them. The import reads a CSV in parts
// that begin where rows do (csv_import.cpp), the export writes a data file's lines in parts of
// lines (csv_export.cpp); each then joins the parts' results in order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace tovmu {

// The least a part holds: for smaller parts the threads would cost more than they save.
constexpr std::size_t kCsvPartBytes = 256 * 1024;
constexpr unsigned kMostCsvParts = 8;

// How many parts `bytes` bytes of CSV are worked on in: 1 below two parts' worth, else as many
// as the processors, at most kMostCsvParts and one per kCsvPartBytes.
inline unsigned CsvPartCount(std::size_t bytes) {
  if (bytes < 2 * kCsvPartBytes) {
    return 1;
  }
  return std::clamp(std::thread::hardware_concurrency(), 1U,
                    std::min(kMostCsvParts, static_cast<unsigned>(bytes / kCsvPartBytes)));
}

// `work(k)` for each part k below `parts`: part 0 on the calling thread, each other on a thread
// of its own, all ended on return.
template <typename Work>
void RunCsvParts(std::size_t parts, const Work& work) {
  std::vector<std::jthread> threads;
  for (std::size_t k = 1; k < parts; ++k) {
    threads.emplace_back([&work, k] { work(k); });
  }
  if (parts > 0) {
    work(0);
  }
}

}  // namespace tovmu
