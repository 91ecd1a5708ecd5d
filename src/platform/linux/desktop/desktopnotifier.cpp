#include "desktopnotifier.h"

#include "sessionbus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <cstdio>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kAppName = QStringLiteral("Tandix Audio Recorder");
// The program's icon and desktop entry share its application id.
const QString kAppId = QStringLiteral("org.tandix.AudioRecorder");
// Urgency levels as notification servers read them.
constexpr uchar kNormal = 1;
constexpr uchar kCritical = 2;
// The server picks how long it stays.
constexpr int kServerDefaultExpiry = -1;

// Servers may read the body as markup: what we pass is plain text.
QString EscapeMarkup(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return escaped;
}

void WriteToStderr(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

} // namespace

DesktopNotifier::DesktopNotifier(LineWriter writeLine)
    : DesktopNotifier(SessionBusAddress(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                        qEnvironmentVariable("XDG_RUNTIME_DIR")),
                      std::move(writeLine)) {
}

DesktopNotifier::DesktopNotifier(QString sessionBus, LineWriter writeLine)
    : sessionBus_(std::move(sessionBus)),
      writeLine_(writeLine ? std::move(writeLine) : LineWriter(&WriteToStderr)) {
}

DesktopNotifier::~DesktopNotifier() {
    if (!busConnection_.isEmpty())
        QDBusConnection::disconnectFromBus(busConnection_);
}

void DesktopNotifier::Notify(const QString& summary, const QString& body, bool failure) {
    if (!SendToDesktop(summary, body, failure))
        writeLine_(summary + QLatin1String(": ") + body);
}

bool DesktopNotifier::SendToDesktop(const QString& summary, const QString& body, bool failure) {
    // An address of our own rather than QDBusConnection::sessionBus(): where
    // there is no bus, asking for one must not launch one.
    if (sessionBus_.isEmpty())
        return false;
    if (busConnection_.isEmpty()) {
        // A name of this notifier's own: a connection by that name is reused
        // whatever address is asked for.
        const QString name = QStringLiteral("tandix-notifier-%1").arg(quintptr(this), 0, 16);
        if (!QDBusConnection::connectToBus(sessionBus_, name).isConnected()) {
            QDBusConnection::disconnectFromBus(name);
            return false;
        }
        busConnection_ = name;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(failure ? kCritical : kNormal)},
        {QStringLiteral("desktop-entry"), kAppId}};
    call.setArguments({kAppName, uint(0), kAppId, summary, EscapeMarkup(body), QStringList(), hints,
                       kServerDefaultExpiry});
    // Blocking, and without an event loop: the answer is in before the
    // program can quit, and nothing else runs meanwhile.
    const QDBusMessage answer =
        QDBusConnection(busConnection_).call(call, QDBus::Block, kAnswerTimeoutMs);
    return answer.type() == QDBusMessage::ReplyMessage;
}
