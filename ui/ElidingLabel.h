// A status-bar text that never widens its window: what does not fit ends in "…", and the whole
// text shows as its tooltip.
#pragma once

#include <QLabel>

class TElidingLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override;
    // Whether text() is shown whole at the label's present width.
    bool ShowsWholeText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};
