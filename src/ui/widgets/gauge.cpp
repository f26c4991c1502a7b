/*
 * Keeps progress within its range and draws it as a bar with a percentage. Both setters take the
 * percentage before the change and hand it to Changed, which repaints only if the new one differs,
 * so steps that leave the figure alone cost no painting.
 */
#include "ui/widgets/gauge.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace widgets {

TGauge::TGauge(QWidget* parent, const QString& name) : QWidget(parent) { setObjectName(name); }

void TGauge::SetMaxValue(int value) {
    const int before = PercentDone();
    // A maximum below the minimum is raised to it, since std::clamp needs its bounds in order; the
    // range is then empty.
    max_ = std::max(value, min_);
    progress_ = std::clamp(progress_, min_, max_);
    Changed(before);
}

void TGauge::SetProgress(int value) {
    const int before = PercentDone();
    progress_ = std::clamp(value, min_, max_);
    Changed(before);
}

int TGauge::PercentDone() const {
    const std::int64_t range = static_cast<std::int64_t>(max_) - min_;
    if (range <= 0) return 0;
    // Multiplying before dividing keeps the fraction, and 64 bits keep the product from
    // overflowing: 199 of 200 gives 19900 / 200 = 99.
    return static_cast<int>((static_cast<std::int64_t>(progress_) - min_) * 100 / range);
}

QString TGauge::PercentText() const { return QString::number(PercentDone()) + QLatin1Char('%'); }

void TGauge::Changed(int percentBefore) {
    if (PercentDone() != percentBefore) repaint();
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(ForeColor);
    painter.drawRect(0, 0, width() - 1, height() - 1);  // single border
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    const std::int64_t range = static_cast<std::int64_t>(max_) - min_;
    // At 50 of 100 an inner width of 198 fills 99 pixels and leaves 99 for the ground.
    const int filled =
        range <= 0 ? 0 : static_cast<int>(static_cast<std::int64_t>(inner.width()) * (progress_ - min_) / range);
    const QRect bar(inner.left(), inner.top(), filled, inner.height());
    const QRect ground(inner.left() + filled, inner.top(), inner.width() - filled, inner.height());
    painter.fillRect(ground, BackColor);
    painter.fillRect(bar, ForeColor);
    // The text takes the ground's colour over the bar and the bar's over the
    // ground, so that it reads on both.
    const QString text = PercentText();
    painter.setClipRect(ground);
    painter.setPen(ForeColor);
    painter.drawText(inner, Qt::AlignCenter, text);
    painter.setClipRect(bar);
    painter.setPen(BackColor);
    painter.drawText(inner, Qt::AlignCenter, text);
}

}  // namespace widgets
