/*
 * Parses one text command, words split on blanks and keywords matched without regard to case, into
 * a DeviceCommand. The first word picks the verb and the second is the alias. open, set, save and
 * seek have their own grammars, and the other verbs take the alias alone. Every failure returns a
 * command that carries only a DeviceError.
 */
#include "devicecommand.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

using Verb = DeviceCommand::Verb;

// Verb and alias keep their defaults, so callers must look at `error` before anything else.
DeviceCommand Refused(DeviceError error) {
    DeviceCommand command;
    command.error = error;
    return command;
}

bool Is(const QString& word, const char* keyword) {
    return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

// "open new type waveaudio alias X", the type and alias pairs in any order.
DeviceCommand ParseOpen(const QStringList& words) {
    // After "new" only keyword–value pairs follow, so the loop steps by two and an unpaired last
    // word is a missing parameter. For "open new type waveaudio alias rec", i=2 takes the type and
    // i=4 takes the alias "rec". A repeated alias keeps the last one.
    if (words.size() < 2 || !Is(words[1], "new"))
        return Refused(DeviceError::UnrecognizedCommand);
    DeviceCommand command;
    command.verb = Verb::Open;
    bool typed = false;
    for (qsizetype i = 2; i < words.size(); i += 2) {
        if (i + 1 >= words.size())
            return Refused(DeviceError::MissingParameter);
        if (Is(words[i], "type")) {
            if (!Is(words[i + 1], "waveaudio"))
                return Refused(DeviceError::UnknownDevice);
            typed = true;
        } else if (Is(words[i], "alias")) {
            command.alias = words[i + 1];
        } else {
            return Refused(DeviceError::UnrecognizedKeyword);
        }
    }
    // Both a type and an alias are required, in whatever order they came.
    if (!typed || command.alias.isEmpty())
        return Refused(DeviceError::MissingParameter);
    return command;
}

// The value pairs of "set X format tag 1 channels 2 ...", any subset, any order.
DeviceCommand ParseSetFormat(const QStringList& words, qsizetype from) {
    DeviceCommand command;
    command.verb = Verb::SetFormat;
    command.alias = words[1];
    // "format tag" is two keywords before its value, so it spans three words; the others span two.
    // For "set rec format tag pcm channels 2", i=2 reads "pcm" from words[4], and i=5 reads 2 from
    // words[6]. A repeated keyword overwrites the earlier value.
    for (qsizetype i = from; i < words.size();) {
        std::optional<int>* slot = nullptr;
        qsizetype width = 2;
        if (Is(words[i], "format") && i + 1 < words.size() && Is(words[i + 1], "tag")) {
            slot = &command.tag;
            width = 3;
        } else if (Is(words[i], "channels")) {
            slot = &command.channels;
        } else if (Is(words[i], "samplespersec")) {
            slot = &command.samplesPerSecond;
        } else if (Is(words[i], "bytespersec")) {
            slot = &command.bytesPerSecond;
        } else if (Is(words[i], "alignment")) {
            slot = &command.alignment;
        } else if (Is(words[i], "bitspersample")) {
            slot = &command.bitsPerSample;
        } else {
            return Refused(DeviceError::UnrecognizedKeyword);
        }
        // `i + width - 1` is the index of the value word, which must exist.
        if (i + width - 1 >= words.size())
            return Refused(DeviceError::MissingParameter);
        const QString& value = words[i + width - 1];
        bool ok = false;
        int number = value.toInt(&ok);
        // "pcm" is accepted only as the format tag, where it stands for 1.
        if (!ok && slot == &command.tag && Is(value, "pcm")) {
            number = 1;
            ok = true;
        }
        if (!ok)
            return Refused(DeviceError::BadInteger);
        *slot = number;
        i += width;
    }
    return command;
}

DeviceCommand ParseSet(const QStringList& words) {
    if (words.size() < 3)
        return Refused(DeviceError::MissingParameter);
    if (Is(words[2], "time")) {
        // The time format form must be exactly five words long; anything else after "time" is
        // refused.
        if (words.size() == 5 && Is(words[3], "format") &&
            (Is(words[4], "ms") || Is(words[4], "milliseconds"))) {
            DeviceCommand command;
            command.verb = Verb::SetTimeFormat;
            command.alias = words[1];
            return command;
        }
        return Refused(DeviceError::UnrecognizedKeyword);
    }
    return ParseSetFormat(words, 2);
}

// Everything after the alias and the one blank that follows it.
QString RestAfterAlias(const QString& text, const QString& alias) {
    qsizetype pos = 0;
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    pos = text.indexOf(QLatin1Char(' '), pos); // past the verb
    while (pos >= 0 && pos < text.size() && text[pos].isSpace())
        ++pos;
    pos += alias.size();
    return pos + 1 < text.size() ? text.mid(pos + 1) : QString();
}

} // namespace

DeviceCommand ParseDeviceCommand(const QString& text) {
    // Only the space character separates words, and empty parts are dropped, so runs of blanks do
    // not produce empty words.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return Refused(DeviceError::UnrecognizedCommand);
    const QString& verb = words[0];
    if (Is(verb, "open"))
        return ParseOpen(words);
    static const char* const kVerbs[] = {"close", "set", "save", "seek", "record", "pause", "stop"};
    if (std::none_of(std::begin(kVerbs), std::end(kVerbs),
                     [&](const char* known) { return Is(verb, known); }))
        return Refused(DeviceError::UnrecognizedCommand);
    // Every verb except open needs an alias in the second word.
    if (words.size() < 2)
        return Refused(DeviceError::MissingParameter);

    DeviceCommand command;
    // This alias is used by every branch below except set, since ParseSet builds its own command
    // from the words.
    command.alias = words[1];
    if (Is(verb, "set"))
        return ParseSet(words);
    if (Is(verb, "save")) {
        command.path = RestAfterAlias(text, words[1]);
        if (command.path.isEmpty())
            return Refused(DeviceError::MissingParameter);
        command.verb = Verb::Save;
        return command;
    }
    if (Is(verb, "seek")) {
        if (words.size() != 4 || !Is(words[2], "to") || !Is(words[3], "start"))
            return Refused(DeviceError::UnrecognizedKeyword);
        command.verb = Verb::Seek;
        return command;
    }
    // close, record, pause and stop take the alias alone, with nothing after it.
    if (words.size() != 2)
        return Refused(DeviceError::UnrecognizedKeyword);
    // "close all" becomes CloseAll while "all" is still stored as the alias. Stop is the fallback
    // because it is the only verb left at this point.
    if (Is(verb, "close"))
        command.verb = Is(words[1], "all") ? Verb::CloseAll : Verb::Close;
    else if (Is(verb, "record"))
        command.verb = Verb::Record;
    else if (Is(verb, "pause"))
        command.verb = Verb::Pause;
    else
        command.verb = Verb::Stop;
    return command;
}
