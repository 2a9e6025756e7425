// Saved records of the battle map over arbitrary bytes: the campaign record,
// a unit's save image and a chest record. The first byte chooses the reader;
// whatever is read is then used through the ordinary accessors.
#include <cstddef>
#include <cstdint>

#include "battle/campaign.h"
#include "battle/scene.h"
#include "data/chest.h"
#include "data/icon.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const ByteSpan in(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      gScene.Reset();
      if (gScene.LoadCampaign(in)) {
        (void)gScene.GetMoney();
        (void)gScene.GetRating();
        gScene.AddMoney(static_cast<int32_t>(size) - 100);
        gScene.NextPhase();
        for (int32_t n = -1; n <= gScene.GetBagCount(); ++n) (void)gScene.GetBagItem(n);
        gScene.RemoveBagItem(0);
        gScene.AddBagItem(1);
        gScene.SetWinText(gScene.GetLoseText());
        Bytes out;
        gScene.SaveCampaign(out, 0);
      }
      gScene.Reset();
      break;
    }
    case 1: {
      const int32_t sx = 0, sy = 0;
      clIcon icon;
      if (icon.Load(in, &sx, &sy)) {
        for (int32_t slot = -1; slot <= icon.GetItemCount(); ++slot) {
          (void)icon.IsEquipped(slot);
          (void)icon.CanEquip(slot);
          (void)icon.CanUseItem(slot, 1);
        }
        if (icon.GetItemCount() > 0) icon.RemoveItem(0);
        (void)icon.CountSkills(1);
        Bytes out;
        icon.Save(out, 0);
      }
      break;
    }
    default: {
      clChest chest;
      if (chest.Load(in)) (void)chest.GetContent();
      Bytes out;
      chest.Save(out, 0);
      break;
    }
  }
  ClearLog();
  return 0;
}
