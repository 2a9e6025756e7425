// What the battle scene needs of the town's party: the roster in order (a
// map's party slots take their members from it) and the member with a person
// id (to hand the map's units back). The town implements it.
#pragma once
#include <cstdint>

class clIcon;

class PartyList {
 public:
  virtual ~PartyList() = default;
  // The party member whose character has this person id (attribute 5), or null.
  virtual clIcon* FindIcon(int32_t personId) = 0;
  // Members in roster order.
  virtual int32_t GetIconCount() { return 0; }
  // Member n (0 .. count - 1), or null.
  virtual clIcon* GetIcon(int32_t n) { return nullptr; }
};
