// Whether the window has a display to open on: the program refuses to start
// its window only where Qt would end it for want of one, and leaves every
// other platform to Qt.
#include "platform/linux/desktop/displayavailable.h"

#include <QTest>

class TestDisplayAvailable : public QObject {
    Q_OBJECT

  private slots:
    // Each row gives command-line arguments, environment variables and the expected answer. Rows
    // come out false only where the xcb platform would be chosen with no usable X11 display. With
    // no platform named, a Wayland display variable or a Wayland session counts as enough.
    void onlyX11WithoutADisplayIsRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment"); // NAME=value
        QTest::addColumn<bool>("available");
        const QStringList none;
        QTest::newRow("no platform, no display") << none << none << false;
        // Variables set to empty strings count the same as unset ones.
        QTest::newRow("no platform, empty variables")
            << none << QStringList{"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="} << false;
        QTest::newRow("no platform, a text console")
            << none << QStringList{"XDG_SESSION_TYPE=tty"} << false;
        QTest::newRow("no platform, X11") << none << QStringList{"DISPLAY=:0"} << true;
        QTest::newRow("no platform, Wayland")
            << none << QStringList{"WAYLAND_DISPLAY=wayland-0"} << true;
        QTest::newRow("no platform, a Wayland session on its default socket")
            << none << QStringList{"XDG_SESSION_TYPE=wayland"} << true;
        QTest::newRow("xcb, no display") << none << QStringList{"QT_QPA_PLATFORM=xcb"} << false;
        // Options after a colon leave the platform name itself as xcb.
        QTest::newRow("xcb with options, no display")
            << none << QStringList{"QT_QPA_PLATFORM=xcb:nobackingstore"} << false;
        // A Wayland display is no help once xcb is named explicitly.
        QTest::newRow("xcb, only Wayland")
            << none << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-0"} << false;
        QTest::newRow("xcb, X11") << none << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:0"}
                                  << true;
        QTest::newRow("offscreen") << none << QStringList{"QT_QPA_PLATFORM=offscreen"} << true;
        QTest::newRow("wayland on its default socket")
            << none << QStringList{"QT_QPA_PLATFORM=wayland"} << true;
        // A list separated by semicolons names further platforms to try, so a later entry can
        // start where xcb cannot.
        QTest::newRow("xcb, else wayland")
            << none << QStringList{"QT_QPA_PLATFORM=xcb;wayland"} << true;
        // A -platform or --platform argument overrides QT_QPA_PLATFORM in either direction.
        QTest::newRow("-platform over QT_QPA_PLATFORM")
            << QStringList{"-platform", "offscreen"} << QStringList{"QT_QPA_PLATFORM=xcb"} << true;
        QTest::newRow("--platform xcb over QT_QPA_PLATFORM")
            << QStringList{"--platform", "xcb"} << QStringList{"QT_QPA_PLATFORM=offscreen"}
            << false;
        // -display supplies the X11 display, so xcb can open even though DISPLAY is unset.
        QTest::newRow("-display names the X11 display")
            << QStringList{"-display", ":1"} << QStringList{"QT_QPA_PLATFORM=xcb"} << true;
        // A trailing -platform with no value is ignored, which leaves QT_QPA_PLATFORM to decide.
        QTest::newRow("-platform without its value")
            << QStringList{"-platform"} << QStringList{"QT_QPA_PLATFORM=offscreen"} << true;
    }

    void onlyX11WithoutADisplayIsRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(bool, available);
        // The environment starts empty, so the test process's own variables do not leak in. Each
        // NAME=value entry splits at its first '=': section(0, 0) is the name and section(1) keeps
        // the rest.
        QProcessEnvironment variables;
        for (const QString& variable : environment)
            variables.insert(variable.section('=', 0, 0), variable.section('=', 1));
        QCOMPARE(DisplayAvailable(arguments, variables), available);
    }

    // The message must be a single line ending in a newline, led by the program name, and it must
    // point both to a desktop session and to recording without a window.
    void theMessageIsOneLineThatSaysWhatToDo() {
        const QString message = NoDisplayMessage();
        QVERIFY(message.startsWith("tandix-audio-recorder: "));
        QCOMPARE(message.count('\n'), 1);
        QVERIFY(message.endsWith('\n'));
        QVERIFY(message.contains("desktop session"));
        QVERIFY(message.contains("--record --no-window"));
    }
};

QTEST_GUILESS_MAIN(TestDisplayAvailable)
#include "tst_displayavailable.moc"
