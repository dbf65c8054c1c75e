// SPDX-License-Identifier: GPL-3.0-or-later
// The real information box, driven from inside its own modal loop.
#include "DialogsFixture.h"

#include <QMessageBox>
#include <QScreen>

namespace ledora::test {
namespace {

// Opens the real information box for a small window near the top left and checks, from a callback
// queued beforehand, that the box settles at the middle of the screen while keeping that window as
// its parent.
TEST_F(DialogsTest, TheInformationBoxStandsAtTheCentreOfTheScreenNotOverItsOwner)
{
    QWidget owner;
    owner.setGeometry(10, 10, 200, 100);
    owner.show();
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    // Queued before information(), which holds the test in its modal loop: the checks run there,
    // and the fixture's reject() then lets the call return.
    whileOpen<QMessageBox>([&](QMessageBox &box) {
        const auto centred = [&] {
            const QRect outer = box.frameGeometry();
            return outer.topLeft()
                == screen.topLeft()
                + QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2);
        };
        EXPECT_TRUE(QTest::qWaitFor(centred, 1000)) << "at " << box.x() << ", " << box.y();
        EXPECT_EQ(box.parentWidget(), &owner) << "the box is still the window's";
    });
    dialogs.information(&owner, QStringLiteral("Please select the task you want to rename."));
    EXPECT_TRUE(m_seen);
}

} // namespace
} // namespace ledora::test
