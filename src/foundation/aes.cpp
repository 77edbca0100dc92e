#include "foundation/aes.h"

#include <bit>

namespace rvx {
namespace {

constexpr int kRounds = 10;

/// A column of the state, its top row in the lowest byte.
using Column = std::uint32_t;
using State = std::array<Column, 4>;
using Table = std::array<std::uint32_t, 256>;

constexpr std::uint8_t Row(Column column, int row) { return static_cast<std::uint8_t>(column >> (8 * row)); }

/// Multiplies in GF(2^8).
constexpr std::uint32_t Multiply(std::uint32_t a, std::uint32_t b) {
  std::uint32_t product = 0;
  for (; b != 0; b >>= 1, a = (a << 1) ^ (a & 0x80 ? 0x11B : 0)) {
    if (b & 1) product ^= a;
  }
  return product;
}

constexpr Table MakeSBox() {
  // The powers of 3 run through every element but 0, and 0xF6 is the inverse of 3.
  Table box{0x63};
  std::uint32_t element = 1;
  std::uint8_t inverse = 1;
  do {
    box[element] = 0x63;
    for (int turn = 0; turn <= 4; ++turn) box[element] ^= std::rotl(inverse, turn);
    element = Multiply(element, 3);
    inverse = static_cast<std::uint8_t>(Multiply(inverse, 0xF6));
  } while (element != 1);
  return box;
}

constexpr Table Inverted(const Table& box) {
  Table inverse{};
  for (std::uint32_t i = 0; i < box.size(); ++i) inverse[box[i]] = i;
  return inverse;
}

/// For each byte, what it adds to a mixed column from the top row once it has gone through `box`. Lower rows add
/// rotations of the same word.
constexpr Table MakeRoundTable(const Table& box, Column factors) {
  Table table{};
  for (std::size_t i = 0; i < box.size(); ++i) {
    for (int row = 0; row < 4; ++row) table[i] |= Multiply(box[i], Row(factors, row)) << (8 * row);
  }
  return table;
}

constexpr Table kSBox = MakeSBox();
constexpr Table kInverseSBox = Inverted(kSBox);
constexpr Table kRoundTable = MakeRoundTable(kSBox, 0x03010102);
constexpr Table kInverseRoundTable = MakeRoundTable(kInverseSBox, 0x0B0D090E);

/// Builds column `index` of the next state. Row r comes from the column `shift` * r further on.
Column Combine(const Table& table, const State& state, int index, int shift) {
  Column column = 0;
  for (int row = 0; row < 4; ++row) column ^= std::rotl(table[Row(state[(index + shift * row) % 4], row)], 8 * row);
  return column;
}

Column Substitute(const Table& table, Column column) { return Combine(table, {column}, 0, 0); }

State ToState(const AesBlock& block) {
  State state{};
  for (int i = 0; i < 16; ++i) state[i / 4] |= Column{block[i]} << (8 * (i % 4));
  return state;
}

AesBlock ToBlock(const State& state) {
  AesBlock block{};
  for (int i = 0; i < 16; ++i) block[i] = Row(state[i / 4], i % 4);
  return block;
}

/// The cipher and the equivalent inverse cipher differ only in these.
struct Direction {
  const Table& round_table;
  const Table& last_round_table;
  int row_shift;
  bool keys_backwards;
};

constexpr Direction kForward{kRoundTable, kSBox, 1, false};
constexpr Direction kInverse{kInverseRoundTable, kInverseSBox, 3, true};

AesBlock RunRounds(const Direction& direction, const AesBlock& input, const AesExpandedKey& key) {
  const auto key_word = [&](int round, int index) {
    return key[4 * (direction.keys_backwards ? kRounds - round : round) + index];
  };
  State state = ToState(input);
  for (int i = 0; i < 4; ++i) state[i] ^= key_word(0, i);
  for (int round = 1; round <= kRounds; ++round) {
    const Table& table = round < kRounds ? direction.round_table : direction.last_round_table;
    const State previous = state;
    for (int i = 0; i < 4; ++i) state[i] = Combine(table, previous, i, direction.row_shift) ^ key_word(round, i);
  }
  return ToBlock(state);
}

}  // namespace

AesExpandedKey ExpandKeyEncrypt(const AesKey& key) {
  const State first = ToState(key);
  AesExpandedKey expanded{first[0], first[1], first[2], first[3]};
  std::uint32_t round_constant = 1;
  for (std::size_t i = 4; i < expanded.size(); ++i) {
    Column word = expanded[i - 1];
    if (i % 4 == 0) {
      word = Substitute(kSBox, std::rotr(word, 8)) ^ round_constant;
      round_constant = Multiply(round_constant, 2);
    }
    expanded[i] = expanded[i - 4] ^ word;
  }
  return expanded;
}

AesExpandedKey ExpandKeyDecrypt(const AesKey& key) {
  AesExpandedKey expanded = ExpandKeyEncrypt(key);
  InvMixRoundKeys(expanded);
  return expanded;
}

void InvMixRoundKeys(AesExpandedKey& expanded) {
  // The S-box cancels the inverse S-box that is built into the round table.
  for (int i = 4; i < 4 * kRounds; ++i) expanded[i] = Substitute(kInverseRoundTable, Substitute(kSBox, expanded[i]));
}

AesBlock EncryptBlock(const AesBlock& plain, const AesExpandedKey& encryption_key) {
  return RunRounds(kForward, plain, encryption_key);
}

AesBlock DecryptBlock(const AesBlock& cipher, const AesExpandedKey& decryption_key) {
  return RunRounds(kInverse, cipher, decryption_key);
}

}  // namespace rvx
