// The town: one long-lived screen, gCity, that runs a compiled town script
// ("City%02d.dat", up to 16 scenes of command lines) and holds the party of
// up to 50 members between battles. The script runs line after line inside
// the frame until a command hands the play to another screen (a message, a
// menu, a tint, a movie, a battle); that screen gives it back by making the
// town current again, and the next line runs in that frame's Update.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "battle/party.h"
#include "data/icon.h"
#include "engine/process.h"
#include "engine/sprite.h"
#include "engine/types.h"

class clCity : public clProcess, public PartyList {
 public:
  static constexpr int32_t kScenes = 16;
  static constexpr int32_t kMaxOptions = 16;
  static constexpr int32_t kNameBytes = 17;   // name and text fields of a line
  static constexpr int32_t kMaxMembers = 50;
  static constexpr int32_t kLastOpcode = 38;
  // Lines run in one frame before the script yields to the next frame.
  static constexpr int32_t kLinesPerFrame = 10000;
  // Background and music lines run in one frame before the script yields:
  // each looks its file up on the disk, so a scene that loops over them
  // would otherwise spend the frame searching folders.
  static constexpr int32_t kFileLinesPerFrame = 16;
  static constexpr int32_t kMessageDepth = 10000000;

  clCity();
  ~clCity() override = default;
  clCity(const clCity&) = delete;
  clCity& operator=(const clCity&) = delete;

  // ---- Loading (city.cpp)
  // Town n ("City%02d.dat" and its texts "City%02d.txt"); 0 opens the title
  // screen. A failed load leaves the current screen as it was.
  void LoadCity(int32_t n);
  void EnterScene(int32_t scene);
  int32_t GetTownNumber() const { return townNumber_; }

  // ---- The script (city_script.cpp)
  void RunScript();
  // Pauses (0) and resumes (1) the script.
  void SetRunning(uint8_t running) { running_ = running; }
  uint8_t IsRunning() const { return running_; }
  bool IsActive() const { return optionLevel_ == 1 && ifLevel_ == 1 && answerLevel_ == 1; }
  int32_t GetOptionCount() const { return optionCount_; }
  const char* GetOptionText(int32_t i) const;
  // Where the option menu writes the chosen row (-1: cancelled).
  int32_t* GetChosenOptionField() { return &chosenOption_; }
  int32_t GetChosenOption() const { return chosenOption_; }

  // ---- State, for the screens above the town and for tests
  bool HasScript() const { return script_ != nullptr; }
  int32_t GetScene() const { return scene_; }
  int32_t GetLine() const { return line_; }
  int32_t GetLineCount() const { return lineCount_; }
  uint8_t GetOptionLevel() const { return optionLevel_; }
  uint8_t GetIfLevel() const { return ifLevel_; }
  uint8_t GetAnswerLevel() const { return answerLevel_; }
  uint8_t GetKeepMessage() const { return keepMessage_; }
  clSprite& GetBackground() { return background_; }
  int32_t GetOptionNumber(int32_t row) const;

  // ---- The party (city_party.cpp)
  int32_t GetIconCount() override { return memberCount_; }
  // Member n; out of range logs and gives member 0.
  clIcon* GetIcon(int32_t n) override;
  // The first member with that person id, or null.
  clIcon* FindIcon(int32_t personId) override;
  int32_t FindIconIndex(int32_t personId) const;
  void AddIcon(const clIcon& icon);
  // Opcode 23's record: i16 base character at 4, i8 level at 6, three i16 items at 7, 9, 11.
  void JoinIcon(int32_t base, int32_t level, const std::array<int32_t, 3>& items);
  bool CmpItem(int32_t item, int32_t negate) const;
  void TakeItem(int32_t item);
  void AddItem(int32_t item);
  // Load screens set the count after filling the members.
  void SetIconCount(int32_t n);
  // No member any more, as at the program's start.
  void ClearParty();

  // ---- The saved game (city_data.cpp): town number, party, campaign record
  // and story flags, 887 + 610 N bytes (battle/saved_game.h).
  int32_t GetDataSize() const;
  // Stores the current scene in the campaign record, then writes the record
  // into out (resized to GetDataSize()).
  void SaveData(Bytes& out);
  // Whether file is exactly one sound record whose town is one to resume in
  // (saved_game::TownStands: not the title's 0, script and texts present);
  // nothing changes.
  static bool CheckData(ByteSpan file);
  // Party, campaign record and flags from a checked record (the town number
  // is not read).
  void RestoreData(ByteSpan record);
  // The town number a resumed battle was left from, kept without loading
  // the town.
  void KeepTownNumber(int32_t town) { townNumber_ = town; }
  // Loads the record's town, then restores the record and enters its saved
  // scene. False, with nothing changed, when the record fails CheckData or the
  // town does not load.
  bool LoadData(ByteSpan record);

  // ---- Screen
  void Release() override;
  void Update() override;
  void EnterDrawList() override;
  void PostUpdate() override;

  // Tests: the program-start state (no town, empty party).
  void Reset();

 private:
  // One fetched line: its bytes from the opcode on, checked to hold every operand.
  struct Line {
    const uint8_t* p = nullptr;
    size_t size = 0;
    uint32_t op = 0;
  };
  bool NextLine(Line& out);
  // Runs one active line; false when the loop must end (the command stopped it).
  bool RunLine(const Line& line);
  void Option(int32_t n);
  void SetBackground(const Line& line);
  void SetFlag(const Line& line);
  bool CmpMoney(int32_t op, int32_t value) const;
  bool CmpVariable(int32_t variable, int32_t op, int32_t value) const;
  bool CmpFlag(const Line& line) const;
  // The option number of the row the menu wrote (-1 for a cancel or a row
  // that was not shown).
  int32_t ChosenNumber() const;

  std::shared_ptr<const Bytes> script_;
  clSprite background_;
  int32_t scene_ = 0;
  int32_t line_ = 0;
  int32_t lineCount_ = 0;
  uint8_t running_ = 0;
  uint8_t optionLevel_ = 1, ifLevel_ = 1, answerLevel_ = 1;
  int32_t viewX_ = 0, viewY_ = 0;
  std::array<std::array<char, kNameBytes>, kMaxOptions> optionTexts_{};
  int32_t chosenOption_ = 0;
  int32_t optionCount_ = 0;
  std::array<int32_t, kMaxOptions> optionNumbers_{};
  std::array<clIcon, kMaxMembers> party_;
  int32_t memberCount_ = 0;
  int32_t townNumber_ = 0;
  uint8_t keepMessage_ = 0;
};

extern clCity gCity;

class SavedGameHost;
// The town's saved game and party as the battle saves take them.
SavedGameHost& TownSaves();
// Fills the battle scene's save entries with the battle saves over the town.
void InstallBattleSaves();

// Where a line's operands end (the opcode's four bytes included), by opcode;
// 0 for opcode 37, whose name runs to its zero, and for unknown opcodes.
size_t TownLineSize(uint32_t opcode);
