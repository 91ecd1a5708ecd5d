/*
 * Plays an HTTP or ICY station over its own TCP or TLS socket instead of QNetworkAccessManager.
 * Connect opens the socket, Connected sends an HTTP/1.0 GET asking for ICY metadata, and ReadyRead
 * collects the head until Head parses it, follows a redirect by reconnecting or emits answered.
 * The body then goes through Body: chunked decoding or a Content-Length limit, then IcyDemux,
 * which splits the sound from its titles, both emitted in stream order. The silence timer is
 * restarted on every read, and Close bumps generation_, so each emit is followed by a check that
 * no slot closed or reopened the source.
 */
#include "httpstationsource.h"

#include "platform/linux/playback/networkpagefetcher.h"

#include <QNetworkProxy>
#include <QSslSocket>
#include <QStringDecoder>

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

namespace {

// A station that sends nothing for this long has gone, though the
// connection may not say so for minutes.
constexpr std::chrono::seconds kLongestSilence{15};
// Heads of real stations are well under 2 KiB; one that never ends is not
// held in memory.
constexpr qsizetype kLongestHead = 16 * 1024;
// Servers follow one address to another once or twice; more is a loop.
constexpr int kMostRedirects = 5;
// Stations put 8 KiB to 64 KiB between titles; a larger interval is an error.
constexpr qint64 kLongestMetaInterval = 1024 * 1024;

bool IsWeb(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// icy:// and icyx:// name plain HTTP and HTTPS stations in some playlists.
QUrl WebAddress(QUrl address) {
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("icy"))
        address.setScheme(QStringLiteral("http"));
    else if (scheme == QLatin1String("icyx"))
        address.setScheme(QStringLiteral("https"));
    return address;
}

// Stateless UTF-8; on any invalid sequence the bytes are read as Latin-1 instead.
QString Text(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text.trimmed();
}

// A decimal count, all digits and nothing else; -1 otherwise.
qint64 Count(QByteArrayView value, qint64 largest) {
    value = value.trimmed();
    if (value.isEmpty() || value.size() > 18)
        return -1;
    for (const char c : value)
        if (c < '0' || c > '9')
            return -1;
    const qint64 count = value.toLongLong();
    return count <= largest ? count : -1;
}

struct Answer {
    QByteArray protocol; // "HTTP/1.0", "HTTP/1.1" or "ICY"
    int status = 0;
    QByteArray reason;
    QList<std::pair<QByteArray, QByteArray>> headers; // names in lower case

    // The first header of that name; empty both when absent and when empty, which Has tells apart.
    QByteArray Header(QByteArrayView name) const {
        for (const auto& [key, value] : headers)
            if (key == name)
                return value;
        return {};
    }
    bool Has(QByteArrayView name) const {
        for (const auto& header : headers)
            if (header.first == name)
                return true;
        return false;
    }
};

// The status line and headers; status 0 when the status line is not one.
Answer ParseHead(QByteArrayView head) {
    // Lines are split on LF alone, a trailing CR dropped, so both CRLF and bare LF heads parse.
    Answer answer;
    QList<QByteArrayView> lines;
    for (qsizetype start = 0; start < head.size();) {
        qsizetype end = head.indexOf('\n', start);
        if (end < 0)
            end = head.size();
        QByteArrayView line = head.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        start = end + 1;
    }
    if (lines.isEmpty())
        return answer;
    const QByteArrayView status = lines.front();
    // "ICY 200 OK" gives protocol "ICY", code "200" and reason "OK".
    const qsizetype firstSpace = status.indexOf(' ');
    if (firstSpace < 0)
        return answer;
    answer.protocol = status.first(firstSpace).toByteArray();
    QByteArrayView rest = status.sliced(firstSpace + 1).trimmed();
    const QByteArrayView code = rest.first(std::min<qsizetype>(3, rest.size()));
    const bool known =
        answer.protocol == "ICY" || answer.protocol == "HTTP/1.0" || answer.protocol == "HTTP/1.1";
    // Count below 100 also rejects -1; the fourth character must be a space, so "2000" is not a
    // status while "200" alone is.
    if (!known || Count(code, 999) < 100 || (rest.size() > 3 && rest[3] != ' '))
        return answer;
    answer.status = int(Count(code, 999));
    answer.reason = rest.sliced(code.size()).trimmed().toByteArray();
    // Lines with no colon, or one at the start, are dropped; names with more than one value are
    // all kept in order.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            answer.headers.append({lines[i].first(colon).trimmed().toByteArray().toLower(),
                                   lines[i].sliced(colon + 1).trimmed().toByteArray()});
    }
    return answer;
}

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// Restarted by Connect and by every read, so it measures time since the last bytes.
HttpStationSource::HttpStationSource(QObject* parent) : StationByteSource(parent) {
    silence_.setSingleShot(true);
    silence_.setInterval(kLongestSilence);
    connect(&silence_, &QTimer::timeout, this, &HttpStationSource::TimedOut);
}

HttpStationSource::~HttpStationSource() {
    Close();
}

void HttpStationSource::Open(const QUrl& address) {
    Close();
    // The redirect budget is reset per Open only; Close keeps it and address_, so it holds across
    // the reconnects of redirects.
    redirectsLeft_ = kMostRedirects;
    Connect(WebAddress(address));
}

void HttpStationSource::Close() {
    ++generation_;
    silence_.stop();
    if (QTcpSocket* socket = std::exchange(socket_, nullptr)) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    head_.clear();
    inBody_ = false;
    bodyLeft_ = -1;
    chunked_.reset();
    demux_.reset();
    lastTitle_.clear();
    hasTitle_ = false;
}

void HttpStationSource::Connect(const QUrl& address) {
    Close();
    if (!IsWeb(address) || address.host().isEmpty()) {
        Fail(tr("%1 is not a web address").arg(address.toDisplayString()));
        return;
    }
    const bool secure = address.scheme().toLower() == QLatin1String("https");
    if (secure && !QSslSocket::supportsSsl()) {
        Fail(tr("secure connections (https) are not available on this system"));
        return;
    }
    address_ = address;
    QSslSocket* sslSocket = secure ? new QSslSocket(this) : nullptr;
    // A QSslSocket is a QTcpSocket, so the rest of the code uses socket_ for both.
    socket_ = secure ? sslSocket : new QTcpSocket(this);
    // Straight to the station: a proxy in the way of an endless stream only
    // adds delay and a second place to drop it.
    socket_->setProxy(QNetworkProxy::NoProxy);
    connect(socket_, &QTcpSocket::readyRead, this, &HttpStationSource::ReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, &HttpStationSource::Dropped);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A remote close goes the way of a disconnect, so data already received is still read.
        if (error == QAbstractSocket::RemoteHostClosedError)
            Dropped();
        else if (inBody_)
            Fail(tr("the connection broke: %1").arg(socket_->errorString()));
        else
            Fail(tr("could not connect to the station: %1").arg(socket_->errorString()));
    });
    const quint16 port = quint16(address.port(secure ? 443 : 80));
    // Over TLS the request waits for the handshake to end, not for the TCP connection.
    if (secure) {
        connect(sslSocket, &QSslSocket::encrypted, this, &HttpStationSource::Connected);
        sslSocket->connectToHostEncrypted(address.host(), port);
    } else {
        connect(socket_, &QTcpSocket::connected, this, &HttpStationSource::Connected);
        socket_->connectToHost(address.host(), port);
    }
    // Also bounds the connecting and waiting for the head.
    silence_.start();
}

void HttpStationSource::Connected() {
    QByteArray target = address_.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (address_.hasQuery())
        target += '?' + address_.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = address_.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (address_.port() != -1)
        host += ':' + QByteArray::number(address_.port());
    // HTTP/1.0: the body comes whole, unchunked, and ends with the connection.
    const QByteArray request = "GET " + target + " HTTP/1.0\r\nHost: " + host +
                               "\r\nUser-Agent: " + NetworkPageFetcher::kUserAgent +
                               "\r\nAccept: */*\r\nIcy-MetaData: 1\r\nConnection: close\r\n\r\n";
    socket_->write(request);
}

void HttpStationSource::ReadyRead() {
    const quint64 connection = generation_;
    silence_.start();
    QByteArray data = socket_->readAll();
    if (!inBody_) {
        // After Head, head_ ends where the body starts. Had head_ held 100 bytes and the head
        // ended at 250 after 300 more came, the body starts at 250 - 100 = 150 in data.
        const qsizetype headAt = head_.size();
        head_ += data;
        if (!Head())
            return;
        // What came after the head is the body's start.
        data = data.sliced(head_.size() - headAt);
        head_.clear();
        // Head emits answered, and a slot may have closed the source.
        if (generation_ != connection || data.isEmpty())
            return;
    }
    Body(std::move(data));
}

bool HttpStationSource::Head() {
    qsizetype end = head_.indexOf("\r\n\r\n");
    qsizetype separator = 4;
    // Whichever separator comes first ends the head.
    if (const qsizetype bare = head_.indexOf("\n\n"); bare >= 0 && (end < 0 || bare < end)) {
        end = bare; // old SHOUTcast servers end lines with a line feed alone
        separator = 2;
    }
    if (end < 0) {
        // An unfinished head waits for more data until it passes 16 KiB.
        if (head_.size() > kLongestHead)
            Fail(tr("the station's answer is not one of a web server"));
        return false;
    }
    const Answer answer = ParseHead(QByteArrayView(head_).first(end));
    head_.truncate(end + separator);
    if (answer.status == 0) {
        Fail(tr("the station's answer is not one of a web server"));
        return false;
    }
    if (IsRedirect(answer.status)) {
        // The Location is resolved against the current address, so relative ones work.
        const QUrl next = address_.resolved(QUrl::fromEncoded(answer.Header("location")));
        if (!answer.Has("location") || !IsWeb(next)) {
            Fail(tr("the station redirected to %1, which is not a web address")
                     .arg(next.toDisplayString()));
        } else if (redirectsLeft_-- == 0) {
            Fail(tr("the station redirected too many times"));
        } else {
            Connect(next);
        }
        return false;
    }
    if (answer.status < 200 || answer.status > 299) {
        Fail(tr("the server answered %1 %2")
                 .arg(answer.status)
                 .arg(QString::fromLatin1(answer.reason)));
        return false;
    }
    inBody_ = true;
    // Chunked encoding goes before Content-Length; an invalid length leaves bodyLeft_ at -1, as if
    // none were given.
    if (answer.Header("transfer-encoding").toLower().contains("chunked"))
        chunked_ = std::make_unique<ChunkedDecoder>();
    else if (answer.Has("content-length"))
        bodyLeft_ = Count(answer.Header("content-length"), std::numeric_limits<qint64>::max());
    // A bad interval means no titles: better a recording in one piece than a
    // stream cut up by metadata read in the wrong places.
    demux_ = std::make_unique<IcyDemux>(
        int(std::max<qint64>(Count(answer.Header("icy-metaint"), kLongestMetaInterval), 0)));
    const quint64 connection = generation_;
    emit answered(answer.status, answer.Header("content-type"), Text(answer.Header("icy-name")));
    // False if a slot of answered closed or reopened the source.
    return generation_ == connection;
}

void HttpStationSource::Body(QByteArray data) {
    bool complete = false;
    if (chunked_) {
        data = chunked_->Feed(data);
        if (chunked_->failed()) {
            Fail(tr("the station sent a broken stream"));
            return;
        }
        complete = chunked_->finished();
    } else if (bodyLeft_ >= 0) {
        data.truncate(std::min<qint64>(data.size(), bodyLeft_));
        bodyLeft_ -= data.size();
        complete = bodyLeft_ == 0;
    }
    const IcyDemux::Output out = demux_->Feed(data);
    const quint64 connection = generation_;
    // Title offsets count bytes of the whole stream. With StreamBytes 10000 and 3000 bytes out,
    // base is 7000, and a title at 8000 cuts this output after 1000 bytes: those first, then the
    // title, then the rest.
    const qint64 base = demux_->StreamBytes() - out.stream.size();
    qsizetype at = 0;
    for (const IcyDemux::Title& title : out.titles) {
        const qsizetype cut = qsizetype(title.offset - base);
        // A title at the current position sends no empty slice before it.
        if (cut > at) {
            emit bytes(out.stream.sliced(at, cut - at));
            if (generation_ != connection)
                return;
            at = cut;
        }
        // Many stations repeat the title in every block.
        if (hasTitle_ && title.text == lastTitle_)
            continue;
        lastTitle_ = title.text;
        hasTitle_ = true;
        emit this->title(title.offset, title.text);
        if (generation_ != connection)
            return;
    }
    if (at < out.stream.size()) {
        emit bytes(out.stream.sliced(at));
        if (generation_ != connection)
            return;
    }
    if (complete)
        Finish();
}

void HttpStationSource::Dropped() {
    // Close sets socket_ to null, so a disconnect after it does nothing.
    if (!socket_)
        return;
    const quint64 connection = generation_;
    // Unread data is handled first; if it ends the body, Finish closes the source and no failure
    // follows.
    if (socket_->bytesAvailable() > 0)
        ReadyRead();
    if (generation_ != connection)
        return;
    Fail(inBody_ ? tr("the server closed the connection")
                 : tr("the server closed the connection without answering"));
}

void HttpStationSource::TimedOut() {
    // Before the head the wording says the station never answered; after it, that it fell silent.
    Fail(inBody_ ? tr("the station sent nothing for %1 seconds").arg(kLongestSilence.count())
                 : tr("the station did not answer within %1 seconds").arg(kLongestSilence.count()));
}

void HttpStationSource::Fail(const QString& reason) {
    Close();
    emit failed(reason);
}

void HttpStationSource::Finish() {
    // Closing first leaves the state reset before ended is emitted.
    Close();
    emit ended();
}
