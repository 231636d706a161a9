// Rows that name a variable more than once, merged before Gurobi sees them.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>

#include "kesto_solver_gurobi/wrapper/utils.hpp"

namespace kesto::gurobi {
namespace {

// Rows up to this length are merged by comparing each term with the terms
// kept before it: no allocation, and cheaper than sorting at this size.
constexpr std::size_t kDirectTerms = 16;
static_assert(kDirectTerms <= 16, "names_twice compares up to four blocks of four terms");

// The variable a Gurobi int names: its 32 bits read as unsigned, so that a
// negative int is beyond every model.
std::uint64_t to_index(int index) { return static_cast<std::uint32_t>(index); }

void merge_directly(std::vector<int>& indices, std::vector<double>& coefficients) {
  std::size_t kept = 0;
  for (std::size_t k = 0; k < indices.size(); ++k) {
    const auto end = indices.begin() + static_cast<std::ptrdiff_t>(kept);
    const auto at = static_cast<std::size_t>(std::find(indices.begin(), end, indices[k]) - indices.begin());
    if (at < kept) {
      coefficients[at] += coefficients[k];
      continue;
    }
    indices[kept] = indices[k];
    coefficients[kept] = coefficients[k];
    ++kept;
  }
  indices.resize(kept);
  coefficients.resize(kept);
}

// A long row with repeats: its positions sorted by variable, then by
// position, give each variable's first term and its repeats in row order.
void merge_sorted(std::vector<int>& indices, std::vector<double>& coefficients) {
  const std::size_t n = indices.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return indices[a] != indices[b] ? indices[a] < indices[b] : a < b; });
  auto same = [&](std::size_t a, std::size_t b) { return indices[a] == indices[b]; };
  std::vector<char> dropped(n, 0);
  for (std::size_t g = 0; g < n;) {
    const std::size_t first = order[g];
    for (++g; g < n && same(order[g], first); ++g) {
      coefficients[first] += coefficients[order[g]];
      dropped[order[g]] = 1;
    }
  }
  std::size_t kept = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (dropped[k] != 0) continue;
    indices[kept] = indices[k];
    coefficients[kept] = coefficients[k];
    ++kept;
  }
  indices.resize(kept);
  coefficients.resize(kept);
}

// Four ints compared at once (SSE2 or NEON; plain code elsewhere).
using Lanes = int __attribute__((vector_size(16)));

Lanes load_lanes(const int* at) {
  Lanes lanes;
  std::memcpy(&lanes, at, sizeof lanes);
  return lanes;
}

// Whether two of the ints in N blocks of four are equal: every lane against
// every other, by comparing each block with itself and the later blocks
// rotated.
template <std::size_t N>
bool blocks_hold_twice(const std::array<Lanes, 4>& blocks) {
  Lanes equal{};
  for (std::size_t a = 0; a < N; ++a) {
    const Lanes x = blocks[a];
    equal |= (x == __builtin_shufflevector(x, x, 1, 2, 3, 0)) | (x == __builtin_shufflevector(x, x, 2, 3, 0, 1));
    for (std::size_t b = a + 1; b < N; ++b) {
      const Lanes y = blocks[b];
      equal |= (x == y) | (x == __builtin_shufflevector(y, y, 1, 2, 3, 0)) |
               (x == __builtin_shufflevector(y, y, 2, 3, 0, 1)) | (x == __builtin_shufflevector(y, y, 3, 0, 1, 2));
    }
  }
  return (equal[0] | equal[1] | equal[2] | equal[3]) != 0;
}

// Whether a short row names a variable twice, term against term, four terms
// at a time and without branches. Lanes past the row hold values of their
// own, below any variable a row reaching here can name (a row naming one
// would only be merged the slow way, finding nothing).
bool names_twice(const int* indices, std::size_t terms) {
  if (terms < 4) {
    if (terms < 2) return false;
    return indices[0] == indices[1] || (terms == 3 && (indices[2] == indices[0] || indices[2] == indices[1]));
  }
  constexpr int kLow = std::numeric_limits<int>::min();
  static constexpr std::array<Lanes, 4> kFiller{Lanes{kLow, kLow + 1, kLow + 2, kLow + 3},
                                                Lanes{kLow + 4, kLow + 5, kLow + 6, kLow + 7},
                                                Lanes{kLow + 8, kLow + 9, kLow + 10, kLow + 11},
                                                Lanes{kLow + 12, kLow + 13, kLow + 14, kLow + 15}};
  // The lanes of the last four terms that a whole block before them already
  // holds, by the count of terms past the whole blocks.
  static constexpr std::array<Lanes, 4> kHeldBefore{Lanes{0, 0, 0, 0}, Lanes{-1, -1, -1, 0}, Lanes{-1, -1, 0, 0},
                                                    Lanes{-1, 0, 0, 0}};
  std::array<Lanes, 4> blocks = kFiller;
  const std::size_t whole = terms / 4;
  for (std::size_t b = 0; b < whole; ++b) blocks[b] = load_lanes(indices + 4 * b);
  if (const std::size_t rest = terms % 4; rest != 0) {
    const Lanes held = kHeldBefore[rest];
    blocks[whole] = (load_lanes(indices + terms - 4) & ~held) | (kFiller[whole] & held);
  }
  switch ((terms + 3) / 4) {
    case 1:
      return blocks_hold_twice<1>(blocks);
    case 2:
      return blocks_hold_twice<2>(blocks);
    case 3:
      return blocks_hold_twice<3>(blocks);
    default:
      return blocks_hold_twice<4>(blocks);
  }
}

}  // namespace

bool RepeatedTerms::marks_twice(const int* indices, std::size_t terms) {
  if (seen_.empty()) seen_.assign(static_cast<std::size_t>(variables_ / 64 + 1), 0);
  bool repeats = false;
  std::size_t marked = 0;
  for (; marked < terms && !repeats; ++marked) {
    const std::uint64_t variable = to_index(indices[marked]);
    // A variable beyond the model is Gurobi's to refuse; the row is merged
    // the slow way all the same.
    if (variable >= variables_) {
      repeats = true;
      break;
    }
    std::uint64_t& word = seen_[static_cast<std::size_t>(variable / 64)];
    const std::uint64_t bit = std::uint64_t{1} << (variable % 64);
    repeats = (word & bit) != 0;
    word |= bit;
  }
  for (std::size_t k = 0; k < marked; ++k) {
    const std::uint64_t variable = to_index(indices[k]);
    if (variable < variables_) seen_[static_cast<std::size_t>(variable / 64)] = 0;
  }
  return repeats;
}

bool increasing(const int* indices, std::size_t terms) {
  return std::adjacent_find(indices, indices + terms, std::greater_equal<>()) == indices + terms;
}

bool merges_finite(std::vector<int> indices, std::vector<double> coefficients) {
  merge_sorted(indices, coefficients);
  return std::all_of(coefficients.begin(), coefficients.end(), [](double value) { return std::isfinite(value); });
}

bool RepeatedTerms::any(const int* indices, std::size_t terms) {
  if (terms <= kDirectTerms) return names_twice(indices, terms);
  return !increasing(indices, terms) && marks_twice(indices, terms);
}

void RepeatedTerms::merge(std::vector<int>& indices, std::vector<double>& coefficients) {
  if (!any(indices.data(), indices.size())) return;
  if (indices.size() <= kDirectTerms) {
    merge_directly(indices, coefficients);
  } else {
    merge_sorted(indices, coefficients);
  }
}

}  // namespace kesto::gurobi
