// Stable numbers for the steps that can fail, printed by the error handler (error_handler.h)
// beside the error number. Apart from the handler so that work without a screen (the index
// build's core, the batch modes) can say where it failed without the console.
#pragma once

namespace tovmu {

namespace error_location {
constexpr int kNone = 0;
constexpr int kReadConfiguration = 10;
constexpr int kWriteConfiguration = 20;
constexpr int kOpenDataFile = 30;
// 31 stays unused: a build replaces the derived files instead of deleting them first.
constexpr int kCreateDerivedFiles = 32;
constexpr int kReadDataFile = 33;
constexpr int kWriteDerivedFiles = 34;
constexpr int kInstallDerivedFiles = 35;
constexpr int kLoadDataFile = 40;
constexpr int kSaveDataFile = 41;
}  // namespace error_location

}  // namespace tovmu
