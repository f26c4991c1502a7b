// The gauge: a horizontal bar that fills from the left in proportion to the
// progress, with the percentage done in its middle. It repaints itself at
// once when the percentage it shows changes, since it is driven from inside
// a long operation that lets no paint events through.
#pragma once

#include <QColor>
#include <QWidget>

namespace widgets {

class TGauge : public QWidget {
public:
    TGauge(QWidget* parent, const QString& name);

    int MinValue() const { return min_; }
    int MaxValue() const { return max_; }
    int Progress() const { return progress_; }
    void SetMaxValue(int value);
    // A progress outside the range is clipped to it.
    void SetProgress(int value);

    // 100 x progress / range, truncated; 0 for an empty range.
    int PercentDone() const;
    QString PercentText() const;

    QColor ForeColor = Qt::black;
    QColor BackColor = Qt::white;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void Changed(int percentBefore);

    int min_ = 0;
    int max_ = 100;
    int progress_ = 0;
};

}  // namespace widgets
