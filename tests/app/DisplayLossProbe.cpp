// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a program whose Wayland connection breaks: with the watch installed, the toolkit's warning comes on the
// thread named as argument ("interface" or "reader"), and that thread then ends the process with exit code 1, as
// the toolkit does. The save says "saved" on standard output.
#include "app/DisplayLoss.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

void save()
{
    std::puts("saved");
}

void breakTheConnection()
{
    qWarning("The Wayland connection broke. Did the Wayland compositor die?");
    ::_exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    ledora::app::DisplayLoss::install(save);
    const bool onReader = std::strcmp(argv[1], "reader") == 0;
    QTimer::singleShot(0, &application, [onReader] {
        if (onReader)
            std::thread(breakTheConnection).detach();
        else
            breakTheConnection();
    });
    return QCoreApplication::exec();
}
