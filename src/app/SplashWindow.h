#pragma once

#include <QTimer>
#include <QWidget>

namespace vx::app {

// frmSplash: a borderless picture with a link to the product's web site, centred on the
// screen. Timer1 (2500 ms) fires `elapsed` once.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(int intervalMs = 2500);

    QTimer& timer1() { return timer1_; }

Q_SIGNALS:
    void elapsed();

private:
    QTimer timer1_;
};

} // namespace vx::app
