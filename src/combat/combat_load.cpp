// The scene description file: whitespace-separated tokens in eleven sections
// (signature, start camera, animation files, sounds, background banks, grid,
// background pieces, layers, the two panels, macros).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "battle/scene.h"
#include "combat/combat.h"
#include "combat/command_table.h"
#include "data/chardata.h"
#include "data/icon.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"

// The file's tokens. A number is a whole token of decimal digits with an
// optional sign that fits 32 bits; anything else is a word.
class clCombat::Reader {
 public:
  // The tokens are views into text_, so the text is moved into the member before it is split.
  // Copying or moving a Reader could leave the views pointing at the old characters, because a
  // short string keeps them inside the string object; use one instance and pass it by reference,
  // as ParseCAI takes it.
  explicit Reader(std::string text) : text_(std::move(text)) {
    size_t i = 0;
    const size_t n = text_.size();
    while (i < n) {
      while (i < n && IsBlank(text_[i])) ++i;
      const size_t start = i;
      while (i < n && !IsBlank(text_[i])) ++i;
      // Blanks at the end of the text bring the loop here with i equal to start; the test keeps
      // them from making an empty token.
      if (i > start) tokens_.push_back(std::string_view(text_).substr(start, i - start));
    }
  }

  // Tokens not yet read. ParseCAI holds the counts given in the file against this before it sizes
  // a container by them, so an absurd count fails as a format error and not as a huge allocation.
  size_t Left() const { return tokens_.size() - pos_; }
  // The next token; false at the end of the file (word then empty).
  bool Word(std::string& word) {
    if (pos_ >= tokens_.size()) {
      // An empty word is the mark of the end of the file, since no token is empty. The label log
      // lines and the macro section rely on it.
      word.clear();
      return false;
    }
    word.assign(tokens_[pos_++]);
    return true;
  }
  // The next token as a number; false at the end of the file or for a word
  // (the token is then in word).
  bool Number(int32_t& value, std::string& word) {
    if (!Word(word)) return false;
    return ParseNumber(word, value);
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
  // The characters are checked before strtoll sees them, because strtoll would stop at the first
  // strange one and read "12abc" as 12. So "+7" gives 7, while "3.5", "-" and "0x10" are words. On
  // failure value keeps what it had.
  static bool ParseNumber(const std::string& s, int32_t& value) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
      if (s[k] < '0' || s[k] > '9') return false;
    // strtoll sets errno when the number leaves 64 bits but never clears it, so an older error
    // would make a good number fail. The range test after it catches numbers that fit 64 bits but
    // not 32, such as 3000000000.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
  }

  std::string text_;
  std::vector<std::string_view> tokens_;
  size_t pos_ = 0;
};

namespace {

bool Same(const std::string& word, const char* text) { return word == text; }

// Reads in blocks until fread returns nothing; a read error ends the text in the same way as the
// end of the file.
std::string ReadStream(std::FILE* f) {
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

// Section label lines: the label, then the word found (empty at the end of
// the file).
bool LabelFail(const char* label, const std::string& word) {
  // The result is always false, so a section can log and fail in one return statement.
  AddLogLinef(-1, "%s -> %s", label, word.c_str());
  return false;
}

}  // namespace

bool clCombat::FailLoad() {
  Release();
  return false;
}

bool clCombat::LoadCAI(const char* name) {
  // The old scene has to go first: sounds_, layers_ and layerFiles_ are filled by appending, and a
  // second load would otherwise continue the first one's lists.
  Release();
  finished_ = 0;
  ClearSlots();
  if (name == nullptr) return false;
  const std::string fileName = std::string(name) + ".CAI";
  FilePtr file = OpenDataFile("ComTxt", fileName, "rt");
  if (!file) {
    AddLogLinef(-1, "無法開啟動畫描述檔: '%s\\%s'", "ComTxt", fileName.c_str());
    return false;
  }
  bool ok = false;
  // Container sizes come from the file, so running out of memory is treated as one more way for a
  // load to fail and ends in the same cleanup.
  try {
    Reader in(ReadStream(file.get()));
    // The Reader owns the text by now, so the description file is let go before ParseCAI opens
    // banks and sounds.
    file.reset();
    ok = ParseCAI(in);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) return FailLoad();
  ResetPlay();
  return true;
}

// The order of the sections is fixed and later ones depend on earlier ones: pieces need the
// background banks, layers need the animation files, and pieces, layers and panels are checked
// against the grid's half sizes. Results go straight into the members, so a false return leaves a
// partly built scene, which LoadCAI clears through FailLoad.
bool clCombat::ParseCAI(Reader& in) {
  const int32_t vw = gSettings.viewWidth, vh = gSettings.viewHeight;
  std::string w;
  int32_t v = 0;

  // 1. Signature: the first word is not checked.
  if (!in.Word(w) || !in.Word(w) || !Same(w, "戰鬥動畫描述檔")) {
    AddLogLine("不是正確的描述檔", -1);
    return false;
  }
  // 2. Start camera: the word is not checked.
  int32_t cx = 0, cy = 0;
  if (!in.Word(w) || !in.Number(cx, w) || !in.Number(cy, w)) {
    AddLogLine("不是正確的描述檔", -1);
    return false;
  }
  startCameraX_ = cx;
  startCameraY_ = cy;

  // 3. Animation files: every entry first, then the banks.
  if (!in.Word(w) || !Same(w, "動畫檔數目:")) return LabelFail("動畫檔數目:", w);
  if (!in.Number(v, w)) return LabelFail("動畫檔數目:", w);
  if (v < 1) {
    AddLogLinef(-1, "不合法的動畫檔數目: -> %d", v);
    return false;
  }
  // Each entry takes two tokens, a name and a singular or plural word. With 11 tokens left, 11 / 2
  // = 5 entries are possible and a count of 6 fails here.
  if (static_cast<size_t>(v) > in.Left() / 2) return LabelFail("動畫檔數目:", "");
  files_.resize(static_cast<size_t>(v));
  for (AniFile& f : files_) {
    if (!in.Word(w)) return LabelFail("動畫檔數目:", w);
    if (w.size() > clNumTemplate::kMaxLength || !f.name.Parse(w.c_str())) return false;
    if (!in.Word(w)) return LabelFail("動畫檔數目:", w);
    if (Same(w, "單數")) {
      f.plural = false;
    } else if (Same(w, "複數")) {
      f.plural = true;
    } else {
      AddLogLinef(-1, "錯誤的單複數命令: -> %s", w.c_str());
      return false;
    }
  }
  // The clamp bounds t in the loops below, where it indexes the record's results.
  copies_ = std::clamp(record_.targetCount, 0, CombatRecord::kMaxTargets);
  // The icon number of target t's unit, or 0 when the unit is not among the scene's icons.
  auto pictureOf = [this](int32_t t) {
    const int32_t unit = record_.results[static_cast<size_t>(t)].target;
    return unit >= 0 && unit < gScene.GetIconCount() ? gScene.GetIconNum(unit) : 0;
  };
  for (AniFile& f : files_) {
    f.copies.assign(static_cast<size_t>(copies_), nullptr);
    f.names.assign(static_cast<size_t>(copies_), std::string());
    // A plural file loads one copy per target, a singular one just copy 0, and its other places
    // stay null. With three targets a plural file has copies 0, 1 and 2, a singular one has copy 0
    // and two nulls.
    const int32_t made = f.plural ? copies_ : std::min(copies_, 1);
    for (int32_t t = 0; t < made; ++t) {
      // Set anew before each Format, so that a plural name template can lead to a different bank
      // for each target.
      names_[0] = pictureOf(t);
      const std::string bankName = f.name.Format(names_.data()) + ".sf2";
      std::optional<Bytes> data = LoadDataFile("ComAni", bankName);
      std::shared_ptr<const Bytes> image;
      if (data) image = std::make_shared<const Bytes>(std::move(*data));
      // The probe only tests that the bytes can be attached as a bank, so a bad copy for a later
      // target is found while loading and not in the middle of the scene.
      clAni probe;
      if (!image || !probe.Attach(image, false)) {
        AddLogLinef(-1, "找不到戰鬥圖檔: -> %s\\%s", "ComAni", bankName.c_str());
        return false;
      }
      f.copies[static_cast<size_t>(t)] = std::move(image);
      f.names[static_cast<size_t>(t)] = bankName;
    }
  }
  // Has to come before the layers are read: they take their image from these banks, which hold
  // copy 0 from here on. target_ is set to 0 to match.
  if (!GetAni(0)) return false;
  target_ = 0;

  // 4. Sounds ("<name>.wav" in "ComAni"); a count of 0 or less means none.
  if (!in.Word(w) || !Same(w, "音效檔數目:")) return LabelFail("音效檔數目:", w);
  if (!in.Number(v, w)) return LabelFail("音效檔數目:", w);
  // The test for v > 0 matters, since a negative count cast to size_t would become huge and fail;
  // here it has to pass and simply skip the loop.
  if (v > 0 && static_cast<size_t>(v) > in.Left()) return LabelFail("音效檔數目:", "");
  for (int32_t i = 0; i < v; ++i) {
    if (!in.Word(w)) return LabelFail("音效檔數目:", w);
    const std::string soundName = w + ".wav";
    std::optional<Bytes> data = LoadDataFile("ComAni", soundName);
    if (!data) {
      AddLogLinef(-1, "找不到音效檔: -> %s", soundName.c_str());
      return false;
    }
    sounds_.push_back(std::move(*data));
  }

  // 5. Background banks ("ComBack").
  if (!in.Word(w) || !Same(w, "背景圖檔:")) return LabelFail("背景圖檔:", w);
  if (!in.Number(v, w)) return LabelFail("背景圖檔:", w);
  if (v < 1) {
    AddLogLinef(-1, "不合法的背景圖檔數目: -> %d", v);
    return false;
  }
  if (static_cast<size_t>(v) > in.Left()) return LabelFail("背景圖檔:", "");
  backBanks_.resize(static_cast<size_t>(v));
  for (clAni& bank : backBanks_) {
    if (!in.Word(w)) return LabelFail("背景圖檔:", w);
    std::string backName;
    // Two words stand for the background names kept for the own side and the enemy side. Another
    // word is a number template, filled from names_ like the animation file names.
    if (Same(w, "我方")) {
      backName = ownBack_.data();
    } else if (Same(w, "敵方")) {
      backName = enemyBack_.data();
    } else {
      clNumTemplate t;
      if (w.size() > clNumTemplate::kMaxLength || !t.Parse(w.c_str())) return false;
      backName = t.Format(names_.data());
    }
    backName += ".sf2";
    std::optional<Bytes> data = LoadDataFile("ComBack", backName);
    if (!data || !bank.Attach(std::make_shared<const Bytes>(std::move(*data)), false)) {
      AddLogLinef(-1, "找不到背景檔: -> %s\\%s", "ComBack", backName.c_str());
      return false;
    }
  }

  // 6. Background grid: odd counts, centred on (0, 0).
  int32_t h = 0, vcount = 0;
  if (!in.Word(w) || !Same(w, "背景範圍:")) return LabelFail("背景範圍:", w);
  if (!in.Number(h, w)) return LabelFail("背景範圍:", w);
  if (!in.Number(vcount, w)) return LabelFail("背景範圍:", w);
  if (h < 1 || h % 2 == 0) {
    AddLogLinef(-1, "不正確的背景水平範圍: -> %d", h);
    return false;
  }
  if (vcount < 1 || vcount % 2 == 0) {
    AddLogLinef(-1, "不正確的背景垂直範圍: -> %d", vcount);
    return false;
  }
  // The product is taken in 64 bits, as two large 32-bit counts could overflow. 101 x 99 = 9999
  // pieces pass, 101 x 101 = 10201 are refused.
  if (int64_t{h} * vcount > kMaxPieces) return false;
  gridW_ = h;
  gridH_ = vcount;
  pieces_ = std::make_unique<clSprite[]>(static_cast<size_t>(h) * static_cast<size_t>(vcount));
  // Coordinates in the file count grid cells from the middle one: with h = 5, halfW is 2 and x
  // runs from -2 to 2. The same limits serve the pieces, layers and panels.
  const int32_t halfW = h / 2, halfH = vcount / 2;

  // 7. Background pieces.
  if (!in.Word(w) || !Same(w, "背景初始座標:")) return LabelFail("背景初始座標:", w);
  if (!in.Number(v, w)) return LabelFail("背景初始座標:", w);
  if (v < 1) {
    AddLogLinef(-1, "不正確的背景初始座標數目: -> %d", v);
    return false;
  }
  // Three numbers per entry: column, row and bank.
  if (static_cast<size_t>(v) > in.Left() / 3) return LabelFail("背景初始座標:", "");
  for (int32_t i = 0; i < v; ++i) {
    int32_t x = 0, y = 0, b = 0;
    if (!in.Number(x, w)) return LabelFail("背景初始座標:", w);
    if (x < -halfW || x > halfW) {
      AddLogLinef(-1, "第%d筆背景初始座標X錯誤: -> %d", i, x);
      return false;
    }
    if (!in.Number(y, w)) return LabelFail("背景初始座標:", w);
    if (y < -halfH || y > halfH) {
      AddLogLinef(-1, "第%d筆背景初始座標Y錯誤: -> %d", i, y);
      return false;
    }
    if (!in.Number(b, w)) return LabelFail("背景初始座標:", w);
    if (b < 0 || b >= GetBackBankCount()) {
      AddLogLinef(-1, "第%d筆背景初始座標圖檔錯誤: -> %d", i, b);
      return false;
    }
    SpriteRecord r;
    r.dst = &gScreen;
    // One cell is as large as the view, so column -1 in a view 640 wide starts at -640.
    r.x = x * vw;
    r.y = y * vh;
    r.depth = 0;
    r.image = backBanks_[static_cast<size_t>(b)].GetImage();
    r.loop = 1;
    r.frameStep = 1;
    r.soundOn = 1;
    // The sprite keeps the address of the camera members, so moving the camera moves what is seen
    // without touching each sprite. It also ties the sprites to this object, which cannot be
    // copied.
    r.cameraX = &cameraX_;
    r.cameraY = &cameraY_;
    // The pieces lie row by row, with the coordinates shifted to start at 0. In a grid 5 wide and
    // 3 high, x = -1, y = 1 gives (1 + 1) * 5 - 1 + 2 = 11. Cells the file doesn't name keep a
    // sprite without Init.
    pieces_[static_cast<size_t>((y + halfH) * h + x + halfW)].Init(r);
  }

  // 8. Layers, after a six-word column header.
  if (!in.Word(w) || !Same(w, "Layer資料:")) return LabelFail("Layer資料:", w);
  if (!in.Number(v, w)) return LabelFail("Layer資料:", w);
  if (v < 1) {
    AddLogLinef(-1, "不正確的Layer資料範圍: -> %d", v);
    return false;
  }
  // The column titles are read and dropped whatever they say. They must be gone before the next
  // check, which counts eight tokens per layer.
  for (int k = 0; k < 6; ++k)
    if (!in.Word(w)) return LabelFail("Layer資料:", w);
  if (static_cast<size_t>(v) > in.Left() / 8) return LabelFail("Layer資料:", "");
  for (int32_t k = 0; k < v; ++k) {
    uint8_t startMode = 0, endMode = 0;
    int32_t fileIndex = 0, depth = 0, gx = 0, gy = 0, px = 0, py = 0;
    if (!in.Word(w)) return LabelFail("Layer資料:", w);
    if (Same(w, "開始")) {
      startMode = clComLayer::kStartShown;
    } else if (Same(w, "移入")) {
      startMode = clComLayer::kStartMoveIn;
    } else if (Same(w, "無")) {
      startMode = clComLayer::kStartNone;
    } else {
      AddLogLinef(-1, "開始時間錯誤: -> %s", w.c_str());
      return false;
    }
    if (!in.Number(fileIndex, w)) return LabelFail("Layer資料:", w);
    if (fileIndex < 0 || fileIndex >= GetFileCount()) {
      AddLogLinef(-1, "第%d筆Layer圖檔資料超出範圍: -> %d", k, fileIndex);
      return false;
    }
    if (!in.Number(depth, w)) return LabelFail("Layer資料:", w);
    if (!in.Word(w)) return LabelFail("Layer資料:", w);
    if (Same(w, "停留")) {
      endMode = clComLayer::kEndStay;
    } else if (Same(w, "消失")) {
      endMode = clComLayer::kEndVanish;
    } else if (Same(w, "循環")) {
      endMode = clComLayer::kEndLoop;
    } else {
      AddLogLinef(-1, "循環狀況錯誤: -> %s", w.c_str());
      return false;
    }
    if (!in.Number(gx, w)) return LabelFail("Layer資料:", w);
    if (gx < -halfW || gx > halfW) {
      AddLogLinef(-1, "第%d筆Layer初始座標X錯誤: -> %d", k, gx);
      return false;
    }
    if (!in.Number(gy, w)) return LabelFail("Layer資料:", w);
    if (gy < -halfH || gy > halfH) {
      AddLogLinef(-1, "第%d筆Layer初始座標Y錯誤: -> %d", k, gy);
      return false;
    }
    if (!in.Number(px, w) || !in.Number(py, w)) return LabelFail("Layer資料:", w);
    SpriteRecord r;
    r.dst = &gScreen;
    // Cell times view size plus a pixel offset: gx = 1 in a view 640 wide with px = -20 gives 620.
    // The sum is made in 64 bits because px can be any 32-bit number.
    r.x = static_cast<int32_t>(int64_t{gx} * vw + px);
    r.y = static_cast<int32_t>(int64_t{gy} * vh + py);
    r.depth = depth;
    r.image = files_[static_cast<size_t>(fileIndex)].bank.GetImage();
    r.frameStep = 1;
    r.soundOn = 1;
    r.cameraX = &cameraX_;
    r.cameraY = &cameraY_;
    // Each layer is allocated on its own, so its address stays the same while the vector grows.
    auto layer = std::make_unique<clComLayer>();
    layer->Init(r, startMode, endMode);
    layers_.push_back(std::move(layer));
    // layerFiles_[n] is the file index of layers_[n], so both lists must grow together.
    layerFiles_.push_back(fileIndex);
  }

  // 9, 10. The opponent's and the own panel.
  bool enemyActor = false;
  if (record_.actor >= 0 && record_.actor < gScene.GetIconCount()) {
    // Camp 3 counts as the enemy side. An actor outside the icon list, or without an icon, leaves
    // enemyActor false, and the own panel then gets the side flag.
    if (const clIcon* a = gScene.GetIcon(record_.actor)) enemyActor = a->GetCharData()->GetData(attr::kCamp) == 3;
  }
  struct PanelSection {
    const char* label;
    clComPanel* panel;
    bool side;
  };
  // The opponent's section comes first in the file. The two flags are opposites, so exactly one
  // panel has sideFlag 1.
  const PanelSection panels[2] = {{"對手介面", &opponent_, enemyActor}, {"自己介面", &own_, !enemyActor}};
  for (const PanelSection& p : panels) {
    const std::string label = std::string(p.label) + ":";
    // Here the file's word carries no colon, unlike the labels of the other sections; label, with
    // the colon, is just for the log lines.
    if (!in.Word(w) || !Same(w, p.label)) {
      AddLogLinef(-1, "%s: -> %s", p.label, w.c_str());
      return false;
    }
    if (!in.Word(w)) return LabelFail(label.c_str(), w);
    uint8_t shown = 0;
    if (Same(w, "顯示")) {
      shown = 1;
    } else if (!Same(w, "不顯示")) {
      AddLogLinef(-1, "錯誤的介面顯示命令: -> %s", w.c_str());
      return false;
    }
    int32_t d = 0, gx = 0, gy = 0, px = 0, py = 0;
    if (!in.Number(d, w) || !in.Number(gx, w)) return LabelFail(label.c_str(), w);
    if (gx < -halfW || gx > halfW) {
      AddLogLinef(-1, "介面背景初始座標X錯誤: -> %d", gx);
      return false;
    }
    if (!in.Number(gy, w)) return LabelFail(label.c_str(), w);
    if (gy < -halfH || gy > halfH) {
      AddLogLinef(-1, "介面背景初始座標Y錯誤: -> %d", gy);
      return false;
    }
    if (!in.Number(px, w) || !in.Number(py, w)) return LabelFail(label.c_str(), w);
    ComPanelLayout layout;
    // Placed like a layer, then moved in by one tile: with gx = 0, px = 10 and tiles 32 wide, x is
    // 42.
    layout.x = static_cast<int32_t>(int64_t{gx} * vw + px + gSettings.tileWidth);
    layout.y = static_cast<int32_t>(int64_t{gy} * vh + py + gSettings.tileHeight);
    layout.width = 200;
    layout.height = 50;
    layout.cameraX = &cameraX_;
    layout.cameraY = &cameraY_;
    layout.depth = d;
    layout.shown = shown;
    layout.sideFlag = p.side ? 1 : 0;
    layout.dst = &gScreen;
    p.panel->Setup(layout);
  }

  // 11. Macros "1>", "2>", ... each up to "<END>".
  if (!in.Word(w) || !Same(w, "Macro資料:")) return LabelFail("Macro資料:", w);
  if (!in.Number(v, w)) return LabelFail("Macro資料:", w);
  if (v < 1) {
    AddLogLinef(-1, "不正確的Macro資料範圍: -> %d", v);
    return false;
  }
  // Even an empty macro has two tokens, its header and "<END>".
  if (static_cast<size_t>(v) > in.Left() / 2) return LabelFail("Macro資料:", "");
  macros_.resize(static_cast<size_t>(v));
  for (int32_t k = 1; k <= v; ++k) {
    // Macro "k>" is stored at k - 1. BuildCommandList relies on this when it turns the frame value
    // -k into that index.
    CombatMacro& m = macros_[static_cast<size_t>(k - 1)];
    char header[16];
    std::snprintf(header, sizeof header, "%d>", k);
    // Headers must run 1, 2, 3 without a gap, as the position in the list is the macro's number.
    if (!in.Word(w) || w != header) {
      AddLogLinef(-1, "Macro抬頭命令錯誤資料: %s -> %s", header, w.c_str());
      return false;
    }
    auto append = [&m, k](int32_t value) {
      if (m.count >= CombatMacro::kMaxValues) {
        AddLogLinef(-1, "第%d組macro過長", k);
        return false;
      }
      m.values[static_cast<size_t>(m.count++)] = value;
      return true;
    };
    for (;;) {
      if (!in.Word(w)) {
        AddLogLinef(-1, "第%d組參數不足or找不到Macro結尾碼<END>", k);
        return false;
      }
      // "<END>" closes the macro only where a command is expected. Among a command's parameters it
      // is a word and not a number, and the load fails.
      if (w == "<END>") break;
      // Commands are written as words and stored as codes, each followed by its fixed number of
      // parameters. That is the layout of the codes in a frame, so ScheduleCommands reads both
      // alike.
      const int32_t code = FindCommand(w);
      if (code < 0) {
        AddLogLinef(-1, "第%d組macro無效命令 -> %s", k, w.c_str());
        return false;
      }
      if (!append(code)) return false;
      for (int32_t p = 0; p < GetCommandParamCount(code); ++p) {
        int32_t value = 0;
        if (!in.Number(value, w)) {
          // Number leaves a rejected token in w, so an empty w can only mean that the file ended.
          if (w.empty()) {
            AddLogLinef(-1, "第%d組macro參數不足or找不到Macro結尾碼<END>", k);
            return false;
          }
          return LabelFail("Macro資料:", w);
        }
        if (!append(value)) return false;
      }
    }
  }
  // Tokens after the last macro are not looked at.
  return true;
}
