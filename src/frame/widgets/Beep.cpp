/*
 * Sounds the beep and keeps an atomic count that can be read and reset.
 */
#include "frame/widgets/Beep.h"
#include <QApplication>
#include <atomic>

namespace qv {

namespace {
std::atomic<int> beeps{0};
} // namespace

void Beep()
{
    ++beeps;
    QApplication::beep();
}

int beepCount()
{
    return beeps;
}

void resetBeepCount()
{
    beeps = 0;
}

} // namespace qv
