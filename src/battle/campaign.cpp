/*
 * Turns a campaign record into its fixed-offset byte image and back, and cuts condition texts to
 * fit their fields. Writer and reader go through the same offset table field by field, so a new or
 * moved field must change in both. Biased values pass through in kept form; neither direction adds
 * or removes a bias.
 */
#include "battle/campaign.h"

#include <algorithm>

namespace co = campaign_offset;

void WriteCampaignRecord(const CampaignRecord& r, Bytes& out, size_t offset) {
  // Grows the buffer but never shrinks it, so bytes around the image survive.
  if (out.size() < offset + CampaignRecord::kSize) out.resize(offset + CampaignRecord::kSize);
  PutI32(out, offset + co::kMoney, r.money);
  PutI32(out, offset + co::kMapNumber, r.mapNumber);
  PutI32(out, offset + co::kPhase, r.phase);
  PutI32(out, offset + co::kEventPhase, r.eventPhase);
  for (int i = 0; i < CampaignRecord::kTextBytes; ++i) {
    PutU8(out, offset + co::kWinText + i, static_cast<uint8_t>(r.winText[i]));
    PutU8(out, offset + co::kLoseText + i, static_cast<uint8_t>(r.loseText[i]));
  }
  for (int i = 0; i < CampaignRecord::kVariables; ++i) PutI32(out, offset + co::kVariables + 4 * i, r.variables[i]);
  PutI32(out, offset + co::kRating, r.rating);
  PutU8(out, offset + co::kMenuFrame, r.menuFrame);
  for (int i = 0; i < CampaignRecord::kBagSize; ++i) PutI32(out, offset + co::kBag + 4 * i, r.bag[i]);
  PutI32(out, offset + co::kBagCount, r.bagCount);
  PutI32(out, offset + co::kTownScene, r.townScene);
}

bool ReadCampaignRecord(ByteSpan in, CampaignRecord& record) {
  if (in.size() < CampaignRecord::kSize) return false;
  LeReader rd{in};
  CampaignRecord r;
  r.money = rd.I32(co::kMoney);
  r.mapNumber = rd.I32(co::kMapNumber);
  r.phase = rd.I32(co::kPhase);
  r.eventPhase = rd.I32(co::kEventPhase);
  for (int i = 0; i < CampaignRecord::kTextBytes; ++i) {
    r.winText[i] = static_cast<char>(rd.U8(co::kWinText + i));
    r.loseText[i] = static_cast<char>(rd.U8(co::kLoseText + i));
  }
  // An image may fill all 41 bytes, so the last one is forced to zero.
  r.winText.back() = 0;
  r.loseText.back() = 0;
  for (int i = 0; i < CampaignRecord::kVariables; ++i) r.variables[i] = rd.I32(co::kVariables + 4 * i);
  r.rating = rd.I32(co::kRating);
  r.menuFrame = rd.U8(co::kMenuFrame);
  for (int i = 0; i < CampaignRecord::kBagSize; ++i) r.bag[i] = rd.I32(co::kBag + 4 * i);
  r.bagCount = std::clamp(rd.I32(co::kBagCount), 0, CampaignRecord::kBagSize);
  r.townScene = rd.I32(co::kTownScene);
  if (!rd.ok) return false;
  record = r;
  return true;
}

void CopyConditionText(std::array<char, CampaignRecord::kTextBytes>& field, const char* text) {
  field.fill(0);
  if (text == nullptr) return;
  const size_t max = CampaignRecord::kTextBytes - 1;
  size_t i = 0;
  while (text[i] != 0) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A lead byte directly before the terminator counts as one byte, so the scan cannot step over
    // the end.
    const size_t w = (c >= 0x81 && c <= 0xFE && text[i + 1] != 0) ? 2 : 1;
    // With 39 bytes taken, a double-byte character would reach 41 and is dropped whole, while a
    // single byte still fits as the 40th.
    if (i + w > max) break;
    i += w;
  }
  std::copy(text, text + i, field.begin());
}
