// SPDX-License-Identifier: GPL-3.0-or-later
// The real information box and save dialog, driven from inside their own modal loops.
#pragma once

#include "support/TempDir.h"

#include "ui/DialogsAndOpener.h"

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>

namespace ledora::test {

class DialogsTest : public testing::Test
{
protected:
    DialogsTest()
    {
        // The save dialog keeps its state in the user's settings; here in the test's folder.
        const QString settings = QString::fromStdString((dir / "settings").string());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
        // Windows keeps them in the registry, which no path moves: there the dialog's state is put aside
        // while the test runs, so that no run starts from the columns and sidebar an earlier one left.
        QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
        qt.beginGroup(QStringLiteral("FileDialog"));
        for (const QString &key : qt.childKeys())
            m_fileDialogState.insert(key, qt.value(key));
        qt.endGroup();
        qt.remove(QStringLiteral("FileDialog"));
    }

    ~DialogsTest() override
    {
        QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
        qt.remove(QStringLiteral("FileDialog"));
        qt.beginGroup(QStringLiteral("FileDialog"));
        for (auto entry = m_fileDialogState.cbegin(); entry != m_fileDialogState.cend(); ++entry)
            qt.setValue(entry.key(), entry.value());
    }

    // Runs `check` on the modal window of the given kind once it is open, then closes it.
    template<typename Window> void whileOpen(std::function<void(Window &)> check)
    {
        QTimer::singleShot(0, [this, check] {
            Window *window = nullptr;
            if (QTest::qWaitFor([&] { return (window = qobject_cast<Window *>(QApplication::activeModalWidget())); })) {
                m_seen = true;
                check(*window);
                window->reject();
            }
        });
    }

    TempDir dir;
    QVariantMap m_fileDialogState;
    ui::QtDialogsAndOpener dialogs;
    bool m_seen = false;
};

} // namespace ledora::test
