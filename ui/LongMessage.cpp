/*
 * Shortens a message first by its number of lines and then by the length of each, and keeps the
 * original text, up to a limit of its own, for the details.
 */
#include "LongMessage.h"

#include <QMessageBox>
#include <QStringList>

TShortenedMessage ShortenMessage(const QString& text)
{
    TShortenedMessage result;
    QStringList lines = text.split(QLatin1Char('\n'));
    bool cut = false;
    if (lines.size() > kMaxMessageLines) {
        // The note takes the last line allowed, so 25 lines show as 19 and "(6 more lines)".
        const qsizetype more = lines.size() - (kMaxMessageLines - 1);
        lines = lines.mid(0, kMaxMessageLines - 1);
        lines << QStringLiteral("(%1 more lines)").arg(more);
        cut = true;
    }
    for (QString& line : lines) {
        if (line.size() <= kMaxMessageLineLength) continue;
        // (300 - 1) / 2 = 149 characters from each end and the ellipsis make 299, within the
        // limit.
        const int half = (kMaxMessageLineLength - 1) / 2;
        line = line.left(half) + QChar(0x2026) + line.right(half);
        cut = true;
    }
    result.Shown = lines.join(QLatin1Char('\n'));
    if (cut) {
        result.Details = text.left(kMaxMessageDetails);
        if (text.size() > kMaxMessageDetails)
            result.Details += QStringLiteral("\n(%1 more characters)").arg(text.size() - kMaxMessageDetails);
    }
    return result;
}

void SetMessageText(QMessageBox& box, const QString& text)
{
    const TShortenedMessage message = ShortenMessage(text);
    // Plain text: a file name with "<" in it is no markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(message.Shown);
    // Set even when empty, so that a reused box does not keep the details of an earlier text.
    box.setDetailedText(message.Details);
}
