/*
 * Picks fonts by what the system has installed and sets one dark style, palette and default font
 * for the whole application. Each font function looks its family up on the first call and reuses
 * it, while the size is taken anew on each call. The font database needs a running QApplication,
 * so none of the fonts may be asked for before it exists.
 */
#include "uTheme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>

namespace {
QString FirstInstalled(std::initializer_list<const char*> families, QFontDatabase::SystemFont fallback)
{
    // The order of the list is the order of preference; the system font is used only when no
    // family matches.
    for (const char* family : families)
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) return QString::fromLatin1(family);
    return QFontDatabase::systemFont(fallback).family();
}
}  // namespace

QFont UiFont(qreal pointSize)
{
    static const QString family = FirstInstalled({"Segoe UI", "DejaVu Sans"}, QFontDatabase::GeneralFont);
    QFont font(family);
    font.setPointSizeF(pointSize);
    return font;
}

QFont MonoFont(qreal pointSize)
{
    static const QString family = FirstInstalled({"Consolas", "DejaVu Sans Mono"}, QFontDatabase::FixedFont);
    QFont font(family);
    font.setPointSizeF(pointSize);
    // The hint steers Qt to another fixed-width font should the family not be matched.
    font.setStyleHint(QFont::Monospace);
    return font;
}

void ApplyDarkTheme(QApplication& app)
{
    // Fusion draws its controls from the palette, whereas native styles may ignore parts of it.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QColor window(0x20, 0x20, 0x20), base(0x2B, 0x2B, 0x2B), text(0xF0, 0xF0, 0xF0),
        button(0x37, 0x37, 0x37), accent(0x4C, 0xC2, 0xFF), disabled(0x80, 0x80, 0x80);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x00, 0x5A, 0x9E));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent);
    // setColor without a group writes all groups, so the greys for disabled text must come after
    // the colours above or be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    app.setPalette(p);
    app.setFont(UiFont(9));
}

QColor ChangedCellColor() { return QColor(0x7A, 0x4A, 0x00); }
