// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the instance lock given as argument, says "locked" on standard output and waits to be killed.
#include "app/InstanceLock.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    ledora::app::InstanceLock lock(QString::fromLocal8Bit(argv[1]));
    if (!lock.tryLock())
        return 1;
    std::puts("locked");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
