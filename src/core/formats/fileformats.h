#pragma once

#include <QList>
#include <QString>

#include <optional>

// The one list of the kinds of file the program writes and reads. The format
// panel, the scheduled recordings' editor, the command line, the settings,
// the list of recordings and the recovery of unsaved recordings all read it;
// a new format is a new row here (and one in the platform's table of
// encoders).

// The kinds of file a recording can be written as. Each is encoded while the
// recording is made, so stopping never has to wait for an encoder.
enum class FileFormat { Wav, Flac, Opus, Vorbis, Mp3 };

// How a file lays out its sound, which says how its length is read and how a
// file cut short is made whole again: RIFF or RF64 WAV, native FLAC, Ogg
// pages, MPEG audio frames (layers I to III), AAC in ADTS frames.
enum class Container { Wav, Flac, Ogg, Mpeg, Adts };

// The settings a format offers: the levels in order, the one it starts
// with, and how a level reads ("96 kbit/s", "quality 4", "compression 5").
struct EncodingLevels {
    QList<int> levels; // empty: the format has no setting
    int standard = 0;
    QString (*text)(int level) = nullptr;
};

// A format the program records in.
struct FileFormatFacts {
    FileFormat format;
    QString name;      // on the command line and in the settings: "vorbis"
    QString caption;   // as a person reads it: "Ogg Vorbis"
    QString extension; // the file name's ending, without the dot: "ogg"
    QString listedAs;  // in the list of recordings: "Ogg Vorbis"
    Container container;
    EncodingLevels levels;
};

// A file ending that the list of recordings and the recovery know: each
// format's own, and those of a station recorded as it is broadcast (its .mp3
// may hold MPEG layer II, its .ogg any Ogg stream, its .aac ADTS frames).
struct KnownEnding {
    QString ending;  // without the dot, lower case: "opus"
    QString caption; // in the list of recordings: "Ogg Opus"
    Container container;
    std::optional<FileFormat> format; // the format recorded with it; none: a station's only
};

// Every format, in the order the program offers them.
const QList<FileFormatFacts>& FileFormats();
const FileFormatFacts& FactsOf(FileFormat format);
// Every ending a recording may have, the formats' own first.
const QList<KnownEnding>& KnownEndings();
// The ending's facts, of any case; nothing for another ending.
std::optional<KnownEnding> KnownEndingOf(const QString& ending);

// The format's name on the command line and in the settings: "wav", "flac",
// "opus", "vorbis" or "mp3".
QString FileFormatName(FileFormat format);
std::optional<FileFormat> FileFormatFromName(const QString& name);
// Every format's name, in order, between `separator`s and before the last
// `lastSeparator`: "wav, flac, opus, vorbis or mp3".
QString FileFormatNames(const QString& separator, const QString& lastSeparator);
// As a person reads it: "WAV", "FLAC", "Opus", "Ogg Vorbis", "MP3".
QString FileFormatCaption(FileFormat format);
// The file name's ending, without the dot: "wav", "flac", "opus", "ogg", "mp3".
QString FileExtension(FileFormat format);
// The format whose ending this is; none for another.
std::optional<FileFormat> FileFormatOfExtension(const QString& extension);
// How a file of `format` lays out its sound.
Container ContainerOf(FileFormat format);

EncodingLevels LevelsOf(FileFormat format);
