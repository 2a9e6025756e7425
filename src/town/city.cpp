#include "town/city.h"

#include "engine/datafile.h"
#include "engine/log.h"

clCity gCity;

// Towns and the title screen are not built yet. Town 0 still looks for the
// title's picture first, so a start on incomplete data names the file it
// could not find, as the title screen does.
void clCity::LoadCity(int32_t n) {
  if (n != 0) return;
  if (!LoadDataFile("Data", "Title.sf2")) AddLogLinef(-1, "找不到Logo圖檔: %s\\Title.sf2", "Data");
}
