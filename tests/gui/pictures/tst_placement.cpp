// Windows open centred over the window they belong to, whole on its screen.
#include "gui/pictures/placement.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

class TestPlacement : public QObject {
    Q_OBJECT

  private slots:
    void windowsOpenOverTheirOwnerAndWholeOnTheScreen_data() {
        QTest::addColumn<QRect>("owner"); // empty: none
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("centredOverOwner");
        QTest::newRow("over its owner") << QRect(100, 80, 400, 300) << QSize(200, 100) << true;
        QTest::newRow("no owner: the screen's centre") << QRect() << QSize(200, 100) << false;
        // Near an edge the window moves in rather than hang off the screen.
        QTest::newRow("owner at the edge") << QRect(0, 0, 120, 80) << QSize(300, 200) << false;
        // Larger than the screen (a large scale factor): it shrinks to fit.
        QTest::newRow("larger than the screen") << QRect() << QSize(5000, 5000) << false;
    }

    void windowsOpenOverTheirOwnerAndWholeOnTheScreen() {
        QFETCH(QRect, owner);
        QFETCH(QSize, size);
        QFETCH(bool, centredOverOwner);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget ownerWindow;
        if (!owner.isNull()) {
            ownerWindow.setGeometry(owner);
            ownerWindow.show();
            QVERIFY(QTest::qWaitForWindowExposed(&ownerWindow));
        }
        QWidget window;
        window.resize(size);
        ShowCentredOver(window, owner.isNull() ? nullptr : &ownerWindow);
        QVERIFY(window.isVisible());
        const QRect placed = window.frameGeometry();
        QVERIFY2(screen.contains(placed), qPrintable(QString("%1,%2 %3x%4")
                                                         .arg(placed.x())
                                                         .arg(placed.y())
                                                         .arg(placed.width())
                                                         .arg(placed.height())));
        if (centredOverOwner)
            QVERIFY((placed.center() - ownerWindow.frameGeometry().center()).manhattanLength() <=
                    2);
        if (owner.isNull() && size.width() < screen.width())
            QVERIFY((placed.center() - screen.center()).manhattanLength() <= 2);
        if (!owner.isNull())
            QCOMPARE(window.windowHandle()->transientParent(), ownerWindow.windowHandle());
    }

    // A window that already shows stays where it is, perhaps moved there by
    // the user.
    void aShownWindowStaysWhereItIs() {
        QWidget window;
        window.resize(200, 100);
        ShowCentredOver(window, nullptr);
        window.move(10, 20);
        const QPoint where = window.pos();
        ShowCentredOver(window, nullptr);
        QCOMPARE(window.pos(), where);
    }
};

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
