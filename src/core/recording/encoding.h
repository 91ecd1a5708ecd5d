#pragma once

#include <QList>
#include <QString>

#include <optional>

// The kinds of file a recording can be written as. Each is encoded while the
// recording is made, so stopping never has to wait for an encoder.
enum class FileFormat { Wav, Flac, Opus, Vorbis, Mp3 };

// A file format and its one setting: the bitrate in kbit/s for Opus and MP3,
// the quality 0..10 for Vorbis, the compression 0..8 for FLAC; none for WAV.
struct Encoding {
    FileFormat format = FileFormat::Wav;
    int level = 0;

    bool operator==(const Encoding&) const = default;
};

// The settings a format offers: the levels in order, the one it starts
// with, and how a level reads ("96 kbit/s", "quality 4", "compression 5").
struct EncodingLevels {
    QList<int> levels; // empty: the format has no setting
    int standard = 0;
    QString (*text)(int level) = nullptr;
};

// The format's name on the command line and in the settings: "wav", "flac",
// "opus", "vorbis" or "mp3".
QString FileFormatName(FileFormat format);
std::optional<FileFormat> FileFormatFromName(const QString& name);
// As a person reads it: "WAV", "FLAC", "Opus", "Ogg Vorbis", "MP3".
QString FileFormatCaption(FileFormat format);
// The file name's ending, without the dot: "wav", "flac", "opus", "ogg", "mp3".
QString FileExtension(FileFormat format);
// The format whose ending this is; none for another.
std::optional<FileFormat> FileFormatOfExtension(const QString& extension);

EncodingLevels LevelsOf(FileFormat format);
// The format with its standard level.
Encoding StandardEncoding(FileFormat format);
// `encoding` with a level the format offers: the nearest one when it offers
// others, 0 when it has none.
Encoding Checked(const Encoding& encoding);
// "Opus 96 kbit/s", "FLAC", "WAV".
QString EncodingDescription(const Encoding& encoding);

// Opus codes sound at 8, 12, 16, 24 or 48 kHz only: the rate a recording in
// `format` asked for at `rate` is made at (the sound server converts).
int RecordingRate(FileFormat format, int rate);
