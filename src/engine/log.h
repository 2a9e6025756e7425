// The on-screen message log: 20 lines of up to 99 bytes of Big5 text.
#pragma once
#include <array>
#include <cstdint>
#include <string>

class clImage;

constexpr int kLogLines = 20;
constexpr int kLogLineBytes = 100;  // 99 bytes of text and a terminator

extern std::array<std::array<char, kLogLineBytes>, kLogLines> gLogLines;

// Line 0-19 replaces that line; any other number pushes the text in as the
// newest line 0. Texts are cut at 99 bytes on a character boundary.
void AddLogLine(const char* text, int line);
// printf-style convenience; the format is always one of the program's own.
void AddLogLinef(int line, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ClearLog();
std::string GetLogLine(int line);
// Draws line 0-19 into the image at (x, y) with the current font settings,
// as DrawText does; an unchanged line is copied from its prepared picture.
void DrawLogLine(clImage* dst, int line, int32_t x, int32_t y);
