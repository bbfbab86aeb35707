/*
 * Turns a picture into pixels in two steps: LcdGeometry lays out dots, cell gaps and labels in
 * units of one dot pitch and picks the largest whole pitch that fits the area, then PaintLcd fills
 * the rectangles this gives. DotAt inverts DotRect through the same Origin, Pitch and CellWidth,
 * so a change to the gap rule has to reach both. A geometry goes with the picture it was computed
 * from, since its labels hold indices into that picture's Symbols.
 */
#include "LcdPainter.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGlass(0xC4, 0xCF, 0xB0);
const QColor kLit(0x1F, 0x26, 0x1A);
const QColor kDark(0xB4, 0xC0, 0x9F);

constexpr int kMarginDots = 2;
constexpr double kLabelFontDots = 2.2;  // a label's height in dot pitches

// A gap is one dot wide and follows each full cell: with cellWidth 5, column 4 has no gap before
// it and column 5 has one. A cellWidth of 0 means no gaps.
int GapsBefore(int column, int cellWidth) { return cellWidth > 0 ? column / cellWidth : 0; }

// Columns - 1 leaves out a gap after the last cell: 10 columns in cells of 5 take 10 + 9 / 5 = 11
// slots.
int DotColumnsWide(const TLcdPicture& p) { return p.Columns + (p.CellWidth > 0 ? (p.Columns - 1) / p.CellWidth : 0); }

QFont LabelFont(double pixels)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // QFont takes only pixel sizes above zero, hence the lower bound of 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    font.setBold(true);
    return font;
}

// Labels flow in rows as wide as the dots, laid out at a pitch of 10 pixels and scaled from there.
std::vector<TLcdGeometry::TLabel> LabelsAtPitch10(const TLcdPicture& p)
{
    constexpr double pitch = 10.0;
    std::vector<TLcdGeometry::TLabel> labels;
    const QFontMetricsF metrics(LabelFont(kLabelFontDots * pitch));
    const double right = DotColumnsWide(p) * pitch, space = 1.5 * pitch;
    double x = 0, y = 0;
    for (std::size_t i = 0; i < p.Symbols.size(); ++i) {
        const double width = metrics.horizontalAdvance(QString::fromStdString(p.Symbols[i].Symbol->Name));
        // The test for x > 0 keeps a label wider than a whole row from leaving an empty row above
        // it.
        if (x > 0 && x + width > right) {
            x = 0;
            y += metrics.height();
        }
        labels.push_back({QRectF(x, y, width, metrics.height()), i});
        x += width + space;
    }
    return labels;
}

// The LCD's size in dot pitches: the dots with their gaps, the label rows and the margins.
QSizeF SizeInDots(const TLcdPicture& p, const std::vector<TLcdGeometry::TLabel>& labels)
{
    // The last label lies in the lowest row, so its bottom is the height of all rows. At pitch 10
    // a bottom of 52 makes 6 dots, and one more separates the labels from the dots.
    const double labelDots = labels.empty() ? 0.0 : std::ceil(labels.back().Box.bottom() / 10.0) + 1.0;
    return QSizeF(DotColumnsWide(p) + 2 * kMarginDots, p.Rows + 2 * kMarginDots + labelDots);
}

}  // namespace

QRectF TLcdGeometry::DotRect(int column, int row) const
{
    const double x = Origin.x() + (column + GapsBefore(column, CellWidth)) * Pitch;
    const double y = Origin.y() + row * Pitch;
    // A lit dot leaves a thin line of glass to the next one once there is room for it.
    const double size = Pitch >= 3 ? Pitch - 1 : Pitch;
    return QRectF(x, y, size, size);
}

std::optional<std::pair<int, int>> TLcdGeometry::DotAt(QPointF point) const
{
    const double fx = (point.x() - Origin.x()) / Pitch, fy = (point.y() - Origin.y()) / Pitch;
    // Tested before the casts, which round towards zero and would take a point just left of or
    // above the dots for column or row 0.
    if (fx < 0 || fy < 0) return std::nullopt;
    const int slot = static_cast<int>(fx), row = static_cast<int>(fy);
    if (row >= Rows) return std::nullopt;
    // Slot k holds a column or, after every CellWidth columns, a gap.
    int column = slot;
    if (CellWidth > 0) {
        // With CellWidth 5, slot 5 is a gap, and slot 6 is column 6 - 6 / 6 = 5.
        if (slot % (CellWidth + 1) == CellWidth) return std::nullopt;
        column = slot - slot / (CellWidth + 1);
    }
    if (column >= Columns) return std::nullopt;
    return std::pair{column, row};
}

TLcdGeometry LcdGeometry(const TLcdPicture& p, QSizeF area)
{
    TLcdGeometry g;
    g.CellWidth = p.CellWidth;
    g.Columns = p.Columns;
    g.Rows = p.Rows;
    const std::vector<TLcdGeometry::TLabel> labels = LabelsAtPitch10(p);
    const QSizeF dots = SizeInDots(p, labels);
    // The tighter direction decides: 100 by 12 dots in 400 by 60 pixels give min(4, 5) = 4. An
    // area too small for the picture still gets pitch 1, so the glass then reaches beyond it.
    g.Pitch = std::max(1, static_cast<int>(std::floor(std::min(area.width() / dots.width(), area.height() / dots.height()))));
    const QSizeF size = dots * g.Pitch;
    // Centred in the area, on whole pixels.
    const QPointF corner(std::floor((area.width() - size.width()) / 2), std::floor((area.height() - size.height()) / 2));
    g.Glass = QRectF(corner, size);
    g.FontPixels = kLabelFontDots * g.Pitch;
    // The labels are scaled rather than measured again, so their row breaks stay the ones
    // SizeInDots counted, whatever the pitch.
    const double scale = g.Pitch / 10.0;
    const QPointF labelCorner = corner + QPointF(kMarginDots * g.Pitch, kMarginDots * g.Pitch);
    for (const auto& label : labels)
        g.Labels.push_back({QRectF(labelCorner + label.Box.topLeft() * scale, label.Box.size() * scale), label.Symbol});
    // Counted up from the bottom margin, which puts the dots below the label rows without needing
    // their height here.
    g.Origin = corner + QPointF(kMarginDots * g.Pitch, (dots.height() - kMarginDots - p.Rows) * g.Pitch);
    return g;
}

void PaintLcd(QPainter& painter, const TLcdGeometry& g, const TLcdPicture& p)
{
    // Pen, brush, font and render hints all change below; the caller gets its own back at restore.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.fillRect(g.Glass, kGlass);
    // Whole-pixel rectangles in two batches: the raster engine fills them without blending edges.
    std::vector<QRect> lit, dark;
    lit.reserve(p.Dots.size());
    dark.reserve(p.Dots.size());
    for (int row = 0; row < p.Rows; ++row)
        for (int column = 0; column < p.Columns; ++column)
            (p.Dot(column, row) ? lit : dark).push_back(g.DotRect(column, row).toRect());
    painter.setBrush(kDark);
    painter.drawRects(dark.data(), static_cast<int>(dark.size()));
    painter.setBrush(kLit);
    painter.drawRects(lit.data(), static_cast<int>(lit.size()));
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(LabelFont(g.FontPixels));
    for (const auto& label : g.Labels) {
        const auto& state = p.Symbols[label.Symbol];
        painter.setPen(state.Lit ? kLit : kDark);
        painter.drawText(label.Box, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(state.Symbol->Name));
    }
    painter.restore();
}

QImage LcdImage(const TLcdPicture& picture, int pitch)
{
    const QSizeF dots = SizeInDots(picture, LabelsAtPitch10(picture));
    // SizeInDots gives whole numbers, so LcdGeometry divides this size back to the same pitch and
    // the glass fills the image from corner to corner.
    const QSize size(static_cast<int>(std::ceil(dots.width() * pitch)), static_cast<int>(std::ceil(dots.height() * pitch)));
    QImage image(size, QImage::Format_RGB32);
    image.fill(kGlass);
    QPainter painter(&image);
    PaintLcd(painter, LcdGeometry(picture, QSizeF(size)), picture);
    return image;
}
