// Message boxes open centred over the window they concern, or over the
// screen while that window is not showing, whether they wait or not.
#include "platform/qtdialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {
// Returns the first visible message box among the application's top-level widgets, or null. The
// visibility check skips boxes that exist but are not on screen.
QMessageBox* OpenBox() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    return nullptr;
}
} // namespace

class TestQtDialogs : public QObject {
    Q_OBJECT

  private slots:
    // Six rows: a shown, hidden or absent owner, each with and without waiting.
    void boxesOpenOverTheirWindowOrTheScreen_data() {
        QTest::addColumn<QString>("owner"); // "shown", "hidden", "none"
        QTest::addColumn<bool>("waits");
        for (const char* owner : {"shown", "hidden", "none"})
            for (bool waits : {true, false})
                QTest::addRow("%s owner, %s", owner, waits ? "waits" : "does not wait")
                    << QString(owner) << waits;
    }

    void boxesOpenOverTheirWindowOrTheScreen() {
        QFETCH(QString, owner);
        QFETCH(bool, waits);
        QWidget window;
        // Placing the window away from the centre makes the two possible expected centres differ,
        // so a box centred on the wrong one fails.
        window.setGeometry(40, 30, 300, 200); // away from the screen's centre
        if (owner == "shown") {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        // Only a window that is shown serves as the anchor; a hidden window or no window at all
        // means the primary screen's available area.
        const QPoint expected =
            owner == "shown" ? window.frameGeometry().center()
                             : QGuiApplication::primaryScreen()->availableGeometry().center();

        QtDialogs dialogs;
        QPoint centre;
        bool seen = false;
        // A zero-delay timer fires on the next pass of an event loop. When ShowMessage waits, that
        // loop is the box's own, so the lambda finds the box, notes its centre and closes it,
        // which lets ShowMessage return.
        QTimer::singleShot(0, [&] { // runs inside a waiting box's own loop
            if (QMessageBox* box = OpenBox()) {
                seen = true;
                centre = box->frameGeometry().center();
                box->close();
            }
        });
        dialogs.ShowMessage(owner == "none" ? nullptr : &window, "Saved.", "Tandix Audio Recorder",
                            Dialogs::Icon::None,
                            waits ? Dialogs::Wait::UntilClosed : Dialogs::Wait::No);
        // A box that does not wait is already back in the test's hands, so it is measured and
        // closed directly.
        if (!waits) {
            QTRY_VERIFY(OpenBox());
            centre = OpenBox()->frameGeometry().center();
            OpenBox()->close();
            seen = true;
        }
        QVERIFY(seen);
        // A summed x and y error of up to 2 pixels is allowed for rounding in the centring.
        QVERIFY2((centre - expected).manhattanLength() <= 2,
                 qPrintable(QString("centre %1,%2, expected %3,%4")
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(expected.x())
                                .arg(expected.y())));
    }
};

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
