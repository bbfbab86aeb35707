// Message boxes lay out all of their text at once, and a text from outside (a file name from the
// settings file, a line of a source file) may be of any length. It is shown shortened; the whole
// of it, up to kMaxMessageDetails characters, goes into the box's details.
#pragma once

#include <QString>

class QMessageBox;

inline constexpr int kMaxMessageLines = 20;
inline constexpr int kMaxMessageLineLength = 300;
inline constexpr int kMaxMessageDetails = 65536;

struct TShortenedMessage {
    QString Shown;    // at most kMaxMessageLines lines of at most kMaxMessageLineLength characters
    QString Details;  // the whole text when something was left out, empty otherwise
};

// A long line keeps its start and its end around "…", as a long path keeps its file name.
TShortenedMessage ShortenMessage(const QString& text);

// Sets the box's text and, when the text was shortened, its details.
void SetMessageText(QMessageBox& box, const QString& text);
