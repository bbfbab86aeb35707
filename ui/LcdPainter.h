// The LCD drawn with Qt: dots in the LCD's colours with the gaps between character cells and the
// status symbols as labels, lit or dark. The window's LCD panel and the command-line tool's PNG
// picture both paint through here, so they show the same.
#pragma once

#include "LcdPicture.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <utility>
#include <vector>

class QPainter;

// Where everything goes for a picture fitted into an area: whole pixels a dot, so that it stays crisp.
struct TLcdGeometry {
    int Pitch = 1;      // pixels from one dot to the next
    QPointF Origin;     // top left of dot (0, 0)
    int CellWidth = 0;  // from the picture
    int Columns = 0, Rows = 0;
    struct TLabel {
        QRectF Box;
        std::size_t Symbol;  // index into the picture's symbols
    };
    std::vector<TLabel> Labels;
    double FontPixels = 1;
    QRectF Glass;       // the whole LCD, margins and labels included

    QRectF DotRect(int column, int row) const;
    // The dot under a point, gaps and margins excluded.
    std::optional<std::pair<int, int>> DotAt(QPointF point) const;
};

TLcdGeometry LcdGeometry(const TLcdPicture& picture, QSizeF area);
void PaintLcd(QPainter& painter, const TLcdGeometry& geometry, const TLcdPicture& picture);
// The picture on its own at pitch pixels a dot.
QImage LcdImage(const TLcdPicture& picture, int pitch = 4);
