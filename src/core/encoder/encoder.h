#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The external MP3 encoder, looked for in the encoder's folders (see
// ProgramFolders), and the file that remembers its command line.
inline constexpr char kEncoderProgram[] = "bladeenc";
// The command line before anything is chosen, and after Clear.
inline const QString kClearedEncoderCommand = QStringLiteral("bladeenc ");

// The bitrates offered, in kilobits per second.
QStringList EncoderBitrates();

// The notice shown where the encoder is missing.
QString EncoderNotice(const QString& encoderFolder = QString());

// The MP3 Encoder window's file selection when it opens: every WAV file of
// the recording folder, or of `otherFolder` (where recordings go while no
// recording folder is chosen) when the recording folder is not there.
QString EncoderFileSelection(const QString& recordingFolder, const QString& otherFolder);

// The command line stored in the encoder settings file: one quoted field,
// blanks kept. A double quote inside is written twice, so that it reads back
// unchanged. Nothing when the file is missing, unreadable, not a regular file
// or empty (it is read by ReadSettingsFileBytes).
std::optional<QString> ReadEncoderCommand(const QString& path);
bool WriteEncoderCommand(const QString& path, const QString& command);
