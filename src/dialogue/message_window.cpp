// The message window as a screen: showing a message over the screen that
// asked for it, the letter-by-letter reveal with its inline commands, the
// drawing replayed every frame, pauses, option lists and the hand-back.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>

#include "battle/scene.h"
#include "data/itemdata.h"
#include "data/namedata.h"
#include "data/skilldata.h"
#include "dialogue/message.h"
#include "engine/datafile.h"
#include "engine/engine.h"
#include "engine/font.h"
#include "engine/keyinput.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "events/sceeve.h"
#include "town/city.h"

namespace {

constexpr int32_t kWindowFrame = 145;      // the message window in the window bank
constexpr int32_t kPauseMarkFrame = 53;    // twelve frames of the pause mark in the third interface bank
constexpr int32_t kPauseMarkX = 360, kPauseMarkY = 490;

// Pen positions are summed in 64 bits. Cutting them to half the 32-bit range leaves headroom for
// small offsets added to them later.
int32_t ClampPen(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

}  // namespace

// The length picks a few candidates first, so a token is compared with at most seven words. The
// match is exact and case-sensitive: "cr" or "OK" comes back as Text. An operand that happens to
// spell a command would match too, so callers must step over operands themselves.
clMessage::Word clMessage::Classify(const std::string& t) {
  switch (t.size()) {
    case 2:
      if (t == "CR") return Word::Cr;
      if (t == "CW") return Word::Cw;
      break;
    case 4:
      if (t == "NAME") return Word::Name;
      if (t == "ITEM") return Word::Item;
      break;
    case 5:
      if (t == "SKILL") return Word::Skill;
      if (t == "DELAY") return Word::Delay;
      break;
    case 6:
      if (t == "NUMBER") return Word::Number;
      if (t == "SELECT") return Word::Select;
      if (t == "SELEND") return Word::SelEnd;
      if (t == "OFFSET") return Word::Offset;
      if (t == "FCOLOR") return Word::FColor;
      if (t == "BCOLOR") return Word::BColor;
      if (t == "SCOLOR") return Word::SColor;
      break;
    case 7:
      if (t == "FNUMBER") return Word::FNumber;
      if (t == "CNUMBER") return Word::CNumber;
      if (t == "DISPLAY") return Word::Display;
      if (t == "OUTLINE") return Word::Outline;
      break;
    default:
      break;
  }
  return Word::Text;
}

// The message is copied into shown_ token by token, because RevealCommand overwrites operands
// there and messages_ has to keep its originals. Nothing changes when the number is out of range.
void clMessage::Show(int32_t n, clProcess* covered) {
  if (n < 0 || n >= GetMessageCount()) {
    AddLogLinef(-1, "不正確的訊息編號:%d(Max %d)", static_cast<int>(n), static_cast<int>(GetMessageCount()));
    return;
  }
  // Nobody to hand back to: the window does not open.
  if (covered_ == nullptr && covered == nullptr) return;

  const std::vector<std::string>& message = messages_[static_cast<size_t>(n)];
  // shownCount_ is the real length of the text. Strings beyond it in shown_ are leftovers of
  // longer messages, kept so that their memory can be used again.
  auto put = [this](const std::string& token) {
    if (static_cast<size_t>(shownCount_) < shown_.size()) {
      shown_[static_cast<size_t>(shownCount_)].assign(token);
    } else {
      shown_.push_back(token);
    }
    ++shownCount_;
  };
  // A message starting with "CONTINUE" is added to the text already there. With 5 tokens shown and
  // fully revealed, "CONTINUE", "CR", "Hi" makes shownCount_ 7 while current_ stays 5, so the
  // reveal goes on at the "CR".
  if (message.empty() || message[0] != "CONTINUE") {
    shownCount_ = 0;
    for (const std::string& token : message) put(token);
    firstVisible_ = current_ = revealPos_ = 0;
    delay_ = defaultDelay_;
    // -1 means that no "SELECT" has been reached in this text yet.
    listStart_ = -1;
  } else {
    for (size_t i = 1; i < message.size(); ++i) put(message[i]);
    revealPos_ = 0;
    // A negative delay left by an earlier DELAY does not carry over into the continued text.
    if (delay_ < 0) delay_ = defaultDelay_;
  }
  // The first letter waits as well: with a delay of 3 it appears in the third Update.
  delayCounter_ = delay_;
  finished_ = 0;
  state_ = kText;
  // A screen already held in covered_ wins over the argument.
  if (covered_ == nullptr) covered_ = covered;
  gCity.SetRunning(0);
  gEngine.SetProcess(this);
}

// Face 7 is looked up as "Face007.sf2". When the file is missing, the face shown so far and its
// frame stay. When the file is there but Attach refuses it, the old face is gone, because Attach
// frees first.
bool clMessage::LoadFace(int32_t face, int32_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "Face%03d.sf2", static_cast<int>(face));
  std::optional<Bytes> file = LoadDataFile("Face", name);
  if (!file) {
    AddLogLinef(-1, "找不到大頭照圖檔: %s\\%s", "Face", name);
    return false;
  }
  faceFrame_ = frame;
  return face_.Attach(std::make_shared<const Bytes>(std::move(*file)), false);
}

// Must run after current_ has moved past the new "CR", since only tokens before current_ are
// counted. With maxLines_ 4, the fourth break moves firstVisible_ behind the first one, so one
// line leaves at the top. One line per call is enough because each revealed "CR" calls this.
void clMessage::ScrollAfterLineBreak() {
  int32_t breaks = 0;
  int32_t firstBreak = -1;
  for (int32_t i = firstVisible_; i < current_ && i < shownCount_; ++i) {
    if (shown_[static_cast<size_t>(i)] == "CR") {
      if (firstBreak < 0) firstBreak = i;
      ++breaks;
    }
  }
  if (breaks >= maxLines_ && firstBreak >= 0) firstVisible_ = firstBreak + 1;
}

// Handles the token at current_ when none of it has been revealed yet. True means that the command
// is used up and current_ has moved on. False means that the token now at current_ is to be
// revealed as text. Setting stop ends the current Update even when the delay would let the loop
// run on.
bool clMessage::RevealCommand(bool& stop) {
  std::string& token = shown_[static_cast<size_t>(current_)];
  const Word word = Classify(token);
  // Past the operands, never past the end of the message.
  auto skip = [this](int32_t n) { current_ = static_cast<int32_t>(std::min<int64_t>(int64_t{current_} + n, shownCount_)); };
  switch (word) {
    case Word::Text:
    case Word::Outline:
      return false;
    case Word::Cr:
      // Each break inside a list closes one option, and SELEND closes the last. "SELECT", "0",
      // "Yes", "CR", "No", "SELEND" counts 1 at the break and 2 at the end.
      if (state_ == kInList) ++optionCount_;
      skip(1);
      ScrollAfterLineBreak();
      // Because a break ends the Update, hurried text still appears line by line, at most one line
      // per call.
      stop = true;
      return true;
    case Word::Name:
    case Word::Item:
    case Word::Skill:
    case Word::Number:
    case Word::FNumber:
    case Word::CNumber: {
      if (current_ + 1 >= shownCount_) {
        skip(1);  // nothing to show
        return true;
      }
      // The operand names a scene variable, which is read once, when the reveal gets here. Its
      // text then replaces the operand in shown_, so a later change of the variable does not alter
      // what is on screen.
      const int32_t value = *gScene.GetVerPtr(GetNumber(current_ + 1));
      std::string& operand = shown_[static_cast<size_t>(current_ + 1)];
      char text[32];
      switch (word) {
        case Word::Name: operand.assign(gNameData.GetName(value)); break;
        case Word::Item: operand.assign(ItemData.GetName(value)); break;
        case Word::Skill: operand.assign(SkillData.GetName(value)); break;
        case Word::Number:
          std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
          operand.assign(text);
          break;
        case Word::FNumber:
          NumStr(value, "－０１２３４５６７８９", text, sizeof text);
          operand.assign(text);
          break;
        default:
          NumStr(value, "負零一二三四五六七八九", text, sizeof text);
          operand.assign(text);
          break;
      }
      // Update reveals the first character in this same pass, so revealPos_ is above 0 next time
      // and a name spelt like a command is not run as one.
      skip(1);
      return false;  // the operand is revealed as text from here
    }
    case Word::Select:
      // The starting option is taken as written, because the number of options is not known before
      // SELEND, where it is clamped.
      highlight_ = GetNumber(current_ + 1);
      state_ = kInList;
      optionCount_ = 0;
      listStart_ = current_;
      skip(2);
      return true;
    case Word::SelEnd:
      if (state_ != kInList) {
        AddLogLine("對話命令SELEND獨立存在", -1);
        // An empty token counts as text: it uses up one reveal step and draws nothing, so the
        // message carries on.
        token.clear();
        return false;
      }
      ++optionCount_;
      // This state halts the reveal. Tokens after SELEND wait until OnLButtonDown sets the state
      // back to kText.
      state_ = kChoosing;
      // optionCount_ is at least 1 here, so the bounds are in order. A start of 5 in a list of two
      // becomes 1.
      highlight_ = std::clamp(highlight_, 0, optionCount_ - 1);
      skip(1);
      stop = true;
      return true;
    case Word::Offset:
      if (current_ + 2 >= shownCount_) {
        AddLogLine("對話命令OFFSET之後參數不足", -1);
        token.clear();
        return false;
      }
      skip(3);
      return true;
    case Word::Cw:
      // While the text is being hurried the wait is passed over. Otherwise Update sees pause_ at
      // the top of its loop and counts pauseCounter_ down, one per call.
      if (normalSpeed_) {
        pause_ = 1;
        pauseCounter_ = pauseTime_;
      }
      skip(1);
      return true;
    case Word::Delay:
      // Update has already reloaded its counter with the old delay, so the new value counts from
      // the next reload.
      delay_ = GetNumber(current_ + 1);
      skip(2);
      return true;
    case Word::FColor:
    case Word::BColor:
    case Word::SColor:
      skip(2);
      return true;
    case Word::Display: {
      if (current_ + 1 >= shownCount_) {
        AddLogLine("對話命令DISPLAY之後無參數", -1);
        token.clear();
        return false;
      }
      std::string& style = shown_[static_cast<size_t>(current_ + 1)];
      if (style != "OUTLINE" && style != "OFFSET" && style != "FUZZY" && style != "DEFAULT") {
        AddLogLinef(-1, "對話命令DISPLAY之後無效參數:%s", style.c_str());
        // Written into the shown copy, so the drawing, which replays the token every frame, finds
        // a known style.
        style.assign("DEFAULT");
      }
      skip(2);
      return true;
    }
  }
  return false;
}

// One call is one tick. With a delay of 2 the counter goes 2, 1, 0 and one character appears every
// second call. With a delay of 0, or while hurrying, the loop runs on until a line break, a pause,
// the end of a list or the end of the text.
void clMessage::Update() {
  if (finished_) return;
  if (state_ != kChoosing) {
    if (!normalSpeed_) delayCounter_ = 1;
    for (;;) {
      if (pause_) {
        if (--pauseCounter_ <= 0) pause_ = 0;
        break;
      }
      // A DELAY operand can put the counter at INT32_MIN, where one more decrement would overflow.
      if (delayCounter_ > INT32_MIN) --delayCounter_;
      if (delayCounter_ > 0) break;
      delayCounter_ = normalSpeed_ ? delay_ : 0;
      // A positive delay allows one step per call; the character or command handled next is then
      // the last of this tick.
      const bool last = delayCounter_ > 0;
      if (current_ >= shownCount_) {
        if (state_ == kInList) AddLogLine("對話命令中遺漏選項命令'SELEND'", -1);
        break;
      }
      // Commands are recognised only at the start of a token. Past it, the token is already being
      // revealed as text.
      if (revealPos_ == 0) {
        bool stop = false;
        if (RevealCommand(stop)) {
          if (stop || last) break;
          continue;
        }
      }
      const std::string& token = shown_[static_cast<size_t>(current_)];
      const size_t pos = static_cast<size_t>(revealPos_);
      // A byte of 0x80 or more starts a two-byte character, and both bytes are revealed together
      // so that no half character is shown.
      revealPos_ += (pos < token.size() && static_cast<uint8_t>(token[pos]) >= 0x80) ? 2 : 1;
      if (static_cast<size_t>(revealPos_) >= token.size()) {
        ++current_;
        revealPos_ = 0;
        if (current_ >= shownCount_) break;
      }
      if (last) break;
    }
    // A pause on the last token keeps the window open until it runs out, and an open list keeps it
    // open until an option is taken.
    if (state_ != kChoosing && !pause_ && current_ >= shownCount_) finished_ = 1;
  }
  if (!finished_) {
    // Lock and wait are renewed in each Update while the window is open. The call that finishes
    // the message skips them, along with the covered screen's Update.
    gScene.LockInput();
    gSceEve.Wait();
    if (covered_ != nullptr) covered_->Update();
  }
}

void clMessage::EnterDrawList() {
  if (finished_) return;
  if (covered_ != nullptr) covered_->EnterDrawList();
  gEngine.AddDraw(this, kDepth);
}

void clMessage::PostUpdate() {
  if (!finished_) {
    if (covered_ != nullptr) covered_->PostUpdate();
    return;
  }
  pause_ = 0;
  normalSpeed_ = 1;
  // If something else has become the engine's process meanwhile, it stays, and the town is not
  // started from here.
  if (gEngine.GetProcess() == this && covered_ != nullptr) {
    gEngine.SetProcess(covered_);
    gCity.SetRunning(1);
  }
  face_.Free();
}

// Counts the options above the first visible line, which is one per "CR" between "SELECT" and
// firstVisible_. The result is 0 outside the choosing state or while "SELECT" itself is still in
// view.
int32_t clMessage::OptionsScrolledOff() const {
  if (state_ != kChoosing || listStart_ < 0 || listStart_ >= firstVisible_) return 0;
  int32_t n = 0;
  for (int32_t i = listStart_; i < firstVisible_ && i < shownCount_; ++i) {
    if (shown_[static_cast<size_t>(i)] == "CR") ++n;
  }
  return n;
}

// Changes the global font settings although the method is const; Draw saves the colours beforehand
// and puts them back.
void clMessage::ChooseLineColours(int32_t line) const {
  const bool selected = state_ == kChoosing && line == highlight_;
  gFontSettings.textColour = selected ? selTextColour_ : textColour_;
  gFontSettings.backColour = selected ? selBackColour_ : backColour_;
  gFontSettings.shadowColour = selected ? selShadowColour_ : shadowColour_;
}

// limit counts bytes, so a token still being revealed is drawn up to its cut. penX is moved along
// for the caller, which lets the next token join on the same line.
void clMessage::DrawTextToken(const std::string& token, size_t limit, int64_t& penX, int64_t penY) const {
  uint16_t* pixels = gScreen.GetPixels();
  const int32_t width = gScreen.GetWidth();
  const int32_t height = gScreen.GetHeight();
  limit = std::min(limit, token.size());
  for (size_t j = 0; j < limit;) {
    const uint8_t b = static_cast<uint8_t>(token[j]);
    if (b >= 0x80) {
      if (j + 1 < limit) {
        // The first byte is the low half of the glyph code: bytes 0xA4 0x40 give 0x40A4.
        const int32_t code = b + 256 * static_cast<uint8_t>(token[j + 1]);
        DrawFullGlyph(pixels, width, ClampPen(penX), ClampPen(penY), code, height);
      }
      penX += doubleAdvance_;
      j += 2;
    } else {
      // An underscore moves the pen without drawing, so it works as a visible-width space inside a
      // token.
      if (b != '_') DrawHalfGlyph(pixels, width, ClampPen(penX), ClampPen(penY), b, height);
      penX += singleAdvance_;
      ++j;
    }
  }
}

void clMessage::Draw() {
  const EffectParams params{};
  gComAni.DrawFrame(&gScreen, gSettings.tileWidth, gSettings.tileHeight, kWindowFrame, params, 0, false);
  if (face_.HasFile()) face_.DrawFrame(&gScreen, gSettings.tileWidth, gSettings.tileHeight, faceFrame_, params, 0, false);
  if (pause_) {
    // The second step keeps the remainder in 0 to 11 for a negative counter too: -1 gives 11.
    const int32_t blink = ((gFrameCount % 12) + 12) % 12;
    gWbar[2].DrawFrame(&gScreen, kPauseMarkX, kPauseMarkY, kPauseMarkFrame + blink, params, 0, false);
  }
  if (shownCount_ == 0 || gScreen.GetPixels() == nullptr || gScreen.GetBytesPerPixel() != 2) return;

  FontSettings& font = gFontSettings;
  // The font settings are shared with other screens, so what the commands below change is put back
  // at the end.
  const int32_t savedText = font.textColour, savedBack = font.backColour, savedShadow = font.shadowColour;
  const uint8_t savedOutline = font.outline, savedSmoothing = font.smoothing;
  font.textColour = textColour_;
  font.backColour = backColour_;
  font.shadowColour = shadowColour_;
  font.outline = outline_;
  font.smoothing = smoothing_;
  font.shadowX = shadowX_;  // left as set: the next screen sets its own
  font.shadowY = shadowY_;

  int64_t penX = originX_, penY = originY_;
  line_ = 0;
  // A list taller than the window: its first visible line is the option
  // after those scrolled off.
  const int32_t scrolled = OptionsScrolledOff();
  if (scrolled > 0) {
    line_ = scrolled;
    ChooseLineColours(line_);
  }
  // The token at current_ is left out here, since it may be only partly revealed; it is drawn
  // after the loop.
  const int32_t end = std::min(current_, shownCount_);
  for (int32_t i = firstVisible_; i < end; ++i) {
    const std::string& token = shown_[static_cast<size_t>(i)];
    const bool hasOperand = i + 1 < shownCount_;
    switch (Classify(token)) {
      case Word::Text:
        DrawTextToken(token, token.size(), penX, penY);
        break;
      case Word::Cr:
        penX = originX_;
        penY += lineHeight_;
        ++line_;
        // This also sets the base colours again, so a colour command lasts no longer than its
        // line. Outline, smoothing and shadow offset carry over.
        ChooseLineColours(line_);
        break;
      case Word::Name:
      case Word::Item:
      case Word::Skill:
      case Word::Number:
      case Word::FNumber:
      case Word::CNumber:
        // The operand holds the text; while it is still being revealed the
        // partial drawing below shows it.
        if (i + 1 < end) {
          ++i;
          DrawTextToken(shown_[static_cast<size_t>(i)], shown_[static_cast<size_t>(i)].size(), penX, penY);
        }
        break;
      case Word::Select:
        if (state_ == kChoosing) {
          // Counting restarts at "SELECT", so that line_ equals the option's index and can be
          // compared with highlight_.
          line_ = 0;
          ChooseLineColours(line_);
        }
        ++i;
        break;
      case Word::SelEnd:
      case Word::Cw:
        break;
      case Word::Offset:
        if (i + 2 < shownCount_) {
          font.shadowX = GetNumber(i + 1);
          font.shadowY = GetNumber(i + 2);
        }
        i += 2;
        break;
      case Word::Delay:
        ++i;
        break;
      case Word::FColor:
      case Word::BColor:
      case Word::SColor: {
        if (hasOperand) {
          const int32_t c = GetNumber(i + 1);
          const Word w = Classify(token);
          // A negative operand returns to the window's own colour.
          if (w == Word::FColor) font.textColour = c < 0 ? textColour_ : c;
          if (w == Word::BColor) font.backColour = c < 0 ? backColour_ : c;
          if (w == Word::SColor) font.shadowColour = c < 0 ? shadowColour_ : c;
        }
        ++i;
        break;
      }
      case Word::Display:
        if (hasOperand) {
          const std::string& style = shown_[static_cast<size_t>(i + 1)];
          if (style == "OUTLINE") {
            font.outline = 1;
            font.smoothing = 0;
          } else if (style == "OFFSET") {
            font.outline = 0;
            font.smoothing = 0;
          } else if (style == "FUZZY") {
            // The outline setting stays as the previous command left it.
            font.smoothing = 1;
          } else {
            font.outline = outline_;
            font.smoothing = smoothing_;
          }
        }
        ++i;
        break;
      case Word::Outline:
        font.outline = 1;
        break;
    }
  }
  if (current_ < shownCount_ && revealPos_ > 0) {
    const std::string& token = shown_[static_cast<size_t>(current_)];
    DrawTextToken(token, static_cast<size_t>(revealPos_), penX, penY);
  }

  font.textColour = savedText;
  font.backColour = savedBack;
  font.shadowColour = savedShadow;
  font.outline = savedOutline;
  font.smoothing = savedSmoothing;
}

// Must match the number of tokens that Draw steps over for each command, because ListTop relies on
// both walks breaking lines at the same tokens.
int32_t clMessage::DrawnOperands(Word word) {
  switch (word) {
    case Word::Name:
    case Word::Item:
    case Word::Skill:
    case Word::Number:
    case Word::FNumber:
    case Word::CNumber:
    case Word::Select:
    case Word::Delay:
    case Word::FColor:
    case Word::BColor:
    case Word::SColor:
    case Word::Display:
      return 1;
    case Word::Offset:
      return 2;
    default:
      return 0;
  }
}

int32_t clMessage::ListTop() const {
  const int32_t scrolled = OptionsScrolledOff();
  if (scrolled > 0) return originY_ - scrolled * lineHeight_;
  // The line on which the drawing puts "SELECT": the tokens are walked as the
  // drawing walks them, so a "CR" taken as a command's operand breaks no line.
  int32_t lines = 0;
  for (int32_t i = firstVisible_; i < listStart_ && i < shownCount_; ++i) {
    const Word word = Classify(shown_[static_cast<size_t>(i)]);
    if (word == Word::Cr) ++lines;
    i += DrawnOperands(word);
  }
  return originY_ + lines * lineHeight_;
}

// The covered screen receives the key as well. Outside a list, 13 and 32 act as the left button
// and 27 and 46 as the right. Inside a list the value from gKeyInput decides instead, and the
// highlight stops at both ends without wrapping.
void clMessage::OnKeyDown(int32_t key) {
  int32_t ring = clKeyInput::kNone;
  if (!finished_) ring = gKeyInput.GetKey();
  if (covered_ != nullptr) covered_->OnKeyDown(key);
  if (state_ != kChoosing) {
    if (key == 13 || key == 32) {
      OnLButtonDown(0, 0, 0);
    } else if (key == 27 || key == 46) {
      OnRButtonDown(0, 0, 0);
    }
    return;
  }
  if (ring == 1 || ring == 2) {
    if (highlight_ > 0) --highlight_;
  } else if (ring == 3 || ring == 4) {
    if (highlight_ < optionCount_ - 1) ++highlight_;
  } else if (ring == 13 || ring == 32) {
    OnLButtonDown(0, 0, 0);
  }
}

// Releasing the key ends the hurry, so text runs fast only while the key is held.
void clMessage::OnKeyUp(int32_t key) {
  if (key == 27 || key == 46) OnRButtonUp(0, 0, 0);
}

// Taking an option leaves highlight_ on it. current_ is already past SELEND, so the next Update
// goes on with the text behind the list, or finishes if there is none. Outside a list this just
// ends a pause.
void clMessage::OnLButtonDown(int32_t, int32_t, int32_t) {
  if (state_ == kChoosing) state_ = kText;
  pause_ = 0;
}

// Besides ending the current pause, the cleared normalSpeed_ makes later "CW" commands pass
// without a wait.
void clMessage::OnRButtonDown(int32_t, int32_t, int32_t) {
  pause_ = 0;
  normalSpeed_ = 0;
}

void clMessage::OnRButtonUp(int32_t, int32_t, int32_t) { normalSpeed_ = 1; }

void clMessage::OnMouseMove(int32_t, int32_t y, int32_t) {
  if (state_ != kChoosing) return;
  const int32_t lineHeight = std::max(lineHeight_, 1);
  const int64_t i = (int64_t{y} + gSettings.tileHeight - ListTop()) / lineHeight;
  if (i >= 0 && i < optionCount_) highlight_ = static_cast<int32_t>(i);
}
