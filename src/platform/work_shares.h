// Work over a range shared among a few threads, for the few jobs big enough to repay them
// (the stats of a big folder's listing).
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

#include "platform/fatal_signals.h"

namespace cairnmill {

// Calls work(from, to) over [0, count) in shares: up to one thread per core (and at most
// eight) for a count big enough to repay them, this thread for the first share and for any
// no thread could be had for. `work` must not throw.
template <typename Work>
void InShares(size_t count, const Work& work) {
  constexpr size_t kLeastShare = 2048;
  constexpr size_t kMostShares = 8;
  const size_t cores = std::max<size_t>(std::thread::hardware_concurrency(), 1);
  const size_t shares = std::clamp<size_t>(count / kLeastShare, 1, std::min(kMostShares, cores));
  const size_t share = (count + shares - 1) / shares;
  auto shareEnd = [&](size_t index) { return std::min(count, (index + 1) * share); };
  std::vector<std::thread> helpers;
  helpers.reserve(shares - 1);
  size_t started = 1;
  {
    // Started with every signal held back, so none takes a signal meant for the tool.
    const SignalsHeldBack blocked(AllSignals());
    try {
      for (; started < shares; ++started)
        helpers.emplace_back(work, started * share, shareEnd(started));
    } catch (const std::exception&) {
      // No thread (or no memory for one) to spare: this one does the rest.
    }
  }
  work(0, shareEnd(0));
  for (size_t rest = started; rest < shares; ++rest) work(rest * share, shareEnd(rest));
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace cairnmill
