// The battle scene's answers to what unit pieces and chests ask of the map.
#include "data/field.h"

#include "battle/scene.h"

namespace field {

int32_t MapColumns() { return gScene.GetMapColumns(); }
int32_t MapRows() { return gScene.GetMapRows(); }
int32_t UnitCount() { return gScene.GetIconCount(); }
clIcon* Unit(int32_t n) { return gScene.GetIcon(n); }
int32_t UnitAt(int32_t x, int32_t y) { return gScene.GetIconAt(x, y); }
std::shared_ptr<const Bytes> UnitSprite(const char* name) { return gScene.GetIconSprite(name); }

}  // namespace field
