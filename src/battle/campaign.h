// The campaign record: the part of the battle scene that outlives battles
// (money, counters, condition texts, script variables, rating, the item bag).
// It is saved whole inside every saved game, 815 bytes at fixed offsets.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/types.h"

// Money and the rating are kept as (real value - kMoneyBias), the phase
// counter and the turn-event phase as (real value - kPhaseBias), in memory and
// in saved games alike. Only clScene's accessors (and the save-slot list,
// which shows the rating) may know these.
constexpr int32_t kMoneyBias = 0x1D3A5C47;
constexpr int32_t kPhaseBias = 0x0B62E19D;

struct CampaignRecord {
  static constexpr size_t kSize = 815;
  static constexpr int kTextBytes = 41;  // 40 bytes of text and a terminator
  static constexpr int kVariables = 48;
  static constexpr int kLocalVariables = 16;
  static constexpr int kBagSize = 128;

  int32_t money = -kMoneyBias;       // kept form
  int32_t mapNumber = 0;             // made negative when the map is released
  int32_t phase = -kPhaseBias;       // kept form
  int32_t eventPhase = -kPhaseBias;  // kept form
  std::array<char, kTextBytes> winText{};
  std::array<char, kTextBytes> loseText{};
  std::array<int32_t, kVariables> variables{};
  int32_t rating = -kMoneyBias;  // kept form
  uint8_t menuFrame = 0;
  std::array<int32_t, kBagSize> bag{};
  int32_t bagCount = 0;
  int32_t townScene = 0;  // written by the town's save step; the battle scene never reads it
};

// Byte offsets of the saved image.
namespace campaign_offset {
constexpr size_t kMoney = 0, kMapNumber = 4, kPhase = 8, kEventPhase = 12, kWinText = 16, kLoseText = 57,
                 kVariables = 98, kRating = 290, kMenuFrame = 294, kBag = 295, kBagCount = 807,
                 kTownScene = 811;
}

// Writes the 815-byte image at out[offset] (out grows as needed).
void WriteCampaignRecord(const CampaignRecord& record, Bytes& out, size_t offset = 0);
// Reads an image of at least 815 bytes. False (record unchanged) when short.
// Texts are kept terminated and the bag count is limited to 0-128, so a
// damaged file cannot make the bag read past its entries.
bool ReadCampaignRecord(ByteSpan in, CampaignRecord& record);

// Copies text into a condition-text field: at most 40 bytes, never splitting
// a Big5 double-byte character, always terminated.
void CopyConditionText(std::array<char, CampaignRecord::kTextBytes>& field, const char* text);
