// The message window: every message of the current town or battle map, read
// from its text file, and the window that reveals one of them letter by
// letter over the screen that asked for it, with a portrait, pauses, option
// lists and inline commands. One program-wide object, gMessage.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ani.h"
#include "engine/process.h"
#include "engine/types.h"

class clMessage : public clProcess {
 public:
  static constexpr int32_t kMaxTokens = 256;      // tokens of one message
  static constexpr int32_t kMaxTokenBytes = 255;  // longer tokens are cut on a character boundary
  static constexpr int32_t kPauseTime = 150;      // frames a "CW" waits
  static constexpr int32_t kDepth = 10000000;     // draw-list depth of the window
  static constexpr int32_t kNumStrBytes = 23;     // room for NumStr's longest text

  // Reveal states.
  static constexpr int32_t kText = 0, kInList = 1, kChoosing = 2;

  clMessage();
  ~clMessage() override;
  clMessage(const clMessage&) = delete;
  clMessage& operator=(const clMessage&) = delete;

  // ---- Loading and texts
  // Reads "<name>" of the folder (a town's "City%02d.txt" or a map's
  // "Map%02d.txt") and sets the window defaults. False for a missing file
  // (no log line) or a message of more than 256 tokens (logged; nothing is
  // kept).
  bool Load(const char* folder, const char* name);
  // The reading of Load over the text's bytes.
  bool LoadFrom(ByteSpan text);
  int32_t GetMessageCount() const { return static_cast<int32_t>(messages_.size()); }
  // Message n as one plain text into buffer (capacity bytes with the
  // terminator): tokens joined, "CR" as bytes 10 and 13, "_" as a blank; a bad
  // number writes its complaint into the buffer. Cut on a character boundary.
  void GetText(int32_t n, char* buffer, size_t capacity) const;
  // The value of the number operand at token i of the shown message; 0 (and
  // a log line) beyond the message or for a token that is not a number.
  int32_t GetNumber(int32_t i) const;
  // value written with a table of eleven double-byte glyphs (minus, then 0-9),
  // digit by digit, into out (capacity bytes with the terminator). A table of
  // fewer than 22 bytes logs a line and gives an empty text.
  static void NumStr(int32_t value, const char* table, char* out, size_t capacity);

  // ---- Settings (the town and map loaders set these after Load)
  void SetPos(int32_t x, int32_t y) { originX_ = x; originY_ = y; }
  void SetColors(int32_t text, int32_t back, int32_t shadow) { textColour_ = text; backColour_ = back; shadowColour_ = shadow; }
  void SetSelectColors(int32_t text, int32_t back, int32_t shadow) {
    selTextColour_ = text; selBackColour_ = back; selShadowColour_ = shadow;
  }
  void SetMetrics(int32_t single, int32_t dbl, int32_t line) { singleAdvance_ = single; doubleAdvance_ = dbl; lineHeight_ = line; }
  // Taken only for n > 1.
  void SetMaxLines(int32_t n) { if (n > 1) maxLines_ = n; }

  // ---- Showing
  // Starts message n (or appends it, when it begins with "CONTINUE") over the
  // covered screen and makes the window current; the first caller after a
  // load keeps the window.
  void Show(int32_t n, clProcess* covered);
  // Loads "Face%03d.sf2" of the "Face" folder as the portrait of the next
  // message (freed when the window hands back). False when missing.
  bool LoadFace(int32_t face, int32_t frame);
  // The highlighted option of the last list, from 0.
  int32_t GetSelect() const { return highlight_; }
  void SetFinished(uint8_t finished) { finished_ = finished; }
  bool IsFinished() const { return finished_ != 0; }

  // ---- Screen
  void Release() override;
  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;
  void Draw() override;
  void OnKeyDown(int32_t key) override;
  void OnKeyUp(int32_t key) override;
  void OnLButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonDown(int32_t x, int32_t y, int32_t flags) override;
  void OnRButtonUp(int32_t x, int32_t y, int32_t flags) override;
  void OnMouseMove(int32_t x, int32_t y, int32_t flags) override;

  // ---- Reading the state (tests and the screens that wait on the window)
  int32_t GetTokenCount(int32_t n) const;
  // Token i of message n; empty when out of range.
  const std::string& GetToken(int32_t n, int32_t i) const;
  int32_t GetShownCount() const { return shownCount_; }
  const std::string& GetShownToken(int32_t i) const;
  int32_t GetFirstVisible() const { return firstVisible_; }
  int32_t GetCurrentToken() const { return current_; }
  int32_t GetRevealPos() const { return revealPos_; }
  int32_t GetState() const { return state_; }
  int32_t GetOptionCount() const { return optionCount_; }
  int32_t GetDelay() const { return delay_; }
  int32_t GetMaxLines() const { return maxLines_; }
  bool IsPausing() const { return pause_ != 0; }
  bool IsFastForward() const { return normalSpeed_ == 0; }
  clProcess* GetCovered() const { return covered_; }
  bool HasFace() const { return face_.HasFile(); }

  // Tests: back to the state of program start.
  void Reset();

 private:
  enum class Word : uint8_t {
    Text, Cr, Name, Item, Skill, Number, FNumber, CNumber, Select, SelEnd, Offset, Cw, Delay,
    FColor, BColor, SColor, Display, Outline
  };
  static Word Classify(const std::string& token);
  // The tokens after a command word that the drawing passes over as its
  // operands (a value command's operand being revealed text).
  static int32_t DrawnOperands(Word word);

  void ClearShown();
  // The reveal's handling of a command at the current token's start. Returns
  // true when the token was consumed as a command; stop is set when the frame
  // ends there ("CR", "SELEND").
  bool RevealCommand(bool& stop);
  void ScrollAfterLineBreak();
  // Draws bytes [0, limit) of a text token at the pen.
  void DrawTextToken(const std::string& token, size_t limit, int64_t& penX, int64_t penY) const;
  void ChooseLineColours(int32_t line) const;
  // Where the list being chosen begins relative to the first visible token:
  // the options scrolled off above it (0 when the list starts on screen).
  int32_t OptionsScrolledOff() const;
  // The work-image y of the list's first option line (above the origin when
  // options have scrolled off).
  int32_t ListTop() const;

  clProcess* covered_ = nullptr;
  std::vector<std::vector<std::string>> messages_;
  std::vector<std::string> shown_;  // never shrinks, so a new message reuses the strings
  int32_t shownCount_ = 0;
  clAni face_;
  int32_t faceFrame_ = 0;
  int32_t originX_ = 0, originY_ = 0;
  int32_t maxLines_ = 4;
  int32_t firstVisible_ = 0, current_ = 0, revealPos_ = 0;
  int32_t defaultDelay_ = 1, delay_ = 1, delayCounter_ = 0;
  int32_t pauseTime_ = kPauseTime, pauseCounter_ = 0;
  int32_t textColour_ = 0x7FFF, backColour_ = 0, shadowColour_ = 1;
  uint8_t outline_ = 0, smoothing_ = 0;
  int32_t singleAdvance_ = 14, doubleAdvance_ = 24, lineHeight_ = 24;
  int32_t shadowX_ = 1, shadowY_ = 0;
  uint8_t finished_ = 1, pause_ = 0, normalSpeed_ = 1;
  int32_t state_ = kText;
  int32_t highlight_ = 0, optionCount_ = 0, line_ = 0;
  int32_t listStart_ = -1;  // token of the "SELECT" that opened the current list
  int32_t selTextColour_ = 0, selBackColour_ = 0, selShadowColour_ = 1;
};

extern clMessage gMessage;
