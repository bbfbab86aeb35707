// What the widget tests share: keys and text go to whatever has the focus, as a keyboard's would,
// files are read and written whole, and a window runs in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>

#include "AltCmbGrid.h"
#include "frmuMain.h"
#include "uTrainer.h"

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

// Waits, events going on meanwhile, until cond holds; a wait that runs out fails the test. (Qt's
// QTRY_ macros only return from the function when they run out, which GoogleTest counts as passed.)
// Like ASSERT_TRUE it returns from the function, which must return void.
inline constexpr int kWaitMilliseconds = 5000;
#define ASSERT_EVENTUALLY(cond)                                                                       \
    ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(cond); }, kWaitMilliseconds))          \
        << "still false after " << kWaitMilliseconds << " ms: " #cond
// The same for actual == expected, with both values shown when the wait runs out.
#define ASSERT_EVENTUALLY_EQ(actual, expected)                                                        \
    do {                                                                                              \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, kWaitMilliseconds);             \
        ASSERT_EQ(actual, expected) << "still different after " << kWaitMilliseconds << " ms";        \
    } while (false)

// Answers every message box while it lives and keeps their texts. With leaveQuestions, a box that
// offers Discard (the question about unsaved changes) is left for the test to answer.
struct TMessageBoxes {
    QStringList Texts;
    QTimer Timer;
    explicit TMessageBoxes(bool leaveQuestions = false)
    {
        Timer.setInterval(10);
        QObject::connect(&Timer, &QTimer::timeout, [this, leaveQuestions] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || (leaveQuestions && box->button(QMessageBox::Discard))) return;
            Texts << box->text();
            box->accept();
        });
        Timer.start();
    }
};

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

// A trainer and its window on a machine of their own, working in a fresh folder per test; Start makes
// (or makes anew) the window from the settings file there.
class TWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("kelvane_" + std::string(test->test_suite_name()) + "_" + std::to_string(::getpid()) + "_" + test->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);  // a relative ROM name is taken from here
        settings = dir / "kelvane.env";
    }

    void TearDown() override
    {
        window.reset();
        trainer.reset();
        std::filesystem::current_path(oldCwd);
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
    }

    void Start()
    {
        window.reset();
        trainer = std::make_unique<TTrainer>(*Machine, settings);
        window = std::make_unique<TfrmMain>(*trainer);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    TAltComboGrid& Worksheet() { return *window->cbgAssembler; }

    std::filesystem::path dir, oldCwd, settings;
    std::unique_ptr<TSC61860> Machine = std::make_unique<TSC61860>();
    std::unique_ptr<TTrainer> trainer;
    std::unique_ptr<TfrmMain> window;
};
