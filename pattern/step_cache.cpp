// The recogniser's cache of steps (see step_cache.h): its storage, its
// layout for a program, and the hash table that finds an entry by its set.
//
// Tests: tests/pattern/recogniser_differential_test.cpp.
#include "pattern/step_cache.h"

#include <algorithm>
#include <cstring>

namespace varlok {

namespace {

std::size_t slot_of(const std::uint64_t* states, unsigned words, unsigned context) {
  std::uint64_t h = context;
  for (unsigned i = 0; i < words; ++i) h = (h ^ states[i]) * 0x9E3779B97F4A7C15u;
  return static_cast<std::size_t>(h >> 40) % StepCache::kSlots;
}

}  // namespace

void reset_step_cache() {
  static_cast<StepCacheState&>(recogniser_cache) = StepCacheState{};
}

void lay_out_step_cache(unsigned words, unsigned classes) {
  reset_step_cache();
  StepCache& k = recogniser_cache;
  k.words = std::max(words, 1u);
  k.classes = std::max(classes, 1u);
  k.capacity = static_cast<unsigned>(std::min<std::size_t>(
      {StepCache::kMostEntries, StepCache::kSetWords / k.words, StepCache::kSteps / k.classes}));
  k.ready = true;
  empty_step_cache();
}

void empty_step_cache() {
  StepCache& k = recogniser_cache;
  std::memset(k.slots, 0, sizeof k.slots);
  k.entries = 0;
  const std::uint64_t none[16] = {};
  // In the order of their numbers (step_cache.h); the contexts are those of
  // the recogniser's boundaries: 0, a word character before, the start.
  find_or_add_entry(none, 0);
  find_or_add_entry(none, 2);
  find_or_add_entry(none, 1);
}

std::uint32_t find_or_add_entry(const std::uint64_t* states, unsigned context) {
  StepCache& k = recogniser_cache;
  const std::size_t bytes = k.words * sizeof(std::uint64_t);
  std::size_t slot = slot_of(states, k.words, context);
  for (; k.slots[slot] != 0; slot = (slot + 1) % StepCache::kSlots) {
    const unsigned entry = k.slots[slot] - 1u;
    if (k.context[entry] == context &&
        std::memcmp(k.sets + std::size_t{entry} * k.words, states, bytes) == 0) {
      return entry_row(entry);
    }
  }
  if (k.entries == k.capacity) return kStepUnknown;
  const unsigned entry = k.entries++;
  std::memcpy(k.sets + std::size_t{entry} * k.words, states, bytes);
  k.context[entry] = static_cast<unsigned char>(context);
  std::fill_n(k.steps + entry_row(entry), k.classes, kStepUnknown);
  k.slots[slot] = static_cast<std::uint16_t>(entry + 1);
  return entry_row(entry);
}

}  // namespace varlok
