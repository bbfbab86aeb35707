// The LCD panel: the model's display RAM drawn as its dot-matrix LCD. It shows a picture the window
// gives it; a dot under the mouse tells its address and bit, a click on one asks for that byte.
#pragma once

#include "LcdPainter.h"

#include <QWidget>

#include <cstdint>
#include <functional>

struct TSC61860;

class TLcdPanel : public QWidget {
    Q_OBJECT

public:
    explicit TLcdPanel(QWidget* parent = nullptr);

    // Repaints only when the picture changed.
    void ShowMachine(const TMachineModel& model, const TSC61860& machine);
    const TLcdPicture& Picture() const { return FPicture; }
    const TLcdGeometry& Geometry() const { return FGeometry; }
    // "F803 bit 2" for the dot at a point of the panel, empty elsewhere.
    QString DotText(QPointF point) const;

    std::function<void(std::uint16_t address)> OnDotClicked;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const TMachineModel* FModel = nullptr;
    TLcdPicture FPicture;
    TLcdGeometry FGeometry;
};
