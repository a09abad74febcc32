/*
 * Takes a stamp by reading the path's identity at the call.
 */
#include "files/load_stamp.h"

namespace tovmu {

LoadStamp LoadStamp::Take(const std::string& path) {
  return LoadStamp{IdentityOfPath(path)};
}

}  // namespace tovmu
