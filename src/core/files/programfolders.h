#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where the program keeps its settings files and finds its help pages and the
// MP3 encoder. A program that runs from a folder of its own (a build tree, a
// folder the user unpacked) keeps all of them beside itself. An installed
// program (in a prefix's bin/ beside share/tandix-audio-recorder/, or in a
// folder it cannot write to) keeps settings in the user's configuration
// folder and reads the rest from the prefix.
struct ProgramFolders {
    QString settings;
    QString help;
    // Searched in order; the first that holds the encoder is used.
    QStringList encoder;
    bool installed = false;

    // Everything in `folder`.
    static ProgramFolders Beside(const QString& folder);
    // The folders of a program that runs from `programFolder`;
    // `configHome` is the user's configuration folder ($XDG_CONFIG_HOME).
    static ProgramFolders Find(const QString& programFolder, const QString& configHome);

    // The first folder of `encoder` that holds `program`; none when none does.
    std::optional<QString> FindEncoder(const QString& program) const;
    // That folder, else the first of them (where a missing encoder belongs).
    QString EncoderFolder(const QString& program) const;
};

// The name of the program's folders under a prefix and in the user's
// configuration folder.
inline constexpr char kProgramDataName[] = "tandix-audio-recorder";
