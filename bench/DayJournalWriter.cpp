// SPDX-License-Identifier: GPL-3.0-or-later
// Writes beside a data file the journal that a day of work on it leaves (see DayOfWork.h), as a run killed at the
// end of that day leaves it, under the regional settings and the collation of the system, as the program's start
// then finds it. For the start-up measurement (bench/startup.py).
//
//     ledora_day_journal FOLDER

#include "DayOfWork.h"

#include "storage/DataFile.h"
#include "ui/QtCollation.h"
#include "ui/QtRegionalSettings.h"

#include <QCoreApplication>
#include <QLocale>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    using namespace ledora;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    try {
        bench::SteppedClock clock;
        const RegionalSettings settings = ui::regionalSettingsFrom(QLocale::system());
        const ui::QtCollation collation(QLocale::system());
        const std::size_t bytes = bench::writeDayJournal(
            std::filesystem::path(argv[1]) / storage::dataFileName, clock, settings, collation);
        std::printf("%zu\n", bytes);
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
