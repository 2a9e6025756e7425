// Fuzzes the command machine: the input gives the layers' frames (delays and
// twelve codes each) and the macros of a description file; the scene then
// runs 200 frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "combat/command_table.h"
#include "combat_fuzz_support.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace {

struct Input {
  // Advances together with n, which counts the bytes left; at zero, Byte returns 0 and leaves both
  // alone.
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  // Mostly codes and small numbers, sometimes macro calls or any 32-bit value.
  int32_t Value() {
    const uint8_t b = Byte();
    // Gives 0 to 109, so byte 150 becomes 40. The next range maps 200 to 239 onto -1 to -40, and
    // higher bytes take four more, lowest first.
    if (b < 200) return b % 110;
    if (b < 240) return -static_cast<int32_t>(b - 199);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int32_t>(v);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  cf::UseDataDir();
  const int layers = in.Byte() % 4 + 1;
  // The description is built as words parted by spaces. The layer count appears here and again
  // before the layer entries, and both must match the loops.
  std::string text = "Q 戰鬥動畫描述檔 c 0 0 動畫檔數目: " + std::to_string(layers);
  for (int k = 0; k < layers; ++k) {
    std::vector<cf::BankFrame> frames(in.Byte() % 6 + 1);
    std::array<uint16_t, 33> groups{};
    // Drawn independently of the frame count, so it can be 7 while the bank has a single frame.
    groups[0] = in.Byte() % 8;
    for (cf::BankFrame& f : frames) {
      f.delay = in.Byte() % 4;
      for (int32_t& c : f.codes) c = in.Value();
    }
    // The same name goes to the bank file and into the description, which ties the layer to its
    // bank.
    const std::string name = "M" + std::to_string(k);
    cf::WriteFile(cf::DataDir() + "/ComAni/" + name + ".sf2", cf::Bank(frames, groups));
    text += " " + name + (in.Byte() % 2 ? " 單數" : " 複數");
  }
  text += " 音效檔數目: 1 S 背景圖檔: 1 B0 背景範圍: 3 1 背景初始座標: 2 0 0 0 -1 0 0 Layer資料: " + std::to_string(layers) +
          " a b c d e f";
  for (int k = 0; k < layers; ++k) {
    static const char* kStarts[] = {"開始", "移入", "無"};
    static const char* kEnds[] = {"停留", "消失", "循環"};
    text += std::string(" ") + kStarts[in.Byte() % 3] + " " + std::to_string(k) + " " + std::to_string(k * 100) + " " +
            kEnds[in.Byte() % 3] + " 0 0 0 0";
  }
  text += " 對手介面 顯示 900 0 0 0 0 自己介面 不顯示 901 0 0 0 0";
  const int macros = in.Byte() % 4 + 1;
  text += " Macro資料: " + std::to_string(macros);
  for (int m = 1; m <= macros; ++m) {
    text += " " + std::to_string(m) + ">";
    // May be zero, which leaves a macro holding nothing but its end mark.
    const int commands = in.Byte() % 8;
    for (int c = 0; c < commands; ++c) {
      // The remainder limits codes to 0 to 54, as the looked-up entry is used directly. Name and
      // parameter count come from the same code, so each command gets as many operands as it
      // takes.
      const int32_t code = in.Byte() % 55;
      text += std::string(" ") + GetCommandInfo(code)->name;
      for (int32_t p = 0; p < GetCommandParamCount(code); ++p) text += " " + std::to_string(in.Value());
    }
    text += " <END>";
  }
  cf::WriteFile(cf::DataDir() + "/ComTxt/M.CAI", Bytes(text.begin(), text.end()));
  // The banks and the description must be on disk by now. A refused description skips the frames
  // but still goes through the release below.
  if (gCombat.LoadCAI("M")) cf::RunFrames(200);
  gCombat.Release();
  gEngine.ClearDraw();
  ClearLog();
  return 0;
}
