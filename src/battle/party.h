// What the battle scene needs of the town's party when it hands the map's
// units back: the member with a person id. The town implements it.
#pragma once
#include <cstdint>

class clIcon;

class PartyList {
 public:
  virtual ~PartyList() = default;
  // The party member whose character has this person id (attribute 5), or null.
  virtual clIcon* FindIcon(int32_t personId) = 0;
};
