// What the widget tests share: keys and text go to whatever has the focus, as a keyboard's would,
// and files are read and written whole.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline QWidget* Focused() { return QApplication::focusWidget(); }

inline void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ASSERT_NE(Focused(), nullptr);
    QTest::keyClick(Focused(), static_cast<Qt::Key>(key), modifiers);
}

// Each character goes to whatever has the focus at that moment.
inline void Type(const QString& text)
{
    for (const QChar c : text) {
        ASSERT_NE(Focused(), nullptr);
        QTest::keyClicks(Focused(), QString(c));
    }
}
