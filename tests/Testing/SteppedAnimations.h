#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>

// Animation time that moves only when the test moves it. While one of these
// lives, every QAbstractAnimation of the process reads its clock: a test
// that samples an animation frame by frame sees the same frames however
// busy the machine is, instead of whichever frames the wall clock let it
// catch.
class SteppedAnimations : public QAnimationDriver {
public:
    SteppedAnimations() { install(); }
    ~SteppedAnimations() override { uninstall(); }

    SteppedAnimations(const SteppedAnimations&) = delete;
    SteppedAnimations& operator=(const SteppedAnimations&) = delete;

    // Moves animation time on by `ms`, has the running animations take
    // their new values and lets the widgets repaint.
    void step(int ms)
    {
        m_elapsed += ms;
        advance();
        QCoreApplication::processEvents();
    }

    // The animation time moved so far.
    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};
