// Putting text on the system clipboard, with retries while another program holds it.
#pragma once

#include <QString>

#include <functional>
#include <string>

class TAltComboGrid;

// Tries to put text (UTF-8) on the clipboard up to attempts times; after every busy attempt,
// the last included, it waits 250 ms. False when every attempt found the clipboard busy.
bool SetClipboardText(const std::string& text, unsigned attempts);

// Copies every cell of the grid (see GridClipboardText) with 10 attempts; a busy clipboard
// drops the copy silently.
void CopyGridToClipboard(const TAltComboGrid& grid);

// The clipboard write (false: clipboard busy) and the wait between attempts can be replaced, so
// that a busy clipboard can be played; an empty function restores the system's.
void SetClipboardWriter(std::function<bool(const QString&)> writer);
void SetClipboardSleeper(std::function<void(int ms)> sleeper);
