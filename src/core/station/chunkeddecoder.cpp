/*
 * Decodes a chunked body with a state machine that keeps its place in state_, line_ and left_
 * between Feed calls, so the input may split anywhere. Feed passes lines to Line, which gathers
 * them across calls, and size lines to SizeLine, which sets left_; Done and Bad end all decoding.
 */
#include "chunkeddecoder.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

// Size lines are a few hex digits and perhaps an extension; trailers are
// headers. Nothing honest comes near this.
constexpr qsizetype kLongestLine = 4096;
// Sixteen hex digits would overflow the count.
constexpr qsizetype kMostSizeDigits = 15;

} // namespace

QByteArray ChunkedDecoder::Feed(QByteArrayView data) {
    QByteArray out;
    while (!data.isEmpty() && state_ != State::Done && state_ != State::Bad) {
        switch (state_) {
        case State::Size:
            if (Line(data))
                SizeLine();
            break;
        case State::Data: {
            // A chunk split across calls is resumed: at most left_ bytes are taken now.
            const qsizetype take = std::min<qint64>(left_, data.size());
            out.append(data.first(take));
            data = data.sliced(take);
            left_ -= take;
            if (left_ == 0)
                state_ = State::DataEnd;
            break;
        }
        case State::DataEnd:
            if (Line(data))
                state_ = line_.isEmpty() ? State::Size : State::Bad;
            break;
        case State::Trailer:
            if (Line(data) && line_.isEmpty())
                state_ = State::Done;
            break;
        case State::Done:
        case State::Bad:
            break;
        }
    }
    return out;
}

bool ChunkedDecoder::Line(QByteArrayView& data) {
    // line_ is cleared lazily, at the next call, so the caller can read the finished line after
    // Line returns true.
    if (std::exchange(lineWhole_, false))
        line_.clear(); // the line before, already read
    const qsizetype end = data.indexOf('\n');
    const qsizetype take = end < 0 ? data.size() : end + 1;
    line_.append(data.first(take));
    data = data.sliced(take);
    // Checked on every piece, so a line that never ends is refused once it passes the limit.
    if (line_.size() > kLongestLine) {
        state_ = State::Bad;
        return false;
    }
    if (end < 0)
        return false;
    line_.chop(1);
    // A bare line feed is taken as an end of line too.
    if (line_.endsWith('\r'))
        line_.chop(1);
    lineWhole_ = true;
    return true;
}

void ChunkedDecoder::SizeLine() {
    QByteArrayView digits = line_;
    if (const qsizetype extension = digits.indexOf(';'); extension >= 0)
        digits = digits.first(extension);
    digits = digits.trimmed();
    bool ok = !digits.isEmpty() && digits.size() <= kMostSizeDigits;
    for (const char c : digits)
        ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    if (!ok) {
        state_ = State::Bad;
        return;
    }
    // Example: "1a;name=x" leaves "1a", so 26 bytes of data follow.
    left_ = digits.toLongLong(nullptr, 16);
    state_ = left_ == 0 ? State::Trailer : State::Data;
}
