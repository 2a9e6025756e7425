// The party the sample game's play-throughs take onto a battle map: the two
// protagonists at level 3 (or the base characters given), as a town would
// hold them.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/party.h"
#include "data/basedata.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "fixtures/sample_map.h"

namespace qt {

class SampleProtagonists : public PartyList {
 public:
  explicit SampleProtagonists(const std::vector<int32_t>& bases = {fx::kCastKarl, fx::kCastAshley}) {
    for (int32_t base : bases) {
      auto icon = std::make_unique<clIcon>();
      UnitRecord rec;
      gBaseData.InitChar(base, 3, &rec.chr);
      icon->Init(nullptr, rec);
      members_.push_back(std::move(icon));
    }
  }
  clIcon* FindIcon(int32_t id) override {
    for (auto& m : members_)
      if (m->GetCharData()->GetData(attr::kPersonId) == id) return m.get();
    return nullptr;
  }
  int32_t GetIconCount() override { return static_cast<int32_t>(members_.size()); }
  clIcon* GetIcon(int32_t n) override { return n >= 0 && n < GetIconCount() ? members_[n].get() : nullptr; }

 private:
  std::vector<std::unique_ptr<clIcon>> members_;
};

}  // namespace qt
