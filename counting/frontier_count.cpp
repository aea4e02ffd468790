#include "counting/frontier_count.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

namespace korvale {
namespace {

using NodeSet = PathNetwork::NodeSet;
// A sweep's own numbering: 0 the source, then the nodes it sweeps through, the sink last.
using LocalSet = std::uint64_t;
constexpr int MOST_LOCAL = NODE_LIMIT + 1;
static_assert(MOST_LOCAL <= 64);
constexpr LocalSet LocalBit(int i) { return LocalSet{1} << i; }

// A number of paths or of ways to a state, unsigned, of six limbs. No count reaches 2^284: every
// way to a state, and every path onward that weighs it, takes at most one of 50 slots or none at
// each of at most 50 nodes, 51^50 ways.
class Wide {
 public:
  static constexpr int LIMBS = 6;
  static_assert(LIMBS * GMP_NUMB_BITS >= 284);

  Wide() = default;
  explicit Wide(std::uint64_t value) { limbs_[0] = value; }
  explicit Wide(const mpz_class& value) {
    for (int i = 0; i < LIMBS; ++i) limbs_[static_cast<std::size_t>(i)] = mpz_getlimbn(value.get_mpz_t(), i);
  }
  // Whether it fits one limb, and that limb.
  bool Narrow() const { return std::all_of(limbs_.begin() + 1, limbs_.end(), [](mp_limb_t limb) { return limb == 0; }); }
  std::uint64_t Low() const { return limbs_[0]; }

  void AddProduct(const Wide& a, mp_limb_t factor) { mpn_addmul_1(limbs_.data(), a.limbs_.data(), LIMBS, factor); }
  void AddProduct(const Wide& a, const Wide& factor) {
    for (int i = 0; i < LIMBS; ++i) {
      const mp_limb_t limb = factor.limbs_[static_cast<std::size_t>(i)];
      if (limb != 0) mpn_addmul_1(limbs_.data() + i, a.limbs_.data(), LIMBS - i, limb);
    }
  }
  mpz_class Value() const {
    mpz_class value;
    mpz_import(value.get_mpz_t(), LIMBS, -1, sizeof(mp_limb_t), 0, 0, limbs_.data());
    return value;
  }

 private:
  std::array<mp_limb_t, LIMBS> limbs_{};
};

// One sweep: the paths from the source through the nodes swept, ending with a link to the sink,
// whose weight is the number of paths onward beyond the sweep.
struct SweepNetwork {
  int size = 0;  // local nodes, the source and the sink included
  int sink = 0;  // size - 1
  // links[u][v]: the slots of u that name v, between nodes other than the sink; none into the source.
  std::array<std::array<std::uint8_t, MOST_LOCAL>, MOST_LOCAL> links{};
  // Per node: its links to the sink weighed, the paths onward from their targets added up.
  std::array<Wide, MOST_LOCAL> weight{};
  std::array<LocalSet, MOST_LOCAL> into{};   // the nodes that link to each
  std::array<LocalSet, MOST_LOCAL> out_of{};  // the nodes each links to
  LocalSet Neighbours(int u) const { return into[static_cast<std::size_t>(u)] | out_of[static_cast<std::size_t>(u)]; }
};

// --- The order of the sweep ---

struct SweepOrder {
  std::array<std::int8_t, MOST_LOCAL> nodes{};
  int width = 0;      // the largest frontier
  double cost = 0;    // the frontiers' sizes weighed as the states they may hold grow, about
};

// The frontier once `swept` is: the nodes swept with a neighbour not swept.
LocalSet FrontierOf(const SweepNetwork& net, LocalSet candidates, LocalSet swept) {
  LocalSet frontier = 0;
  for (LocalSet rest = candidates; rest != 0; rest &= rest - 1) {
    const int u = std::countr_zero(rest);
    if ((net.Neighbours(u) & ~swept) != 0) frontier |= LocalBit(u);
  }
  return frontier;
}

// Sweeps from start, always taking next the node that leaves the smallest frontier; of those, the
// one most linked with the frontier, then the one with the fewest neighbours not yet swept.
SweepOrder GreedyOrder(const SweepNetwork& net, int start) {
  SweepOrder order;
  const LocalSet all = net.size == 64 ? ~LocalSet{0} : LocalBit(net.size) - 1;
  LocalSet swept = LocalBit(start);
  LocalSet frontier = FrontierOf(net, swept, swept);
  order.nodes[0] = static_cast<std::int8_t>(start);
  order.width = std::popcount(frontier);
  order.cost = std::pow(2.5, order.width);
  for (int k = 1; k < net.size; ++k) {
    int best = -1;
    LocalSet best_frontier = 0;
    std::array<int, 3> best_score{};
    for (LocalSet rest = all & ~swept; rest != 0; rest &= rest - 1) {
      const int v = std::countr_zero(rest);
      const LocalSet after = FrontierOf(net, frontier | LocalBit(v), swept | LocalBit(v));
      const std::array<int, 3> score{std::popcount(after), -std::popcount(net.Neighbours(v) & frontier),
                                     std::popcount(net.Neighbours(v) & ~swept)};
      if (best < 0 || score < best_score) {
        best = v;
        best_score = score;
        best_frontier = after;
      }
    }
    swept |= LocalBit(best);
    frontier = best_frontier;
    order.nodes[static_cast<std::size_t>(k)] = static_cast<std::int8_t>(best);
    order.width = std::max(order.width, std::popcount(frontier));
    order.cost += std::pow(2.5, std::popcount(frontier));
  }
  return order;
}

// A node farthest from start, links taken either way.
int Farthest(const SweepNetwork& net, int start) {
  LocalSet reached = LocalBit(start);
  LocalSet ring = reached;
  int last = start;
  while (ring != 0) {
    last = std::countr_zero(ring);
    LocalSet grown = 0;
    for (LocalSet rest = ring; rest != 0; rest &= rest - 1) grown |= net.Neighbours(std::countr_zero(rest));
    ring = grown & ~reached;
    reached |= ring;
  }
  return last;
}

// The cheapest of the greedy orders from the source, the sink and the nodes farthest from them.
SweepOrder ChooseOrder(const SweepNetwork& net) {
  SweepOrder best = GreedyOrder(net, 0);
  for (const int start : {net.sink, Farthest(net, 0), Farthest(net, net.sink)}) {
    SweepOrder order = GreedyOrder(net, start);
    if (order.cost < best.cost) best = order;
  }
  return best;
}

// --- The states ---

// What a frontier node is to the links chosen so far, five bits of a state each:
constexpr std::uint8_t UNTOUCHED = 0;   // no link chosen into it or out of it
constexpr std::uint8_t DONE = 1;        // entered and left (the source left, the sink entered)
constexpr std::uint8_t HEAD_END = 2;    // the end of the piece that begins at the source
constexpr std::uint8_t TAIL_START = 3;  // the start of the piece that ends at the sink
// The start and the end of a piece between two frontier nodes: PIECE + 2k and PIECE + 2k + 1 for
// piece k, numbered in the order of their first node in the frontier; in a sweep that takes links
// either way, both ends PIECE + 2k.
constexpr std::uint8_t PIECE = 4;
// A piece joined during a step, before its number is given.
constexpr std::uint8_t NEW_PIECE = 30;
constexpr bool IsPieceStart(std::uint8_t code) { return code >= PIECE && (code & 1) == 0; }
constexpr bool IsPieceEnd(std::uint8_t code) { return code >= PIECE && (code & 1) == 1; }
// The codes that ask for a link out of the node, and those that ask for one into it.
constexpr std::uint32_t WANTS_OUT = (1u << HEAD_END) | 0xAAAAAAA0u;
constexpr std::uint32_t WANTS_IN = (1u << TAIL_START) | 0x55555550u;

// Twelve codes a word, the frontier's first node lowest.
struct Key {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  friend bool operator==(const Key&, const Key&) = default;
};
constexpr int CODES_A_WORD = 12;
static_assert(2 * CODES_A_WORD >= FRONTIER_WIDTH);
constexpr Key NO_KEY{~std::uint64_t{0}, ~std::uint64_t{0}};  // holds codes no state has

using Codes = std::array<std::uint8_t, FRONTIER_WIDTH + 1>;

// A link of the node swept to or from a frontier node, with the ways to take it.
struct Choice {
  std::int8_t position;
  std::uint64_t factor;  // the slots that hold the link; for a link to the sink the low limb of its weight
  const Wide* weight;    // for a link to the sink, its weight; else null
};

// What a step of the sweep does to every state. During the step the node swept stands after the
// frontier, at position `before`.
struct Step {
  int node = 0;
  int before = 0;
  int in_count = 0;
  int out_count = 0;
  // Links from frontier nodes to the node and from the node to frontier nodes; in a sweep of links
  // taken either way, every link of the node in `in`.
  std::array<Choice, FRONTIER_WIDTH> in{};
  std::array<Choice, FRONTIER_WIDTH> out{};
  int source = -1;  // the source's position, where it is in the frontier or swept now
  int sink = -1;
  // Per position: the codes it may hold once the step is done (a node with no link left to an
  // unswept node may hold only UNTOUCHED or DONE, the source and the sink only DONE), and its
  // position in the next frontier, -1 when it leaves.
  std::array<std::uint32_t, FRONTIER_WIDTH + 1> allowed{};
  std::array<std::int8_t, FRONTIER_WIDTH + 1> next{};
};

std::vector<Step> PlanSweep(const SweepNetwork& net, const SweepOrder& order, bool either_way) {
  std::vector<Step> plan(static_cast<std::size_t>(net.size));
  std::array<int, FRONTIER_WIDTH + 1> frontier{};  // local nodes by position
  int width = 0;
  LocalSet swept = 0;
  for (int k = 0; k < net.size; ++k) {
    Step& step = plan[static_cast<std::size_t>(k)];
    const int v = order.nodes[static_cast<std::size_t>(k)];
    step.node = v;
    step.before = width;
    frontier[static_cast<std::size_t>(width)] = v;
    // The ways to take the link from f to t: the slots that hold it, or the sink's weight.
    const auto choice = [&net](int position, int f, int t) {
      const Wide* weight = t == net.sink ? &net.weight[static_cast<std::size_t>(f)] : nullptr;
      return Choice{static_cast<std::int8_t>(position),
                    weight != nullptr ? weight->Low() : net.links[static_cast<std::size_t>(f)][static_cast<std::size_t>(t)], weight};
    };
    for (int p = 0; p < width; ++p) {
      const int u = frontier[static_cast<std::size_t>(p)];
      const bool into = (net.into[static_cast<std::size_t>(v)] & LocalBit(u)) != 0;
      const bool out = (net.out_of[static_cast<std::size_t>(v)] & LocalBit(u)) != 0;
      if (either_way && (into || out))
        step.in[static_cast<std::size_t>(step.in_count++)] = into ? choice(p, u, v) : choice(p, v, u);
      else if (into)
        step.in[static_cast<std::size_t>(step.in_count++)] = choice(p, u, v);
      if (out && !either_way) step.out[static_cast<std::size_t>(step.out_count++)] = choice(p, v, u);
    }
    swept |= LocalBit(v);
    int kept = 0;
    for (int p = 0; p <= width; ++p) {
      const int u = frontier[static_cast<std::size_t>(p)];
      const bool in_later = (net.into[static_cast<std::size_t>(u)] & ~swept) != 0;
      const bool out_later = (net.out_of[static_cast<std::size_t>(u)] & ~swept) != 0;
      std::uint32_t allowed = 1u << DONE;
      if (u == 0) {
        step.source = p;
        if (out_later) allowed |= 1u << UNTOUCHED;
      } else if (u == net.sink) {
        step.sink = p;
        if (in_later) allowed |= 1u << UNTOUCHED;
      } else {
        allowed |= 1u << UNTOUCHED;
        // Taken either way, a piece's end may go on by any link left.
        if (out_later || (either_way && in_later)) allowed |= WANTS_OUT;
        if (in_later || (either_way && out_later)) allowed |= WANTS_IN;
      }
      step.allowed[static_cast<std::size_t>(p)] = allowed;
      step.next[static_cast<std::size_t>(p)] = static_cast<std::int8_t>(in_later || out_later ? kept++ : -1);
    }
    int written = 0;
    for (int p = 0; p <= width; ++p)
      if (step.next[static_cast<std::size_t>(p)] >= 0) frontier[static_cast<std::size_t>(written++)] = frontier[static_cast<std::size_t>(p)];
    width = kept;
  }
  return plan;
}

enum class Joined { No, Yes, Path };

int Find(const Codes& codes, int positions, std::uint8_t code) {
  int p = 0;
  while (p < positions && codes[static_cast<std::size_t>(p)] != code) ++p;
  return p;
}

// Takes the link from the node at position a to the node at position b: a must not have been left
// yet, nor b entered, and the link must not close a loop. The pieces that end at a and begin at b
// become one; when they are those from the source and to the sink, the path is whole (Path), but
// only when no other piece is open, else nothing can ever finish it (No).
Joined Join(Codes& codes, int positions, int a, int b, const Step& step) {
  const std::uint8_t from = codes[static_cast<std::size_t>(a)];
  const std::uint8_t to = codes[static_cast<std::size_t>(b)];
  bool from_source = false;
  int start = a;  // where the joined piece starts, when not at the source
  if (from == UNTOUCHED) {
    from_source = a == step.source;
  } else if (from == HEAD_END) {
    from_source = true;
  } else if (IsPieceEnd(from)) {
    start = Find(codes, positions, static_cast<std::uint8_t>(from - 1));
  } else {
    return Joined::No;
  }
  bool to_sink = false;
  int end = b;
  if (to == UNTOUCHED) {
    to_sink = b == step.sink;
  } else if (to == TAIL_START) {
    to_sink = true;
  } else if (IsPieceStart(to)) {
    if (to + 1 == from) return Joined::No;  // a loop
    end = Find(codes, positions, static_cast<std::uint8_t>(to + 1));
  } else {
    return Joined::No;
  }
  codes[static_cast<std::size_t>(a)] = DONE;
  codes[static_cast<std::size_t>(b)] = DONE;
  if (from_source && to_sink) {
    for (int p = 0; p < positions; ++p)
      if (codes[static_cast<std::size_t>(p)] > DONE) return Joined::No;
    return Joined::Path;
  }
  if (from_source) {
    codes[static_cast<std::size_t>(end)] = HEAD_END;
  } else if (to_sink) {
    codes[static_cast<std::size_t>(start)] = TAIL_START;
  } else {
    codes[static_cast<std::size_t>(start)] = NEW_PIECE;
    codes[static_cast<std::size_t>(end)] = NEW_PIECE + 1;
  }
  return Joined::Yes;
}

// The same for a link taken either way, in a network where every link between two nodes other than
// the source and the sink has its reverse in as many slots: a path crosses a piece one way or the
// other, so a piece has two ends alike (PIECE + 2k both), not a start and an end, and its ways
// count the paths that cross it either way. The sink's end is TAIL_START.
Joined JoinEitherWay(Codes& codes, int positions, int a, int b, const Step& step) {
  // What ends at each of the two: the piece from the source, that to the sink, a piece between
  // frontier nodes with its other end, or nothing (the node is an end on its own).
  enum class Side { Head, Tail, Open };
  struct End {
    Side side = Side::Open;
    int other = -1;  // for an open end: where the piece's other end is
    std::uint8_t code = UNTOUCHED;
  };
  const auto end_at = [&](int p, End& end) {
    const std::uint8_t code = codes[static_cast<std::size_t>(p)];
    end.code = code;
    if (code == UNTOUCHED) {
      end.side = p == step.source ? Side::Head : p == step.sink ? Side::Tail : Side::Open;
      end.other = p;
    } else if (code == HEAD_END) {
      end.side = Side::Head;
    } else if (code == TAIL_START) {
      end.side = Side::Tail;
    } else if (IsPieceStart(code)) {
      int q = 0;
      while (q < positions && (q == p || codes[static_cast<std::size_t>(q)] != code)) ++q;
      end.other = q;
    } else {
      return false;  // DONE: entered and left
    }
    return true;
  };
  End first;
  End second;
  if (!end_at(a, first) || !end_at(b, second)) return Joined::No;
  if (first.side == second.side && (first.side != Side::Open || (first.code == second.code && first.code != UNTOUCHED)))
    return Joined::No;  // a loop, or two pieces from the source or to the sink
  codes[static_cast<std::size_t>(a)] = DONE;
  codes[static_cast<std::size_t>(b)] = DONE;
  if (first.side != Side::Open && second.side != Side::Open) {
    for (int p = 0; p < positions; ++p)
      if (codes[static_cast<std::size_t>(p)] > DONE) return Joined::No;
    return Joined::Path;
  }
  if (first.side != Side::Open) std::swap(first, second);
  // first is open; second may be open too, or the piece from the source or to the sink.
  codes[static_cast<std::size_t>(first.other)] = second.side == Side::Head   ? HEAD_END
                                                 : second.side == Side::Tail ? TAIL_START
                                                                              : NEW_PIECE;
  if (second.side == Side::Open) codes[static_cast<std::size_t>(second.other)] = NEW_PIECE;
  return Joined::Yes;
}

Codes Unpack(Key key, int positions) {
  Codes codes{};
  for (int p = 0; p < positions; ++p) {
    const std::uint64_t word = p < CODES_A_WORD ? key.low : key.high;
    codes[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>((word >> (5 * (p % CODES_A_WORD))) & 31);
  }
  return codes;
}

// The state after the step, its pieces numbered anew; nullopt when a node holds a code it may not.
std::optional<Key> Pack(const Codes& codes, const Step& step) {
  std::array<std::uint8_t, 16> number;
  number.fill(0xFF);
  std::uint8_t pieces = 0;
  Key key;
  for (int p = 0; p <= step.before; ++p) {
    std::uint8_t code = codes[static_cast<std::size_t>(p)];
    if (((step.allowed[static_cast<std::size_t>(p)] >> code) & 1) == 0) return std::nullopt;
    const int at = step.next[static_cast<std::size_t>(p)];
    if (at < 0) continue;
    if (code >= PIECE) {
      std::uint8_t& piece = number[static_cast<std::size_t>((code - PIECE) >> 1)];
      if (piece == 0xFF) piece = pieces++;
      code = static_cast<std::uint8_t>(PIECE + 2 * piece + (code & 1));
    }
    (at < CODES_A_WORD ? key.low : key.high) |= std::uint64_t{code} << (5 * (at % CODES_A_WORD));
  }
  return key;
}

// The states of the next frontier and the ways to each, in open addressing.
template <typename Value>
class StateTable {
 public:
  StateTable() { Resize(1024); }
  std::size_t Size() const { return size_; }

  Value& At(Key key) {
    if (2 * (size_ + 1) > keys_.size()) Resize(2 * keys_.size());
    for (std::size_t i = Hash(key);; i = (i + 1) & mask_) {
      if (keys_[i] == key) return values_[i];
      if (keys_[i] == NO_KEY) {
        keys_[i] = key;
        values_[i] = Value{};
        ++size_;
        return values_[i];
      }
    }
  }

  // Moves every state out into states and empties the table.
  void MoveInto(std::vector<std::pair<Key, Value>>& states) {
    states.clear();
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] == NO_KEY) continue;
      states.emplace_back(keys_[i], values_[i]);
      keys_[i] = NO_KEY;
    }
    size_ = 0;
  }

 private:
  std::size_t Hash(Key key) const {
    std::uint64_t h = key.low * 0x9E3779B97F4A7C15u ^ (key.high + 0x632BE59BD9B4E019u) * 0xC2B2AE3D27D4EB4Fu;
    h ^= h >> 29;
    return static_cast<std::size_t>(h) & mask_;
  }
  void Resize(std::size_t capacity) {
    std::vector<Key> keys(capacity, NO_KEY);
    std::vector<Value> values(capacity);
    keys_.swap(keys);
    values_.swap(values);
    mask_ = capacity - 1;
    size_ = 0;
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] != NO_KEY) At(keys[i]) = values[i];
  }

  std::vector<Key> keys_;
  std::vector<Value> values_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

// Ways counted in a machine word, failing where they would not fit (a sink weight then does not
// fit either, so the factor of a choice is all of it).
struct NarrowCounting {
  using Value = std::uint64_t;
  static bool AddProduct(Value& to, Value ways, const Choice& choice) {
    Value product;
    return !__builtin_mul_overflow(ways, choice.factor, &product) && !__builtin_add_overflow(to, product, &to);
  }
  static mpz_class Of(Value ways) { return mpz_class(static_cast<unsigned long>(ways)); }
  static_assert(sizeof(unsigned long) == sizeof(Value));
};

struct WideCounting {
  using Value = Wide;
  static bool AddProduct(Value& to, const Value& ways, const Choice& choice) {
    if (choice.weight != nullptr)
      to.AddProduct(ways, *choice.weight);
    else
      to.AddProduct(ways, choice.factor);
    return true;
  }
  static mpz_class Of(const Value& ways) { return ways.Value(); }
};

enum class SweepEnd { Counted, TooManyStates, Overflow };

// No link taken: the ways stay as they are.
constexpr Choice ONCE{0, 1, nullptr};

// Sweeps the nodes in the plan's order, links taken as they go or, where EitherWay, either way
// (PlanSweep and JoinEitherWay); the paths found are counted into paths, and the states held after
// each step into held.
template <typename Counting, bool EitherWay>
SweepEnd Sweep(const std::vector<Step>& plan, std::uint64_t state_limit, mpz_class& paths,
               std::vector<std::uint64_t>& held) {
  const auto join = [](Codes& codes, int positions, int a, int b, const Step& step) {
    return EitherWay ? JoinEitherWay(codes, positions, a, b, step) : Join(codes, positions, a, b, step);
  };
  held.clear();
  using Value = typename Counting::Value;
  std::vector<std::pair<Key, Value>> states{{Key{}, Value{1}}};
  StateTable<Value> next;
  Value total{};
  for (const Step& step : plan) {
    const int positions = step.before + 1;
    for (const auto& [key, ways] : states) {
      const Codes codes = Unpack(key, step.before);
      for (int i = -1; i < step.in_count; ++i) {
        Codes entered = codes;
        Value in_ways = ways;
        Joined joined = Joined::Yes;
        if (i >= 0) {
          const Choice& choice = step.in[static_cast<std::size_t>(i)];
          joined = join(entered, positions, choice.position, step.before, step);
          if (joined == Joined::No) continue;
          in_ways = Value{};
          if (!Counting::AddProduct(in_ways, ways, choice)) return SweepEnd::Overflow;
          if (joined == Joined::Path) {
            if (!Counting::AddProduct(total, in_ways, ONCE)) return SweepEnd::Overflow;
            continue;
          }
        }
        // The second link, from seconds[first..]; o = first - 1 takes none. Either way, an
        // unordered pair of links, and a second only after a first.
        const std::array<Choice, FRONTIER_WIDTH>& seconds = EitherWay ? step.in : step.out;
        const int first = EitherWay ? i + 1 : 0;
        const int count = EitherWay ? (i < 0 ? 0 : step.in_count) : step.out_count;
        for (int o = first - 1; o < count; ++o) {
          Codes left = entered;
          const Choice* out_choice = &ONCE;
          if (o >= first) {
            const Choice& choice = seconds[static_cast<std::size_t>(o)];
            joined = join(left, positions, step.before, choice.position, step);
            if (joined == Joined::No) continue;
            out_choice = &choice;
            if (joined == Joined::Path) {
              if (!Counting::AddProduct(total, in_ways, choice)) return SweepEnd::Overflow;
              continue;
            }
          }
          const std::optional<Key> after = Pack(left, step);
          if (!after) continue;
          if (!Counting::AddProduct(next.At(*after), in_ways, *out_choice)) return SweepEnd::Overflow;
          if (next.Size() > state_limit) {
            held.push_back(next.Size());
            return SweepEnd::TooManyStates;
          }
        }
      }
    }
    held.push_back(next.Size());
    next.MoveInto(states);
  }
  paths = Counting::Of(total);
  return SweepEnd::Counted;
}

// The states of a trial sweep; it takes a millisecond or two.
constexpr std::uint64_t TRIAL_STATES = 4096;

// Whether a sweep whose trial stopped with the states held after each step as in `held` (the last
// step not finished) might finish within state_limit states: those still grow by the factor they
// grew by a step over the last few steps, until the step after which the frontier is widest.
bool Promising(const std::vector<Step>& plan, const std::vector<std::uint64_t>& held, std::uint64_t state_limit) {
  const auto stopped = held.size() - 1;
  std::size_t widest = 0;
  for (std::size_t k = 0; k + 1 < plan.size(); ++k)
    if (plan[k + 1].before > plan[widest + 1].before) widest = k;
  if (widest <= stopped) return true;
  const std::size_t back = std::min<std::size_t>(stopped, 3);
  if (back == 0) return false;
  const double growth = std::pow(static_cast<double>(held[stopped]) / static_cast<double>(std::max<std::uint64_t>(held[stopped - back], 1)),
                                 1.0 / static_cast<double>(back));
  return static_cast<double>(held[stopped]) * std::pow(std::max(growth, 1.0), static_cast<double>(widest - stopped)) <=
         static_cast<double>(state_limit);
}

// The paths from source through the nodes of `through` to the sink, every link out of them weighed
// by onward of its target, counted into paths; false, with the report's outcome, where the frontier
// is too wide or the states too many.
bool CountSweep(const PathNetwork& network, int source, NodeSet through,
                const std::array<mpz_class, NODE_LIMIT + 1>& onward, std::uint64_t state_limit, mpz_class& paths,
                FrontierReport& report) {
  SweepNetwork net;
  std::array<int, NODE_LIMIT + 1> local{};
  local.fill(-1);
  std::array<int, MOST_LOCAL> global{};
  local[static_cast<std::size_t>(source)] = 0;
  global[0] = source;
  int size = 1;
  for (NodeSet rest = through; rest != 0; rest &= rest - 1) {
    const int n = std::countr_zero(rest);
    local[static_cast<std::size_t>(n)] = size;
    global[static_cast<std::size_t>(size++)] = n;
  }
  net.size = size + 1;
  net.sink = size;
  std::array<mpz_class, MOST_LOCAL> weight;
  for (int u = 0; u < size; ++u) {
    for (const PathNetwork::Link& link : network.LinksOf(global[static_cast<std::size_t>(u)])) {
      if (link.target == source) continue;  // a path never comes back to its start
      const int v = local[static_cast<std::size_t>(link.target)];
      if (v >= 0) {
        ++net.links[static_cast<std::size_t>(u)][static_cast<std::size_t>(v)];
        net.out_of[static_cast<std::size_t>(u)] |= LocalBit(v);
        net.into[static_cast<std::size_t>(v)] |= LocalBit(u);
      } else {
        weight[static_cast<std::size_t>(u)] += onward[static_cast<std::size_t>(link.target)];
      }
    }
  }
  bool narrow = true;
  for (int u = 0; u < size; ++u) {
    if (weight[static_cast<std::size_t>(u)] == 0) continue;
    net.weight[static_cast<std::size_t>(u)] = Wide(weight[static_cast<std::size_t>(u)]);
    narrow &= net.weight[static_cast<std::size_t>(u)].Narrow();
    net.out_of[static_cast<std::size_t>(u)] |= LocalBit(net.sink);
    net.into[static_cast<std::size_t>(net.sink)] |= LocalBit(u);
  }

  ++report.sweeps;
  const SweepOrder order = ChooseOrder(net);
  report.width = std::max(report.width, order.width);
  if (order.width > FRONTIER_WIDTH) {
    report.outcome = FrontierReport::Outcome::TooWide;
    return false;
  }
  // Links between the nodes other than the source and the sink, each with its reverse in as many
  // slots (a network with links both ways), may be taken either way: far fewer states.
  bool either_way = true;
  for (int u = 1; u < size; ++u)
    for (int v = 1; v < u; ++v)
      either_way &= net.links[static_cast<std::size_t>(u)][static_cast<std::size_t>(v)] ==
                    net.links[static_cast<std::size_t>(v)][static_cast<std::size_t>(u)];
  report.either_way += either_way ? 1 : 0;
  const std::vector<Step> plan = PlanSweep(net, order, either_way);
  std::vector<std::uint64_t> held;
  const auto sweep = [&](std::uint64_t limit) {
    const auto narrow_sweep = either_way ? Sweep<NarrowCounting, true> : Sweep<NarrowCounting, false>;
    const auto wide_sweep = either_way ? Sweep<WideCounting, true> : Sweep<WideCounting, false>;
    SweepEnd end = narrow ? narrow_sweep(plan, limit, paths, held) : SweepEnd::Overflow;
    if (end == SweepEnd::Overflow) end = wide_sweep(plan, limit, paths, held);
    report.states = std::max(report.states, *std::max_element(held.begin(), held.end()));
    return end;
  };
  // A trial with few states first: where it does not finish, the full sweep follows only when the
  // states' growth so far promises that it can.
  SweepEnd end = sweep(std::min(state_limit, TRIAL_STATES));
  if (end == SweepEnd::TooManyStates && state_limit > TRIAL_STATES && Promising(plan, held, state_limit))
    end = sweep(state_limit);
  if (end == SweepEnd::TooManyStates) {
    report.outcome = FrontierReport::Outcome::TooManyStates;
    return false;
  }
  return true;
}

}  // namespace

std::optional<mpz_class> CountByFrontier(const PathNetwork& network, std::uint64_t state_limit, FrontierReport& report) {
  report = FrontierReport{};
  report.state_limit = state_limit;
  if (network.Empty()) {
    report.outcome = FrontierReport::Outcome::Counted;
    return mpz_class(0);
  }
  // Per node entered from outside its component (and the To node): the paths onward from it.
  std::array<mpz_class, NODE_LIMIT + 1> onward;
  onward[static_cast<std::size_t>(network.To())] = 1;
  if (network.OneComponent()) {
    if (!CountSweep(network, network.From(), network.Members(1), onward, state_limit,
                    onward[static_cast<std::size_t>(network.From())], report))
      return std::nullopt;
  } else {
    for (int component = network.ComponentCount() - 2; component >= 0; --component) {
      const NodeSet members = network.Members(component);
      if (network.Single(component)) {
        const int node = std::countr_zero(members);
        for (const PathNetwork::Link& link : network.LinksOf(node))
          onward[static_cast<std::size_t>(node)] += onward[static_cast<std::size_t>(link.target)];
        continue;
      }
      for (NodeSet rest = members & network.Entries(); rest != 0; rest &= rest - 1) {
        const int entry = std::countr_zero(rest);
        if (!CountSweep(network, entry, members & ~PathNetwork::Bit(entry), onward, state_limit,
                        onward[static_cast<std::size_t>(entry)], report))
          return std::nullopt;
      }
    }
  }
  report.outcome = FrontierReport::Outcome::Counted;
  return onward[static_cast<std::size_t>(network.From())];
}

}  // namespace korvale
