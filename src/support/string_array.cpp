#include "support/string_array.h"

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace tovmu {
namespace {

// Whether array[first] .. array[first + count - 1] exist, for count >= 1.
bool RunInside(std::size_t size, std::int64_t first, std::int64_t count) {
  return first >= 0 && count >= 1 && first + count <= static_cast<std::int64_t>(size);
}

// Three-way orders: negative when a precedes b, zero when the two are byte for byte the same
// (so neither precedes the other), positive otherwise. std::string's compare is the byte order
// wanted: unsigned codes over the shorter length, then the shorter string first. The scans of
// a partition meet the pivot itself once each; that comparison needs no look at the bytes.
// A line compares by its text, as its string_view gives it.
struct Ascending {
  int operator()(const std::string& a, const std::string& b) const {
    return &a == &b ? 0 : a.compare(b);
  }
  int operator()(const Line& a, const Line& b) const {
    return &a == &b ? 0 : a.text().compare(b.text());
  }
};
struct Descending {
  int operator()(const std::string& a, const std::string& b) const {
    return &a == &b ? 0 : b.compare(a);
  }
  int operator()(const Line& a, const Line& b) const {
    return &a == &b ? 0 : b.text().compare(a.text());
  }
};

// Quicksort with Hoare partitioning around the middle element, as a loop over an explicit stack
// of pending ranges. The pivot is the element itself, not a copy: its index p follows it through
// every exchange, so no text is ever copied. The right part of each partition waits on the stack
// while the left part is partitioned next.
//
// Where both scans stop at elements identical to the pivot, the exchange is left out: the two
// hold the same bytes, so exchanging them changes no line of the result, and every later
// comparison sees the same texts either way (the pivot's index still names the pivot's text).
// Runs of identical lines, empty spare lines above all, then cost comparisons only, and a range
// found to hold nothing but the pivot's text is not partitioned further.
//
// A range of a few elements is put in order by insertion instead, which moves each element
// (its text stays where it is) past the greater ones before it: for short ranges that costs
// fewer comparisons and exchanges than partitioning them down to single elements.
constexpr int kInsertionRange = 12;

template <typename Element, typename Order>
void InsertionSort(Element* base, int lo, int hi, Order order) {
  for (int k = lo + 1; k <= hi; ++k) {
    if (order(base[k - 1], base[k]) <= 0) {
      continue;
    }
    Element moving = std::move(base[k]);
    int at = k;
    do {
      base[at] = std::move(base[at - 1]);
      --at;
    } while (at > lo && order(base[at - 1], moving) > 0);
    base[at] = std::move(moving);
  }
}

template <typename Element, typename Order>
void HoareSort(Element* base, int count, Order order) {
  std::vector<std::pair<int, int>> pending;
  pending.reserve(64);  // deep enough for most inputs, so the stack seldom grows
  int lo = 0;
  int hi = count - 1;
  for (;;) {
    if (hi - lo < kInsertionRange) {
      InsertionSort(base, lo, hi, order);
      if (pending.empty()) {
        return;
      }
      std::tie(lo, hi) = pending.back();
      pending.pop_back();
      continue;
    }
    int p = lo + (hi - lo) / 2;
    int i = lo;
    int j = hi;
    bool all_identical = true;  // every element compared so far holds the pivot's text
    do {
      int at_i;
      while ((at_i = order(base[i], base[p])) < 0) {
        ++i;
        all_identical = false;
      }
      int at_j;
      while ((at_j = order(base[p], base[j])) < 0) {
        --j;
        all_identical = false;
      }
      all_identical = all_identical && at_i == 0 && at_j == 0;
      if (i > j) {
        break;
      }
      if (i < j && (at_i != 0 || at_j != 0)) {
        using std::swap;
        swap(base[i], base[j]);
        if (i == p) {
          p = j;
        } else if (j == p) {
          p = i;
        }
      }
      ++i;
      --j;
    } while (i <= j);

    // The scans have compared every element of lo .. hi with the pivot. When all of them were
    // identical to it, the range is in order already: partitioning its parts would only find
    // the same again, and exchange nothing.
    if (!all_identical) {
      if (i < hi) {
        pending.emplace_back(i, hi);
      }
      hi = j;
      if (lo < hi) {
        continue;
      }
    }
    if (pending.empty()) {
      return;
    }
    std::tie(lo, hi) = pending.back();
    pending.pop_back();
  }
}

template <typename Element>
void Sort(std::span<Element> array, int first, int count, int direction) {
  if (!RunInside(array.size(), first, count)) {
    return;
  }
  Element* base = array.data() + first;
  if (direction == 0) {
    HoareSort(base, count, Ascending{});
  } else {
    HoareSort(base, count, Descending{});
  }
}

template <typename Element>
void ShiftUp(std::span<Element> array, int p, int count) {
  if (count < 1 || !RunInside(array.size(), p, std::int64_t{count} + 1)) {
    return;
  }
  using std::swap;
  for (int k = p; k < p + count; ++k) {
    swap(array[static_cast<std::size_t>(k)], array[static_cast<std::size_t>(k) + 1]);
  }
}

template <typename Element>
void ShiftDown(std::span<Element> array, int p, Element& spare, int count) {
  if (count < 1 || !RunInside(array.size(), p, std::int64_t{count} + 1)) {
    return;
  }
  using std::swap;
  for (int k = p + count; k > p; --k) {
    swap(array[static_cast<std::size_t>(k)], array[static_cast<std::size_t>(k - 1)]);
  }
  swap(array[static_cast<std::size_t>(p)], spare);
}

template <typename Element>
int LastNonEmptyOf(std::span<const Element> array, int p, int count) {
  if (count < 1 || !RunInside(array.size(), std::int64_t{p} - count + 1, count)) {
    return 0;
  }
  for (int k = 0; k < count; ++k) {
    if (!array[static_cast<std::size_t>(p - k)].empty()) {
      return count - k;
    }
  }
  return 0;
}

}  // namespace

void SortStrings(std::span<std::string> array, int first, int count, int direction) {
  Sort(array, first, count, direction);
}
void SortStrings(std::span<Line> array, int first, int count, int direction) {
  Sort(array, first, count, direction);
}

void ShiftStringsUp(std::span<std::string> array, int p, int count) {
  ShiftUp(array, p, count);
}
void ShiftStringsUp(std::span<Line> array, int p, int count) {
  ShiftUp(array, p, count);
}

void ShiftStringsDown(std::span<std::string> array, int p, std::string& spare, int count) {
  ShiftDown(array, p, spare, count);
}
void ShiftStringsDown(std::span<Line> array, int p, Line& spare, int count) {
  ShiftDown(array, p, spare, count);
}

int LastNonEmpty(std::span<const std::string> array, int p, int count) {
  return LastNonEmptyOf(array, p, count);
}
int LastNonEmpty(std::span<const Line> array, int p, int count) {
  return LastNonEmptyOf(array, p, count);
}

}  // namespace tovmu
